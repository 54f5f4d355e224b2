// La tortue des modèles cpfg : des chaînes de modules d'un caractère, telles
// que la dérivation les donne, et ce qu'elle en trace.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/erreur.hpp"
#include "definition/modele_cpfg.hpp"
#include "tortue/tortue_cpfg.hpp"

namespace {

constexpr double DEGRE = 3.141592653589793 / 180;

// Ce qu'une chaîne a tracé : les tracés dans l'ordre, les notes (le module
// nommé), les polygones fermés.
struct Course {
  std::vector<TraceCpfg> traces;
  std::vector<std::string> notes;  // "?nom" refus, "!nom" avertissement
  std::vector<std::vector<Pos>> polygones;
  TortueCpfg fin;
};

void recueille(Course& c, const PasCpfg& pas, const TortueCpfg& t) {
  for (std::uint8_t i = 0; i < pas.n; ++i) {
    c.traces.push_back(pas.traces[i]);
    if (pas.traces[i].genre == TraceCpfg::polygone) c.polygones.push_back(t.ferme);
  }
  if (pas.note != PasCpfg::aucune)
    c.notes.push_back((pas.note == PasCpfg::refuse ? "?" : "!") + std::string(pas.nom));
}

// "F(2)+(90)@O" : chaque caractère est un module, ses paramètres entre
// parenthèses juste après lui.
Course trace(const VueCpfg& vue, const std::string& chaine, double unite = 1) {
  const ReglagesCpfg r = prepare_reglages_cpfg(vue, unite);
  Course c{{}, {}, {}, tortue_cpfg(r)};
  for (std::size_t i = 0; i < chaine.size();) {
    const auto s = static_cast<unsigned char>(chaine[i++]);
    std::vector<float> p;
    if (i < chaine.size() && chaine[i] == '(') {
      ++i;
      while (chaine[i - 1] != ')') {
        char* fin;
        p.push_back(std::strtof(chaine.c_str() + i, &fin));
        i = static_cast<std::size_t>(fin - chaine.c_str()) + 1;
      }
    }
    const PasCpfg pas = dessine_cpfg(r, c.fin, s, p.data(), static_cast<std::uint8_t>(p.size()));
    recueille(c, pas, c.fin);
  }
  recueille(c, finit_cpfg(r, c.fin), c.fin);
  return c;
}

Course trace(const std::string& chaine) { return trace(VueCpfg{}, chaine); }

void memes(Pos a, Pos b, const std::string& quoi) {
  EXPECT_TRUE(memes_bits(a, b)) << quoi << " : " << a.x << "," << a.y << "," << a.z << " / " << b.x
                                << "," << b.y << "," << b.z;
}

void proche(Pos a, Pos b, const std::string& quoi) {
  EXPECT_NEAR(a.x, b.x, 1e-12) << quoi;
  EXPECT_NEAR(a.y, b.y, 1e-12) << quoi;
  EXPECT_NEAR(a.z, b.z, 1e-12) << quoi;
}

}  // namespace

