// boite : la boîte englobante des positions de la tortue.
//
// Un seul fil l'élargit position après position ; plusieurs fils tracent
// chacun la boîte d'un tronçon du flux, que l'on fond ensuite dans l'ordre
// du flux. Les deux donnent les mêmes bits, -0 et 0 compris, parce que
// vectMax garde la dernière de deux valeurs égales et vectMin la première.
#pragma once

#include "base/vecteur.hpp"

struct Boite {
  Pos coin_max, coin_min;
};

// Élargit la boîte à p (le second argument de vectMax, le premier de vectMin).
inline void elargit(Boite& b, Pos p) {
  b.coin_max = vectMax(b.coin_max, p);
  b.coin_min = vectMin(b.coin_min, p);
}

// Fond dans b la boîte suite, tracée après elle dans le flux : les mêmes
// bits que si chaque position de suite avait élargi b l'une après l'autre.
inline void fond(Boite& b, const Boite& suite) {
  b.coin_max = vectMax(b.coin_max, suite.coin_max);
  b.coin_min = vectMin(b.coin_min, suite.coin_min);
}
