// L'écho des chaînes cpfg écrit chaque paramètre comme printf("%g") l'écrit
// (le float élargi en double) : arrondis, bascule vers l'exposant, zéro
// négatif, sous-normaux, infinis, NaN, et le mémo qui garde un texte par
// valeur.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "base/flux.hpp"
#include "derivation/chaine_cpfg.hpp"

namespace {

TEST(EchoCpfg, CommePrintf) {
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> valeurs{0.0f,
                             -0.0f,
                             1.0f,
                             0.1f,
                             1e-4f,
                             9.99999e-5f,
                             1e-5f,
                             123456.0f,
                             999999.5f,
                             1e6f,
                             1234567.0f,
                             -2.5f,
                             1.0f / 3,
                             3.14159265f,
                             1e30f,
                             -1e-30f,
                             1e-45f,
                             1.17549e-38f,
                             65504.0f,
                             0.000123457f,
                             inf,
                             -inf,
                             std::numeric_limits<float>::quiet_NaN(),
                             -std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::max()};
  // Des valeurs qui se suivent : le mémo voit des bits voisins.
  for (float x = 0.001f; x < 1000; x *= 1.37f) valeurs.push_back(x);
  ChaineCpfg c;
  std::string attendu;
  // Deux fois : la seconde, chaque texte vient du mémo.
  for (int fois = 0; fois < 2; ++fois)
    for (const float x : valeurs) {
      ajoute_module(c, 'A', &x, 1);
      char t[64];
      std::snprintf(t, sizeof t, "A(%g)", static_cast<double>(x));
      attendu += t;
    }
  Flux f;
  ecris_chaine_cpfg(f, c);
  std::string lu = f.contenu();
  // Les sauts de ligne tous les 70 caractères ne comptent pas ici.
  std::erase(lu, '\n');
  EXPECT_EQ(lu, attendu);
}

}  // namespace