// Le repère de départ et chaque rotation, au bit près pour un seul virage :
// le bout d'un F après lui.
TEST(TortueCpfg, RepereDeDepartEtRotations) {
  const double s90 = std::sin(90 * DEGRE), c90 = std::cos(90 * DEGRE);
  const double s45 = std::sin(45 * DEGRE), c45 = std::cos(45 * DEGRE);
  struct Cas {
    const char* chaine;
    Pos bout;
  } cas[] = {
      {"F", {0, 1, 0}},                // H = (0,1,0)
      {"+(90)F", {-s90, c90, 0}},      // vers L = (-1,0,0)
      {"-(90)F", {s90, c90, 0}},       //
      {"+F", {-s45, c45, 0}},          // l'angle de la vue, 45 par défaut
      {"&(45)F", {0, c45, s45}},       // vers -U = (0,0,1)
      {"^(45)F", {0, c45, -s45}},      //
      {"|F", {0, -1, 0}},              //
      {"/(90)F", {0, 1, 0}},           // un roulis ne déplace pas H
      {"F(2.5)", {0, 2.5, 0}},         //
      {"@D(2)F(3)", {0, 6, 0}},        // longueur × échelle
      {"@D(2)@Di(3)F", {0, 6, 0}},     // @ D i(3)
      {"@D(6)@Dd(3)F", {0, 2, 0}},     //
      {"@DF", {0, 1, 0}},              // @D sans paramètre : ignoré, F lu
      {"@M(1,2)F", {1, 3, 0}},         // saut, z = 0
      {"@M(1)F", {0, 1, 0}},           // un seul paramètre : rien
      {"+(90)@R(0,1)F", {0, 1, 0}},    // H fixé
      {"+(90)@R(0,0,0)F", {0, 1, 0}},  // nul : (0,1,0)
  };
  for (const Cas& c : cas) {
    const Course r = trace(c.chaine);
    ASSERT_EQ(r.traces.size(), 1u) << c.chaine;
    EXPECT_EQ(r.traces[0].genre, TraceCpfg::segment) << c.chaine;
    const bool saut = std::string(c.chaine).starts_with("@M(1,2)");
    memes(r.traces[0].debut, saut ? Pos{1, 2, 0} : Pos{0, 0, 0}, c.chaine);
    memes(r.traces[0].fin, c.bout, c.chaine);
  }
  EXPECT_TRUE(trace("f+g").traces.empty());
}

// Deux rotations de suite, et le roulis suivi d'un tangage : le sens de
// chaque axe.
TEST(TortueCpfg, RotationsComposees) {
  // / tourne U vers -L = (1,0,0), & mène H vers -U.
  proche(trace("/(90)&(90)F").traces[0].fin, {-1, 0, 0}, "/");
  proche(trace("\\(90)&(90)F").traces[0].fin, {1, 0, 0}, "\\");
  proche(trace("+(90)+(90)F").traces[0].fin, {0, -1, 0}, "deux quarts");
  proche(trace("&(90)@vF").traces[0].fin, {0, 0, 1}, "@v : H vertical, rien");
  // @v met L à l'horizontale : après un roulis et un tangage, U = L × H.
  const Course r = trace("/(30)&(40)@v[+(90)F]");
  EXPECT_NEAR(r.traces[0].fin.y, 0, 1e-12) << "L horizontal";
  // @R à six paramètres : U donné, orthogonal à H.
  proche(trace("@R(0,1,0,1,0,0)&(90)F").traces[0].fin, {-1, 0, 0}, "U = (1,0,0)");
}

// Un segment se ferme au nœud suivant, de la largeur du moment : un cône
// (lignes effilées), sinon un cylindre ; la largeur est un diamètre.
TEST(TortueCpfg, SegmentsEffiles) {
  VueCpfg v;
  const Course r = trace(v, "#(2)F#(4)F!F");
  ASSERT_EQ(r.traces.size(), 3u);
  EXPECT_EQ(r.traces[0].rayon_debut, 1);
  EXPECT_EQ(r.traces[0].rayon_fin, 2);
  EXPECT_EQ(r.traces[1].rayon_debut, 2);
  EXPECT_EQ(r.traces[1].rayon_fin, 2);  // ! sans paramètre : - 0 par défaut
  v.lignes_effilees = false;
  const Course c = trace(v, "#(2)F#(4)F");
  EXPECT_EQ(c.traces[0].rayon_fin, 1);
  // Le [ ferme le segment avec la largeur d'avant le crochet ; la largeur
  // de la branche ne le touche pas. L'échelle multiplie la largeur, et
  // l'incrément de la vue aussi ; jamais moins de 1e-7.
  v = VueCpfg{};
  v.increment_largeur = 0.5;
  const Course b = trace(v, "F#[#(8)F]@D(2)#F!(0)F");
  EXPECT_EQ(b.traces[0].rayon_fin, 0.75);    // 1 + 0.5
  EXPECT_EQ(b.traces[1].rayon_debut, 4);     // #(8)
  EXPECT_EQ(b.traces[2].rayon_debut, 1.25);  // 1.5 + 0.5 × 2
  EXPECT_EQ(b.traces[3].rayon_debut, 0.5e-7);
  // En pixels, la largeur passe par l'unité que donne l'appelant ; en
  // cylindre, non.
  v = VueCpfg{};
  EXPECT_EQ(trace(v, "#(4)F", 0.25).traces[0].rayon_debut, 0.5);
  v.style = StyleLigne::cylindre;
  EXPECT_EQ(trace(v, "#(4)F", 0.25).traces[0].rayon_debut, 2);
}

