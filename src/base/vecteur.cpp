/*
 * Compares, prints, normalises and rotates vectors. To rotate, prepare_axe normalises the axis,
 * then rotate_axe keeps the part of v along it and turns the part across it; a prepared axis can
 * serve several rotations. Normalising a vector whose coordinates are all within 1e-10 of zero
 * throws an Echec.
 */
#include "base/vecteur.hpp"

#include <cmath>

#include "base/erreur.hpp"
#include "base/flux.hpp"

int compVect(Dir a, Dir b) {
  // Un NaN échoue : la comparaison stricte est fausse.
  if (!(std::fabs(a.x - b.x) < 1e-10)) return 0;
  if (!(std::fabs(a.y - b.y) < 1e-10)) return 0;
  if (!(std::fabs(a.z - b.z) < 1e-10)) return 0;
  return 1;
}

double norme(Dir v) { return std::sqrt(prodScal(v, v)); }

std::size_t formate_Pos(char* t, Pos p) {
  char* q = t;
  *q++ = '<';
  q = ecris_f(q, p.x);
  *q++ = ',';
  q = ecris_f(q, p.y);
  *q++ = ',';
  q = ecris_f(q, p.z);
  *q++ = '>';
  return static_cast<std::size_t>(q - t);
}

void affiche_Pos(Flux& out, Pos p) {
  // Three numbers at their longest plus four punctuation marks; formate_Pos adds no final zero.
  char t[3 * TAILLE_MAX_F + 4];
  out.texte(std::string_view(t, formate_Pos(t, p)));
}

void affiche_Dir(Flux& out, Dir d) { affiche_Pos(out, {d.x, d.y, d.z}); }

[[noreturn, gnu::cold, gnu::noinline]] static void vecteur_nul() {
  echec("Impossible de normaliser le vecteur nul!\n");
}

Dir normalize(Dir v) {
  if (compVect(v, vectNul)) [[unlikely]]
    vecteur_nul();
  double l = std::sqrt(prodScal(v, v));
  return scale(v, static_cast<float>(1 / l));
}

Dir projette(Dir v, Dir d) {
  Dir n = normalize(d);
  double p = prodScal(n, v);
  return scale(n, static_cast<float>(p));
}

SinCos sin_cos_degres(double angle) {
  double theta = angle * 3.141592653589793 / 180;
  return {std::sin(theta), std::cos(theta)};
}

// Les rotations de la tortue, à chaque symbole : normalize et projette en ligne.
[[gnu::flatten]] Axe prepare_axe(Dir axis) {
  Dir a = normalize(axis);
  return {a, normalize(a)};
}

[[gnu::flatten]] Dir rotate_axe(Dir v, const Axe& axe, double s, double c) {
  const Dir a = axe.a;
  Dir w = prodVect(a, v);
  // A v parallel to the axis is unchanged by the rotation, and normalize(w) would throw on it.
  if (compVect(w, vectNul)) return v;
  Dir u = normalize(w);
  // t points along the part of v perpendicular to the axis, whose length is r below. At angle 0, s
  // = 0 and c = 1 leave r * t + p, which is v again up to rounding.
  Dir t = normalize(prodVect(u, a));
  // projette (v, a) : a renormalisé, déjà calculé dans axe.
  Dir p = scale(axe.a2, static_cast<float>(prodScal(axe.a2, v)));
  Dir q = projette(v, t);
  double r = std::sqrt(prodScal(q, q));
  return addDirDir(
      addDirDir(scale(u, static_cast<float>(r * s)), scale(t, static_cast<float>(r * c))), p);
}

Dir rotate(Dir v, Dir axis, double angle) {
  SinCos sc = sin_cos_degres(angle);
  return rotate_axe(v, prepare_axe(axis), sc.s, sc.c);
}
