// Tortue : l'effet de chaque symbole sur l'état, et les tiges qu'il rend.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "definition/symboles.hpp"
#include "tortue/boite.hpp"
#include "tortue/tortue.hpp"

namespace {

bool memes(Dir a, Dir b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool memes(Pos a, Pos b) { return std::memcmp(&a, &b, sizeof a) == 0; }

Config reglages_essai() {
  Config c;
  c.angle1 = 25;
  c.angle2 = 72;
  c.angle3 = 30;
  c.allongement = 1.25;
  c.dilatation = 1.5;
  return c;
}

}  // namespace

TEST(Tortue, EffetDeChaqueSymbole) {
  const Config c = reglages_essai();
  const ReglagesTortue r = prepare_reglages(c);
  const Tortue t0{{1, 2, 3}, {0.3, 1.1, -0.2}, {0.1, 0.2, 1.4}, 0.2};
  const Dir D = t0.direction, N = t0.normale;
  const Dir axe = prodVect(N, D);
  const Pos avant = addPosDir(t0.position, D);
  const Pos arriere = addPosDir(t0.position, scale(D, -1));
  struct Attendu {
    char symbole;
    Tortue t;
    bool tige;
  };
  const Attendu cas[] = {
      {'+', {t0.position, rotate(D, N, 25), N, 0.2}, false},
      {'-', {t0.position, rotate(D, N, -25), N, 0.2}, false},
      {'*', {t0.position, D, rotate(N, D, 72), 0.2}, false},
      {'/', {t0.position, D, rotate(N, D, -72), 0.2}, false},
      // Tangage : cap et normale tournent autour du même axe N × D, pris avant.
      {'(', {t0.position, rotate(D, axe, 30), rotate(N, axe, 30), 0.2}, false},
      {')', {t0.position, rotate(D, axe, -30), rotate(N, axe, -30), 0.2}, false},
      {'&', {t0.position, scale(D, 1.25f), N, 0.2}, false},
      {'~', {t0.position, scale(D, static_cast<float>(1 / 1.25)), N, 0.2}, false},
      {'$', {t0.position, D, N, 0.2 * 1.5}, false},
      {'^', {t0.position, D, N, 0.2 / 1.5}, false},
      {'G', {avant, D, N, 0.2}, false},
      {'T', {arriere, D, N, 0.2}, false},
      {'R', {arriere, D, N, 0.2}, true},
      {'F', {avant, D, N, 0.2}, true},
      {'7', {avant, D, N, 0.2}, true},
      {'\xE9', {avant, D, N, 0.2}, true},
  };
  for (const Attendu& a : cas) {
    Tortue t = t0;
    Pile p;
    const std::optional<Tige> tige = dessine_caract(r, a.symbole, t, p);
    EXPECT_EQ(tige.has_value(), a.tige) << a.symbole;
    EXPECT_TRUE(memes(t.position, a.t.position)) << a.symbole;
    EXPECT_TRUE(memes(t.direction, a.t.direction)) << a.symbole;
    EXPECT_TRUE(memes(t.normale, a.t.normale)) << a.symbole;
    EXPECT_EQ(t.diametre, a.t.diametre) << a.symbole;
    if (tige) {
      EXPECT_TRUE(memes(tige->debut, t0.position)) << a.symbole;
      EXPECT_TRUE(memes(tige->fin, t.position)) << a.symbole;
      EXPECT_EQ(tige->rayon, 0.2);
    }
    EXPECT_TRUE(p.etats.empty());
  }
}

TEST(Tortue, SensDesVirages) {
  // Repère par défaut, 90 degrés : où vont le cap et la normale.
  Config c;
  c.angle1 = c.angle2 = c.angle3 = 90;
  const ReglagesTortue r = prepare_reglages(c);
  const struct {
    char s;
    Dir d, n;
  } cas[] = {{'+', {-1, 0, 0}, {0, 0, 1}}, {'-', {1, 0, 0}, {0, 0, 1}},
             {'*', {0, 1, 0}, {1, 0, 0}},  {'/', {0, 1, 0}, {-1, 0, 0}},
             {'(', {0, 0, -1}, {0, 1, 0}}, {')', {0, 0, 1}, {0, -1, 0}}};
  for (const auto& k : cas) {
    Tortue t{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0.2};
    Pile p;
    dessine_caract(r, k.s, t, p);
    EXPECT_NEAR(t.direction.x, k.d.x, 1e-6) << k.s;
    EXPECT_NEAR(t.direction.y, k.d.y, 1e-6) << k.s;
    EXPECT_NEAR(t.direction.z, k.d.z, 1e-6) << k.s;
    EXPECT_NEAR(t.normale.x, k.n.x, 1e-6) << k.s;
    EXPECT_NEAR(t.normale.y, k.n.y, 1e-6) << k.s;
    EXPECT_NEAR(t.normale.z, k.n.z, 1e-6) << k.s;
  }
}

TEST(Tortue, CrochetsRestaurentExactement) {
  const ReglagesTortue r = prepare_reglages(reglages_essai());
  const Tortue t0{{1, 2, 3}, {0.3, 1.1, -0.2}, {0.1, 0.2, 1.4}, 0.2};
  Tortue t = t0;
  Pile p;
  for (char s : std::string("[+F$(*&")) dessine_caract(r, s, t, p);
  EXPECT_EQ(p.etats.size(), 1u);
  dessine_caract(r, ']', t, p);
  EXPECT_TRUE(p.etats.empty());
  EXPECT_EQ(std::memcmp(&t, &t0, sizeof t), 0);
  // "]" sans état : arrêt, état inchangé.
  try {
    dessine_caract(r, ']', t, p);
    ADD_FAILURE();
  } catch (const Echec& e) {
    EXPECT_EQ(e.lignes, "erreur de pile\n");
  }
}

TEST(Tortue, AxeNulArrete) {
  const ReglagesTortue r = prepare_reglages(reglages_essai());
  // "+" avec une normale nulle ; "(" avec cap et normale parallèles.
  for (auto [s, n] :
       {std::pair{'+', Dir{0, 0, 0}}, std::pair{'(', Dir{0, 2, 0}}, std::pair{'*', Dir{0, 0, 1}}}) {
    Tortue t{{0, 0, 0}, s == '*' ? Dir{0, 0, 0} : Dir{0, 1, 0}, n, 0.2};
    Pile p;
    EXPECT_THROW(dessine_caract(r, s, t, p), Echec) << s;
  }
}

TEST(Tortue, TableDesSymboles) {
  // Écrite à la main, indépendante de la table : qui trace, qui a sa règle
  // standard, qui peut être habillé, qui est un crochet ; et la tortue elle-même
  // doit dire la même chose que la table.
  const std::string sans_tige = "+-*/()&~$^[]GT";
  const std::string standard = "+-[]()*/&~^$";
  const ReglagesTortue r = prepare_reglages(reglages_essai());
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    const Symbole& s = symbole(c);
    const bool trace = sans_tige.find(c) == std::string::npos;
    EXPECT_EQ(s.tige, trace) << i;
    EXPECT_EQ(s.standard, standard.find(c) != std::string::npos) << i;
    EXPECT_EQ(s.habillable, c >= 'A' && c <= 'Z' && c != 'G' && c != 'T') << i;
    EXPECT_EQ(s.crochet, c == '['   ? Crochet::ouvre
                         : c == ']' ? Crochet::ferme
                                    : Crochet::aucun)
        << i;
    Tortue t{{1, 2, 3}, {0.3, 1.1, -0.2}, {0.1, 0.2, 1.4}, 0.2};
    Pile p;
    p.etats.push_back(t);
    EXPECT_EQ(dessine_caract(r, c, t, p).has_value(), trace) << i;
  }
}

