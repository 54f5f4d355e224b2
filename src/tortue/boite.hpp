// boite : la boîte englobante des positions de la tortue.
//
// Un seul fil l'élargit position après position. Plusieurs fils tracent
// chacun la boîte d'un tronçon du flux, que l'on fond ensuite dans l'ordre du
// flux : les deux donnent les mêmes bits. Ce n'est pas un simple maximum :
// vectMax garde la dernière de deux valeurs égales et prend un NaN, qu'il
// oublie à la position suivante (tout ce qui précède est alors oublié aussi),
// vectMin garde la première et ignore un NaN qui arrive, mais n'en sort plus.
#pragma once

#include <limits>

#include "base/vecteur.hpp"

struct Boite {
  Pos coin_max, coin_min;
};

// Élargit la boîte à p (le second argument de vectMax, le premier de vectMin).
inline void elargit(Boite& b, Pos p) {
  b.coin_max = vectMax(b.coin_max, p);
  b.coin_min = vectMin(b.coin_min, p);
}

// La boîte d'un tronçon du flux tracé à part : ses positions pliées depuis
// la boîte qui ne contient rien (-inf et +inf, neutres pour vectMax et
// vectMin), et, par composante, si un NaN y est passé.
struct BoiteTroncon {
  static constexpr double INF = std::numeric_limits<double>::infinity();
  Boite boite{{-INF, -INF, -INF}, {INF, INF, INF}};
  bool vide = true;  // aucune position
  bool nan_x = false, nan_y = false, nan_z = false;
};

inline void elargit(BoiteTroncon& t, Pos p) {
  elargit(t.boite, p);
  t.vide = false;
  t.nan_x |= p.x != p.x;
  t.nan_y |= p.y != p.y;
  t.nan_z |= p.z != p.z;
}

// Fond dans b le tronçon qui la suit dans le flux : les mêmes bits que si
// chacune de ses positions avait élargi b l'une après l'autre.
inline void fond(Boite& b, const BoiteTroncon& t) {
  if (t.vide) return;
  const Pos m = vectMax(b.coin_max, t.boite.coin_max);
  // Après un NaN, vectMax ne se souvient plus de ce qui précède.
  b.coin_max = {t.nan_x ? t.boite.coin_max.x : m.x, t.nan_y ? t.boite.coin_max.y : m.y,
                t.nan_z ? t.boite.coin_max.z : m.z};
  b.coin_min = vectMin(b.coin_min, t.boite.coin_min);
}
