// hasard48 : les deux générateurs des modèles de la bibliothèque cpfg, un
// générateur congruent de 48 bits (l'arithmétique d'erand48 : x' = a x + c
// modulo 2^48), pour retrouver leurs tirages bit pour bit. L'un choisit les
// productions (seed:), l'autre sert ran, nran, bran et srand.
#pragma once

#include <cstdint>

struct Hasard48 {
  // L'état, seize bits par mot, le mot de poids faible d'abord.
  std::uint16_t x[3] = {0x330E, 0, 0};
  // Le second nombre normal de la méthode polaire, gardé pour le tirage
  // suivant ; avant tout srand, il vaut 0 et sert d'abord.
  double garde = 0;
  bool garde_pleine = true;
};

// L'état (mot0, mot1, mot2) tel quel.
Hasard48 hasard48(std::uint16_t x0, std::uint16_t x1, std::uint16_t x2);

// srand(s) : l'état (0x330E, les 16 bits bas de s, les 16 bits hauts), la
// garde vidée.
void seme48(Hasard48& h, std::uint32_t s);

// Le tirage suivant, uniforme dans [0, 1) : les 48 bits de l'état / 2^48.
double tire48(Hasard48& h);

// Un tirage normal de moyenne 0 et d'écart type 1 (méthode polaire, la
// seconde valeur gardée).
double normal48(Hasard48& h);