// L'indice de couleur : la vue au départ, ; et , avec l'incrément, un tour
// modulo 256 ; le segment garde la couleur de son départ.
TEST(TortueCpfg, Couleurs) {
  struct Cas {
    const char* chaine;
    int couleur;
  } cas[] = {
      {"F", 128},      {";F", 129},     {",F", 127},    {";(255);F", 0}, {",(0),F", 255},
      {";(300)F", 44}, {";(-1)F", 255}, {";(7.9)F", 7}, {"F;(3)", 128},  {"[;(9)]F", 128},
  };
  for (const Cas& c : cas) EXPECT_EQ(trace(c.chaine).traces[0].couleur, c.couleur) << c.chaine;
  VueCpfg v;
  v.couleur_initiale = 3;
  v.increment_couleur = 10;
  EXPECT_EQ(trace(v, ",F").traces[0].couleur, 249);
}

// [ ] reprennent tout l'état : repère, position, largeur, couleur,
// échelle ; un ] de trop avertit et ne fait rien.
TEST(TortueCpfg, Crochets) {
  const Course r = trace("[+(90)#(3);(7)@D(2)F]F]F");
  ASSERT_EQ(r.traces.size(), 3u);
  const TraceCpfg& t = r.traces[1];
  memes(t.debut, {0, 0, 0}, "position");
  memes(t.fin, {0, 1, 0}, "repère et échelle");
  EXPECT_EQ(t.rayon_debut, 0.5);
  EXPECT_EQ(t.couleur, 128);
  EXPECT_EQ(r.notes, std::vector<std::string>{"!]"});
  memes(r.traces[2].debut, {0, 1, 0}, "le ] de trop ne bouge rien");
}

// Polygones : { ne note pas de sommet ; . F f en notent, G g non ; F trace
// encore ; la couleur est celle du } ; ils s'emboîtent.
TEST(TortueCpfg, Polygones) {
  const Course r = trace("{.f(2)+(90)F;(5)G-(90)f}");
  ASSERT_EQ(r.polygones.size(), 1u);
  const std::vector<Pos>& s = r.polygones[0];
  ASSERT_EQ(s.size(), 4u);
  memes(s[0], {0, 0, 0}, ".");
  memes(s[1], {0, 2, 0}, "f");
  EXPECT_NEAR(s[2].x, -1, 1e-15);
  EXPECT_NEAR(s[3].x, -2, 1e-15);  // G n'a rien noté
  EXPECT_NEAR(s[3].y, 3, 1e-15);
  ASSERT_EQ(r.traces.size(), 3u);  // F, G, le polygone
  EXPECT_EQ(r.traces[2].genre, TraceCpfg::polygone);
  EXPECT_EQ(r.traces[2].couleur, 5);
  const Course n = trace("{f{f(0)f+(90)f}f}");
  ASSERT_EQ(n.polygones.size(), 2u);
  EXPECT_EQ(n.polygones[0].size(), 3u);  // l'intérieur se ferme d'abord
  EXPECT_EQ(n.polygones[1].size(), 2u);
  EXPECT_TRUE(trace("{(1)F}").notes.empty());  // l'ancien cylindre généralisé
}

