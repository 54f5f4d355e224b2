#include "nombre.hpp"

#include <charconv>

char* ecris_f(char* p, double v) {
  // to_chars en virgule fixe, précision 6 : identique à "%f" (arrondi exact,
  // zéro négatif et petits négatifs compris).
  return std::to_chars(p, p + TAILLE_MAX_F, v, std::chars_format::fixed, 6).ptr;
}
