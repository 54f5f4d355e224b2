// Où se coupe la dérivation d'un L-système paramétrique : la mesure du
// groupe devant son "[", contre des chaînes comptées à la main.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/flux.hpp"
#include "definition/lecture_lsysteme.hpp"
#include "derivation/coupe_parametrique.hpp"
#include "derivation/parametrique.hpp"

namespace {

std::vector<std::string> lignes(const std::string& texte) {
  std::vector<std::string> v;
  std::size_t debut = 0;
  for (std::size_t i = 0; i < texte.size(); ++i)
    if (texte[i] == '\n') {
      v.push_back(texte.substr(debut, i - debut));
      debut = i + 1;
    }
  return v;
}

// Le groupe qu'ouvre le premier module de l'axiome, à deux niveaux du
// dernier.
std::uint32_t groupe(const std::string& axiome, const std::string& productions,
                     std::uint64_t grain) {
  LSysteme l;
  Flux echo;
  lis_lsysteme(lignes("lsystem: 1\nderivation length: 2\naxiom: " + axiome + "\n" + productions +
                      "endlsystem\n"),
               l, echo);
  const Regles g = prepare_regles(l);
  const IndependanceParam ind(g, l.longueur);
  Reserve r;
  ouvre_axiome(l, 1, r);
  return groupe_coupable(ind, l.longueur, grain, r);
}

}  // namespace

TEST(CoupeParametrique, GroupesCoupables) {
  // A --> F[+A] : sur 2 niveaux, A donne au plus 9 modules ; le groupe
  // "[+A]" en donne donc 12 ; B --> ]F ne l'est jamais.
  const std::string p = "A --> F[+A]\nB --> ]F\n";
  struct Cas {
    const char* axiome;
    std::uint64_t grain;
    std::uint32_t longueur;
  };
  const Cas cas[] = {
      {"[+A]F", 1, 4},    {"[+A]F", 12, 4}, {"[+A]F", 13, 0},  // au grain près
      {"[+B]F", 1, 0},                                         // déséquilibré
      {"[+A", 1, 0},                                           // pas fermé ici
      {"[[A]F]G", 1, 6},  {"[A][A]", 1, 3},                    // imbriqué, le premier seul
      {"[{.A.}]F", 1, 7},                                      // un polygone fermé dedans
      {"[{.A]F}", 1, 0},  {"[}A{]", 1, 0},                     // ouvert, ou fermé avant
      {"[]", 1, 2},       {"[]", 3, 0},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(groupe(c.axiome, p, c.grain), c.longueur) << c.axiome << " grain " << c.grain;
  // Un crochet réécrit : rien ne se coupe.
  EXPECT_EQ(groupe("[+A]F", p + "] --> ]F\n", 1), 0u);
}
