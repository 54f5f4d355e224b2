// Compte des symboles et des tiges : contre la dérivation elle-même sur de
// petites grammaires, et saturé ou exact sur les très grandes.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "definition/config.hpp"
#include "derivation/compte.hpp"
#include "derivation/moulinette.hpp"
#include "grammaire_essai.hpp"
#include "tortue/tortue.hpp"

namespace {

// Ce que compte la dérivation elle-même, les tiges comptées par la tortue :
// une autre source que la table des symboles dont se sert le compte.
std::pair<std::uint64_t, std::uint64_t> compte_naif(const Productions& g, const char* axiome,
                                                    unsigned niveau) {
  std::uint64_t s = 0, t = 0;
  const ReglagesTortue r = prepare_reglages(Config{});
  moulinette<false>(g, niveau, axiome, 0, [&](char c, std::uint64_t) {
    ++s;
    // Chaque symbole sur une tortue neuve, sans pile : "]" ne peut rien tracer.
    Tortue tortue{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0.2};
    Pile pile;
    if (c != ']') t += dessine_caract(r, c, tortue, pile).has_value();
  });
  return {s, t};
}

}  // namespace

TEST(Compte, CommeLaDerivation) {
  std::mt19937 hasard(11);
  const std::string alphabet = "ABCFGRT+-[]()&~$^1";
  int compares = 0;
  for (int essai = 0; essai < 200; ++essai) {
    std::string p[6];
    for (auto& s : p) {
      int n = 1 + static_cast<int>(hasard() % 6);
      for (int i = 0; i < n; ++i) s += alphabet[hasard() % alphabet.size()];
    }
    Grammaire gr({{'A', p[0].c_str()},
                  {'B', p[1].c_str()},
                  {'C', p[2].c_str()},
                  {'F', p[3].c_str()},
                  {'G', p[4].c_str()},
                  {'R', p[5].c_str()},
                  {'T', "T"}});
    const char* axiome = essai % 3 ? "A" : "CB[F]G";
    unsigned niveau = hasard() % 7;
    Compte c = compte_derivation(gr.g, axiome, niveau);
    if (c.symboles > 3000000) continue;
    // Le chiffre "1" n'a pas de règle : la dérivation s'arrêterait sur lui
    // avant le dernier niveau ; on ne compare que les grammaires sans.
    auto [s, t] = [&] {
      try {
        return compte_naif(gr.g, axiome, niveau);
      } catch (...) {
        return std::pair<std::uint64_t, std::uint64_t>{0, 0};
      }
    }();
    if (s == 0) continue;
    ASSERT_EQ(c.symboles, s) << p[0] << " " << p[1] << " niveau " << niveau;
    ASSERT_EQ(c.tiges, t) << p[0] << " " << p[1] << " niveau " << niveau;
    EXPECT_FALSE(c.approche);
    ++compares;
  }
  EXPECT_GT(compares, 60);  // assez de grammaires sans chiffre mal placé
}

TEST(Compte, BuissonDuBanc) {
  Grammaire gr({{'A', "F[(^B]*[(^B]*[(^B]*[(^B]*[(^B]"}, {'B', "~F+A"}, {'F', "F"}});
  EXPECT_EQ(compte_derivation(gr.g, "A", 16).tiges, 976561u);
  EXPECT_EQ(compte_derivation(gr.g, "A", 18).tiges, 4882811u);
}

TEST(Compte, TresProfondOuTresLarge) {
  // Linéaire : exact, même au plus grand niveau, et vite.
  Grammaire lin({{'A', "AF"}, {'F', "F"}});
  Compte c = compte_derivation(lin.g, "A", 4294967295u);
  EXPECT_EQ(c.symboles, Nombre128{4294967296u});
  EXPECT_EQ(c.tiges, Nombre128{4294967296u});
  // Doublement : 2^127 tient, 2^128 sature.
  Grammaire dbl({{'A', "AA"}});
  EXPECT_EQ(compte_derivation(dbl.g, "A", 127).symboles, Nombre128{1} << 127);
  EXPECT_EQ(compte_derivation(dbl.g, "A", 128).symboles, NOMBRE_MAX);
  EXPECT_EQ(compte_derivation(dbl.g, "AA", 127).symboles, NOMBRE_MAX);
  EXPECT_EQ(compte_derivation(dbl.g, "A", 4294967295u).tiges, NOMBRE_MAX);
  // Large : 77 lettres par production.
  Grammaire large({{'A', std::string(77, 'A').c_str()}});
  EXPECT_EQ(compte_derivation(large.g, "A", 4294967295u).symboles, NOMBRE_MAX);
  // Ni lettre ni tige : G et les symboles de la tortue.
  Grammaire g({{'A', "G+A"}, {'G', "G"}});
  c = compte_derivation(g.g, "A", 1000);
  EXPECT_EQ(c.symboles, Nombre128{2001});
  EXPECT_EQ(c.tiges, Nombre128{1});
}

TEST(Compte, MoyenneDesVariantes) {
  // A -> AB (poids 1) ou A (poids 3) : chaque niveau ajoute en moyenne un
  // quart de B, et B se recopie.
  Grammaire gr({{'A', "AB"}, {'B', "B"}}, {{'A', 3, "A"}});
  Compte c = compte_derivation(gr.g, "A", 100);
  EXPECT_TRUE(c.approche);
  EXPECT_EQ(c.symboles, Nombre128{26});  // 1 + 100 / 4
}