// Sphères et disques : diamètre × échelle, sinon la largeur courante ;
// @o face au spectateur, @c de normale U. Le module ferme le segment qui
// précède (le @ commence un nœud).
TEST(TortueCpfg, SpheresEtDisques) {
  const Course r = trace("F@O@D(2)@c(3)#(1)@o");
  ASSERT_EQ(r.traces.size(), 4u);
  EXPECT_EQ(r.traces[0].genre, TraceCpfg::segment);
  EXPECT_EQ(r.traces[1].genre, TraceCpfg::sphere);
  memes(r.traces[1].debut, {0, 1, 0}, "au bout du F");
  EXPECT_EQ(r.traces[1].rayon_debut, 0.5);
  EXPECT_EQ(r.traces[2].genre, TraceCpfg::disque);
  EXPECT_EQ(r.traces[2].rayon_debut, 3);
  memes({r.traces[2].normale.x, r.traces[2].normale.y, r.traces[2].normale.z}, {0, 0, -1}, "U");
  EXPECT_EQ(r.traces[3].rayon_debut, 1);  // #(1) × 2, la moitié
  memes({r.traces[3].normale.x, r.traces[3].normale.y, r.traces[3].normale.z}, {0, 0, 1},
        "vers le point de vue");
}

// Les modules que la tortue ne trace pas encore sont refusés, nommés (~l
// sans surface définie ne trace rien, sans note) ; un @x inconnu avertit
// une fois ; @Z @Y, $, @L, l'appel ?(...) et les requêtes ?P ?H ?L ?U ne
// font rien.
TEST(TortueCpfg, RefusEtAvertissements) {
  struct Cas {
    const char* chaine;
    std::vector<std::string> notes;
  } cas[] = {
      {"~l", {}},
      {"~l(2)F", {}},
      {"@Gs", {}},
      {"@Gc(2)", {"!@Gc"}},
      {"?Q(0,0,0,1)", {"??Q"}},
      {"?P(0,0)?U(0,0,0)", {}},
      {"@PS(1)", {}},
      {"@bq(1)", {"!@b"}},
      {"@qF@q@w", {"!@q", "!@w"}},
      {"@Z@Y$@L(1)?(1,2)F", {}},
      {"@Tq(1)", {"!@Tq"}},
  };
  for (const Cas& c : cas) EXPECT_EQ(trace(c.chaine).notes, c.notes) << c.chaine;
  EXPECT_EQ(trace("@L@L(2)").fin.etiquettes, 2u);
  EXPECT_THROW(trace("F(nan)"), Echec);
}

// % : sans effet par défaut ; interpretation past % : off saute jusqu'au ]
// de la branche.
TEST(TortueCpfg, Coupe) {
  VueCpfg v;
  EXPECT_EQ(trace(v, "[F%F[F]F]F").traces.size(), 5u);
  v.interpretation_apres_coupe = false;
  const Course r = trace(v, "[F%F[F]F]F");
  ASSERT_EQ(r.traces.size(), 2u);
  memes(r.traces[1].debut, {0, 0, 0}, "après la branche coupée");
  EXPECT_EQ(trace(v, "F%F").traces.size(), 1u);
}

// Les états que le modèle garde : @! (au moins 3, 8 sans paramètre), @#
// (un contour de la vue, sinon 0), @Tx (une texture de la vue, sinon 0).
TEST(TortueCpfg, EtatsGardes) {
  VueCpfg v;
  v.contours = {{4, "a.con"}};
  v.textures = {"F: a.png"};
  struct Cas {
    const char* chaine;
    std::uint32_t cotes;
    std::int32_t contour, texture;
  } cas[] = {{"", 8, 0, 0},        {"@!(5)", 5, 0, 0},  {"@!(1)", 3, 0, 0},
             {"@!(5)@!", 8, 0, 0}, {"@#(4)", 8, 4, 0},  {"@#(3)", 8, 0, 0},
             {"@Tx(1)", 8, 0, 1},  {"@Tx(2)", 8, 0, 0}, {"[@#(4)@Tx(1)]", 8, 0, 0}};
  for (const Cas& c : cas) {
    const EtatTortueCpfg& e = trace(v, c.chaine).fin.etat;
    EXPECT_EQ(e.cotes, c.cotes) << c.chaine;
    EXPECT_EQ(e.contour, c.contour) << c.chaine;
    EXPECT_EQ(e.texture, c.texture) << c.chaine;
  }
}