TEST(Tortue, Boite) {
  // vectMax garde la dernière des valeurs égales, vectMin la première :
  // -0 puis 0 ne donnent pas la même boîte que 0 puis -0.
  Boite b{{0, 0, 0}, {0, 0, 0}};
  elargit(b, {-0.0, 2, -1});
  EXPECT_TRUE(std::signbit(b.coin_max.x));
  EXPECT_FALSE(std::signbit(b.coin_min.x));
  EXPECT_EQ(b.coin_max.y, 2);
  EXPECT_EQ(b.coin_min.z, -1);
}

TEST(Tortue, BoiteFondueCommeElargie) {
  // Les positions pliées une à une dans la boîte de la course, ou coupées en
  // tronçons pliés à part puis fondus dans l'ordre : les mêmes bits, avec des
  // zéros signés, des infinis et des NaN (après lesquels vectMax oublie tout).
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double valeurs[] = {0.0, -0.0, 1, -1, 2, inf, -inf, nan};
  std::mt19937 hasard(3);
  auto v = [&] { return valeurs[hasard() % 8]; };
  for (int essai = 0; essai < 3000; ++essai) {
    std::vector<Pos> positions(hasard() % 12);
    for (Pos& p : positions) p = {v(), v(), v()};
    Boite seul{{v(), v(), v()}, {v(), v(), v()}};
    Boite partage = seul;
    for (const Pos& p : positions) elargit(seul, p);
    BoiteTroncon t;
    for (const Pos& p : positions) {
      elargit(t, p);
      if (hasard() % 3 == 0) {
        fond(partage, t);
        t = BoiteTroncon{};
      }
    }
    fond(partage, t);
    ASSERT_EQ(std::memcmp(&seul, &partage, sizeof seul), 0) << "essai " << essai;
  }
}
