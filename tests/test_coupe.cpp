// Coupe d'une dérivation en deux tronçons du flux, et ce que l'indépendance
// sait de chaque symbole : contre des chaînes réécrites à la main.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "definition/regles.hpp"
#include "derivation/coupe.hpp"
#include "derivation/independance.hpp"
#include "derivation/moulinette.hpp"
#include "grammaire_essai.hpp"

namespace {

// Équilibrée : jamais plus de "]" que de "[" dans un préfixe, autant en tout.
bool equilibree(const std::string& s) {
  int ouverts = 0;
  for (char c : s) {
    if (c == '[') ++ouverts;
    if (c == ']' && --ouverts < 0) return false;
  }
  return ouverts == 0;
}

}  // namespace

TEST(Independance, CommeLesChainesReecrites) {
  // L'indépendance ne dit « équilibrée » que si la chaîne réécrite l'est
  // (elle peut se taire sur une chaîne équilibrée par hasard, jamais
  // l'inverse), et compte alors ses symboles exactement.
  std::mt19937 hasard(5);
  int equilibrees = 0;
  const std::string alphabet = "ABCF+[]1";
  for (int essai = 0; essai < 300; ++essai) {
    std::string p[4];
    for (auto& s : p) {
      const int n = 1 + static_cast<int>(hasard() % 6);
      for (int i = 0; i < n; ++i) s += alphabet[hasard() % alphabet.size()];
    }
    Grammaire gr(
        {{'A', p[0].c_str()}, {'B', p[1].c_str()}, {'C', p[2].c_str()}, {'F', p[3].c_str()}});
    const Independance ind(gr.g, 5);
    for (unsigned r = 0; r <= 5; ++r)
      for (char c : std::string("ABCF+[]1")) {
        const std::string s = reecrite(gr.l.tete, std::string(1, c), r);
        if (s.size() > 100000) continue;
        if (!ind.equilibre(static_cast<unsigned char>(c), r)) continue;
        ASSERT_TRUE(!s.empty() && equilibree(s))
            << c << " r " << r << " : " << p[0] << " " << p[1] << " " << p[2] << " " << p[3];
        ++equilibrees;
        if (c >= 'A' && c <= 'Z') {
          ASSERT_EQ(ind.symboles(static_cast<unsigned char>(c), r), double(s.size()))
              << c << " r " << r;
        }
      }
  }
  EXPECT_GT(equilibrees, 2000);
  // Les crochets seuls ne le sont jamais ; une lettre sans règle seulement
  // au dernier niveau.
  Grammaire gr({{'A', "F[+A]"}, {'F', "F"}});
  const Independance ind(gr.g, 4);
  for (unsigned r = 0; r <= 4; ++r) {
    EXPECT_FALSE(ind.equilibre('[', r));
    EXPECT_FALSE(ind.equilibre(']', r));
    EXPECT_TRUE(ind.equilibre('A', r));
    EXPECT_EQ(ind.equilibre('Q', r), r == 0);
  }
}

TEST(Coupe, GroupesCoupables) {
  // A -> F[+A] : sur 2 niveaux, A donne F[+F[+A]], 9 symboles ; le groupe
  // "[+A]" en donne donc 12 ; B -> ]F n'est jamais équilibré ; 1 n'a pas de
  // règle.
  Grammaire gr({{'A', "F[+A]"}, {'B', "]F"}, {'F', "F"}});
  const Independance ind(gr.g, 3);
  struct Cas {
    const char* chaine;
    std::uint64_t grain;
    std::uint32_t longueur;
  };
  const Cas cas[] = {
      {"[+A]F", 1, 4},   {"[+A]F", 12, 4}, {"[+A]F", 13, 0},  // au grain près
      {"[+B]F", 1, 0},                                        // déséquilibré
      {"[+A", 1, 0},                                          // pas fermé ici
      {"[[A]F]G", 1, 6}, {"[A][A]", 1, 3},                    // imbriqué, le premier seul
      {"[F1]", 1, 0},                                         // symbole sans règle
      {"[]", 1, 2},      {"[]", 3, 0},
  };
  for (const Cas& c : cas) {
    // Cadre à la profondeur 1 d'une dérivation de niveau 3 : il reste 2 niveaux.
    const CadreExact f = cadre_de<false>(c.chaine, 1, 0);
    EXPECT_EQ(groupe_coupable(ind, 3, c.grain, f), c.longueur) << c.chaine << " grain " << c.grain;
  }
}

TEST(Coupe, LeGroupePuisLaSuiteDonnentLeFlux) {
  // Coupée à chaque groupe coupable, les suites reprises dans l'ordre du
  // flux (la dernière coupée d'abord), la dérivation livre les mêmes
  // symboles, aux mêmes lieux, que sans coupe.
  std::mt19937 hasard(17);
  const std::string alphabet = "ABF+[]";
  int coupes = 0;
  for (int essai = 0; essai < 200; ++essai) {
    std::string p[3];
    for (auto& s : p) {
      const int n = 1 + static_cast<int>(hasard() % 8);
      for (int i = 0; i < n; ++i) s += alphabet[hasard() % alphabet.size()];
    }
    Grammaire gr({{'A', p[0].c_str()}, {'B', p[1].c_str()}, {'F', p[2].c_str()}});
    const unsigned niveau = 1 + hasard() % 5;
    const char* axiome = essai % 2 ? "A[B]A" : "[A]F[B[A]]B";
    const Independance ind(gr.g, niveau);
    using Flux_ = std::vector<std::pair<char, std::uint64_t>>;
    Flux_ attendu, obtenu;
    auto livre = [](Flux_& f) {
      return [&f](char c, std::uint64_t lieu) { f.push_back({c, lieu}); };
    };
    try {
      moulinette<true>(gr.g, niveau, axiome, 77, livre(attendu));
    } catch (...) {
      continue;  // "]" sans règle ou pire : pas de flux à comparer
    }
    if (attendu.size() > 100000) continue;
    std::vector<std::vector<Cadre<true>>> suites;
    std::vector<Cadre<true>> cadres{cadre_de<true>(axiome, 0, 77)};
    auto coupe_tout = [&](std::vector<Cadre<true>>& c) {
      const std::uint32_t n = groupe_coupable(ind, niveau, 1, c.back());
      if (n == 0) return false;
      suites.push_back(coupe<true>(c, n));
      EXPECT_EQ(c.size(), 1u);
      EXPECT_EQ(c.back().reste, n);
      ++coupes;
      return true;
    };
    for (;;) {
      moulinette<true>(gr.g, niveau, cadres, livre(obtenu), coupe_tout);
      if (suites.empty()) break;
      cadres = std::move(suites.back());
      suites.pop_back();
    }
    ASSERT_EQ(obtenu, attendu) << p[0] << " " << p[1] << " " << p[2] << " niveau " << niveau;
  }
  EXPECT_GT(coupes, 100);  // la propriété a bien été mise à l'épreuve
}