// Un tropisme vers le haut redresse une branche horizontale, d'autant plus
// que son élasticité (de la vue, @Ts, @Ti, @Td) est grande ; la courbure
// d'autrefois (_) la plie après chaque pas.
TEST(TortueCpfg, Tropismes) {
  VueCpfg v;
  v.tropismes.push_back({false, {0, 2, 0}, 0, 1, 0.25, 0.1});
  const Course r = trace(v, "+(90)F");
  // H = (-1, ~0, 0) tourne vers +y de min(|H × V|, 1) = 0.25 radian.
  proche(r.traces[0].fin, {-std::cos(0.25), std::sin(0.25), 0}, "redressé");
  const auto bout = [&](const char* c) { return trace(v, c).traces.back().fin; };
  EXPECT_NEAR(bout("@Ts(1,0)+(90)F").y, 0, 1e-15);
  EXPECT_NEAR(bout("@Ts(1)+(90)F").y, 0, 1e-15);
  EXPECT_NEAR(bout("@Ti(1)+(90)F").y, std::sin(0.35), 1e-12);      // + le pas S
  EXPECT_NEAR(bout("@Td(1,0.05)+(90)F").y, std::sin(0.2), 1e-8);   // 0.05 en float
  EXPECT_NEAR(bout("[@Ts(1,0)]+(90)F").y, std::sin(0.25), 1e-12);  // sauvée par [
  EXPECT_NEAR(bout("@Ts(9,0)+(90)F").y, std::sin(0.25), 1e-12);    // id inconnu : rien
  // Un couple tourne U autour de H, vers sa direction.
  VueCpfg c;
  c.tropismes.push_back({true, {1, 0, 0}, 0, 1, 0.5, 0});
  const Pos p = trace(c, "F&(90)F").traces.back().fin;
  EXPECT_LT(p.x, -0.1);  // U a tourné vers +x : -U (où & mène) vers -x
  // La courbure d'autrefois : vers tropism direction (0,1,0) après le pas.
  VueCpfg l;
  l.elasticite_initiale = 0.5;
  const Course k = trace(l, "+(90)FF");
  proche(k.traces[0].fin, {-1, std::cos(90 * DEGRE), 0}, "avant le pas : rien");
  EXPECT_NEAR(k.traces[1].fin.y - k.traces[1].debut.y, std::sin(std::asin(0.5)), 1e-12);
}

// Des [ sans fin ou un polygone sans fin : arrêt au budget de la course,
// avant le manque de mémoire du système.
TEST(TortueCpfg, PileDansLeBudget) {
  const Budget b{0, 4u << 20, [] { return std::size_t{0}; }};
  for (unsigned char s : {'[', 'f'}) {
    const VueCpfg vue;
    const ReglagesCpfg r = prepare_reglages_cpfg(vue);
    TortueCpfg t = tortue_cpfg(r);
    t.budget = &b;
    if (s == 'f') dessine_cpfg(r, t, '{', nullptr, 0);
    std::string message;
    try {
      for (int i = 0; i < 10000000; ++i) dessine_cpfg(r, t, s, nullptr, 0);
    } catch (const Echec& e) {
      message = e.lignes;
    }
    EXPECT_NE(message.find("tracer ce mod\xE8le"), std::string::npos) << s << message;
  }
}
