// tortue : l'état de la tortue, sa pile d'états et l'interprète d'un symbole.
//
// L'interprète ne connaît ni la console ni le fichier scène : il change
// l'état et rend la tige qu'il trace, comme une valeur ; la course (module
// generation) l'écrit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/budget.hpp"
#include "base/vecteur.hpp"
#include "definition/config.hpp"

// L'état de la tortue : position, cap (sa longueur est le pas), normale,
// épaisseur des tiges.
struct Tortue {
  Pos position;
  Dir direction;
  Dir normale;
  double diametre;
};

// Pile des états sauvés par "[", le plus récent en dernier.
struct Pile {
  std::vector<Tortue> etats;
  const Budget* budget = nullptr;  // nul : sans limite
};

// Sauve une copie de l'état au sommet ; arrêt si la mémoire manque ou si la
// pile passerait son budget.
void push(const Tortue& t, Pile& pile);
// Retire le sommet (sans le rendre) ; arrêt si la pile est vide.
void pop(Pile& pile);

// Les nombres que l'interprète tire des réglages, calculés une fois par
// course : sinus et cosinus des six rotations, facteurs de "&" et "~" en
// simple précision, facteur de "$" et "^" ; pour les arbres naturels, les
// angles, les variations en fraction et le tropisme.
struct ReglagesTortue {
  SinCos plus1, moins1, plus2, moins2, plus3, moins3;
  float allonge, raccourcit;
  double dilatation;
  double angle1, angle2, angle3;
  double variation_angle, variation_pas;  // hasard_angle / 100, hasard_pas / 100
  Dir tropisme;
  bool tropisme_actif;                    // tropisme non nul
  bool nature;                            // une variation, une variante ou le tropisme servent
  std::array<std::uint8_t, 256> matiere;  // le rang de la matière de chaque octet
};
ReglagesTortue prepare_reglages(const Config& conf);

// Une tige tracée : de debut à fin, de ce rayon ; la normale de la tortue
// au départ et ce dont elle est faite, le rang de sa matière dans la table
// de la course (definition/matiere.hpp).
struct Tige {
  Pos debut, fin;
  double rayon;
  Dir normale;
  std::uint8_t matiere;
};

// Exécute un symbole sur la tortue ; rend la tige qu'il trace, s'il en
// trace une. Arrêt sur "]" sans état sauvé et sur une rotation autour d'un
// axe nul.
std::optional<Tige> dessine_caract(const ReglagesTortue& r, char c, Tortue& t, Pile& pile);

// Le même symbole avec les arbres naturels : angles et pas varient selon
// des tirages du lieu du symbole (hasard.hpp), le cap penche vers le
// tropisme après chaque pas en avant (tige ou "G"). Sans variation ni
// tropisme, c'est dessine_caract au bit près.
std::optional<Tige> dessine_nature(const ReglagesTortue& r, char c, Tortue& t, Pile& pile,
                                   std::uint64_t lieu);

// Tourne v autour de l'axe unitaire k de l'angle dont voici le sinus et le
// cosinus, par la formule de Rodrigues en double précision :
// v cos a + (k × v) sin a + k (k.v)(1 - cos a). Le pas du tropisme des deux
// notations, chacune tirant l'axe et l'angle de son repère.
inline Dir tourne_rodrigues(Dir v, Dir k, double s, double c) {
  const Dir kv = prodVect(k, v);
  const double p = prodScal(k, v) * (1 - c);
  return {v.x * c + kv.x * s + k.x * p, v.y * c + kv.y * s + k.y * p, v.z * c + kv.z * s + k.z * p};
}

// Penche le cap vers le tropisme T, autour de D × T, de l'angle |D̂ × T| en
// radians ; la normale tourne avec lui (en double précision : les longueurs
// et l'angle de D et N restent). Rien si D ou D × T est nul.
void penche(Tortue& t, Dir tropisme);
