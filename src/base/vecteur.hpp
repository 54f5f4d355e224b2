// vecteur : points et directions de l'espace, leur arithmétique,
// la normalisation, la projection et la rotation autour d'un axe.
//
// Tout est en double, sauf le facteur de scale, en simple précision : la
// normalisation et la rotation n'ont donc que la précision du float, et les
// fichiers produits en dépendent au bit près.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class Flux;

// Un point.
struct Pos {
  double x, y, z;
};

// Mêmes bits, -0 et NaN compris : ce que l'écriture verrait pareil. Pos
// n'a pas de remplissage ; memcmp d'une taille connue se compile en trois
// comparaisons d'entiers, plus court que trois bit_cast.
inline bool memes_bits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;  // NOLINT(bugprone-suspicious-memory-comparison)
}
inline bool memes_bits(const Pos& a, const Pos& b) {
  static_assert(sizeof(Pos) == 3 * sizeof(double));
  return std::memcmp(&a, &b, sizeof a) == 0;  // NOLINT(bugprone-suspicious-memory-comparison)
}

// Une direction ou un déplacement.
struct Dir {
  double x, y, z;
};

// Le vecteur nul, référence du test de nullité.
inline constexpr Dir vectNul{0.0, 0.0, 0.0};

// Produit vectoriel a × b.
inline Dir prodVect(Dir a, Dir b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Produit scalaire, somme dans cet ordre : (x + y) + z.
inline double prodScal(Dir a, Dir b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }

// Le facteur passe par la simple précision avant le produit.
inline Dir scale(Dir v, float k) {
  double f = k;
  return {f * v.x, f * v.y, f * v.z};
}

// Le point déplacé de d ; la somme de deux vecteurs.
inline Pos addPosDir(Pos p, Dir d) { return {p.x + d.x, p.y + d.y, p.z + d.z}; }
inline Dir addDirDir(Dir a, Dir b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// 1 si chaque composante diffère strictement de moins de 1e-10, sinon 0.
int compVect(Dir a, Dir b);

// Longueur de v. Le programme ne s'en sert pas : elle complète le module,
// comme initDir.
double norme(Dir v);

// Construction d'un point, d'une direction.
inline Pos initPos(double x, double y, double z) { return {x, y, z}; }
inline Dir initDir(double x, double y, double z) { return {x, y, z}; }

// Par composante : celle de a si elle est strictement plus grande (plus
// petite pour vectMin), sinon celle de b (celle de a pour vectMin).
inline Pos vectMax(Pos a, Pos b) {
  return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
}
inline Pos vectMin(Pos a, Pos b) {
  return {a.x > b.x ? b.x : a.x, a.y > b.y ? b.y : a.y, a.z > b.z ? b.z : a.z};
}

// "<%f,%f,%f>" dans t (3 * TAILLE_MAX_F + 4 octets au moins) ; rend la longueur.
std::size_t formate_Pos(char* t, Pos p);

// Écrit "<%f,%f,%f>", sans fin de ligne.
void affiche_Pos(Flux& out, Pos p);
void affiche_Dir(Flux& out, Dir d);

// Vecteur unitaire (facteur 1/L en simple précision) ; arrêt si v est nul.
Dir normalize(Dir v);

// Composante de v sur la droite de d (sa longueur en simple précision) ;
// arrêt si d est nul.
Dir projette(Dir v, Dir d);

// v tourné de angle degrés autour de axis (règle de la main droite) ; arrêt
// si axis est nul. La tortue passe par prepare_axe et rotate_axe, qui font le
// même calcul au bit près.
Dir rotate(Dir v, Dir axis, double angle);

// Axe préparé : normalize (axis), et ce vecteur normalisé une seconde fois
// (la projection sur l'axe le refait) ; partagé par les deux rotations du
// tangage. Arrêt si axis est nul.
struct Axe {
  Dir a, a2;
};
Axe prepare_axe(Dir axis);

// rotate (v, axis, angle), l'axe préparé, le sinus et le cosinus déjà connus.
Dir rotate_axe(Dir v, const Axe& axe, double s, double c);

// Sinus et cosinus de l'angle en degrés, comme rotate les calcule.
struct SinCos {
  double s, c;
};
SinCos sin_cos_degres(double angle);
