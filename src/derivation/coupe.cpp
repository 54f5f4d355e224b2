#include "derivation/coupe.hpp"

#include "definition/symboles.hpp"

std::uint32_t groupe_coupable(const Independance& ind, std::uint32_t niveau, std::uint64_t grain,
                              const CadreExact& f) {
  const std::uint32_t r = niveau - f.profondeur;
  // Le plus souvent, le groupe ne peut pas atteindre le grain : rien à voir.
  if (static_cast<double>(f.reste) * ind.plus_grand(r) < static_cast<double>(grain)) return 0;
  const char* const fin = f.p + f.reste;
  int ouverts = 0;
  double symboles = 0;
  for (const char* q = f.p; q != fin; ++q) {
    const unsigned char s = static_cast<unsigned char>(*q);
    const Crochet k = symbole(s).crochet;
    if (k == Crochet::ouvre) {
      ++ouverts;
    } else if (k == Crochet::ferme) {
      // Le "]" du groupe compte un symbole.
      if (--ouverts == 0)
        return symboles + 1 < static_cast<double>(grain) ? 0
                                                         : static_cast<std::uint32_t>(q + 1 - f.p);
    } else if (!ind.equilibre(s, r)) {
      return 0;
    }
    symboles += ind.symboles(s, r);
  }
  return 0;
}
