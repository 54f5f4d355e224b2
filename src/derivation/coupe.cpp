/*
 * Measures whether the bracketed group ahead of a derivation frame can be split off, once a cheap
 * upper bound has ruled out frames that are too small.
 */
#include "derivation/coupe.hpp"

#include "definition/symboles.hpp"
#include "derivation/coupe_commune.hpp"

std::uint32_t groupe_coupable(const Independance& ind, std::uint32_t niveau, std::uint64_t grain,
                              const CadreExact& f) {
  const std::uint32_t r = niveau - f.profondeur;
  // Le plus souvent, le groupe ne peut pas atteindre le grain : rien à voir.
  if (static_cast<double>(f.reste) * ind.plus_grand(r) < static_cast<double>(grain)) return 0;
  const char* const p = f.p;
  // With grain 100, "[" weighing 1 and F weighing 50, "[FF]" counts 1 + 100 + 1 = 102 and returns
  // 4.
  return mesure_groupe(
      f.reste, static_cast<double>(grain),
      [p](std::uint32_t i) { return static_cast<unsigned char>(p[i]); },
      [](unsigned char s) { return symbole(s).crochet; },
      [&](unsigned char s) { return ind.equilibre(s, r); },
      [&](unsigned char s) { return ind.symboles(s, r); });
}
