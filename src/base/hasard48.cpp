/*
 * Steps a 48-bit congruential generator and turns its states into uniform or normal doubles. The
 * whole state is in the Hasard48 passed in, so the order of calls to tire48 and normal48 decides
 * the numbers drawn.
 */
#include "base/hasard48.hpp"

#include <cmath>

namespace {

constexpr std::uint64_t A = 0x5DEECE66Dull;
constexpr std::uint64_t C = 0xB;
constexpr std::uint64_t MASQUE = (1ull << 48) - 1;

std::uint64_t etat(const Hasard48& h) {
  return static_cast<std::uint64_t>(h.x[0]) | static_cast<std::uint64_t>(h.x[1]) << 16 |
         static_cast<std::uint64_t>(h.x[2]) << 32;
}

}  // namespace

Hasard48 hasard48(std::uint16_t x0, std::uint16_t x1, std::uint16_t x2) {
  Hasard48 h;
  h.x[0] = x0;
  h.x[1] = x1;
  h.x[2] = x2;
  return h;
}

void seme48(Hasard48& h, std::uint32_t s) {
  h.x[0] = 0x330E;
  h.x[1] = static_cast<std::uint16_t>(s & 0xFFFF);
  h.x[2] = static_cast<std::uint16_t>(s >> 16);
  h.garde = 0;
  h.garde_pleine = false;
}

double tire48(Hasard48& h) {
  // The product may overflow 64 bits harmlessly: the mask keeps only the low 48.
  const std::uint64_t x = (A * etat(h) + C) & MASQUE;
  h.x[0] = static_cast<std::uint16_t>(x);
  h.x[1] = static_cast<std::uint16_t>(x >> 16);
  h.x[2] = static_cast<std::uint16_t>(x >> 32);
  // Exact : 48 bits tiennent dans la mantisse d'un double.
  return std::ldexp(static_cast<double>(x), -48);
}

double normal48(Hasard48& h) {
  if (h.garde_pleine) {
    h.garde_pleine = false;
    return h.garde;
  }
  double v1, v2, r;
  do {
    v1 = 2 * tire48(h) - 1;
    v2 = 2 * tire48(h) - 1;
    // Points outside the unit disc are redrawn, as is r = 0, where the logarithm and division
    // below break down.
    r = v1 * v1 + v2 * v2;
  } while (r >= 1 || r == 0);
  const double f = std::sqrt(-2 * std::log(r) / r);
  h.garde = v1 * f;
  h.garde_pleine = true;
  return v2 * f;
}
