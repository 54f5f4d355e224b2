/*
 * Turns the rule list into tables indexed by byte, plus runs of cumulative weights for letters
 * with variants, so that production_choisie needs no list search.
 */
#include "derivation/productions.hpp"

#include <string>

#include "base/erreur.hpp"

Productions prepare_productions(const Regle* list, const std::vector<Variante>& variantes) {
  Productions g;
  for (int c = 0; c < 256; ++c) {
    const Regle* r = trouve(list, static_cast<char>(c));
    g.production[c] = r ? r->production : nullptr;
    g.identite[c] = r && static_cast<unsigned char>(r->production[0]) == c && r->production[1] == 0;
    g.premiere[c] = 0;
    g.nombre[c] = 0;
  }
  // Les alternatives d'une lettre se suivent : la règle, puis ses variantes
  // dans l'ordre du fichier.
  for (int c = 0; c < 256; ++c) {
    if (!g.production[c]) continue;
    std::uint64_t cumul = 1;
    const std::uint32_t premiere = static_cast<std::uint32_t>(g.alternatives.size());
    for (const Variante& v : variantes)
      if (static_cast<unsigned char>(v.motif) == c) {
        // The rule enters the table only with its first variant, at weight 1. Variants of weights
        // 2 and 3 then give sums 1, 3, 6: draw 0 picks the rule, 1 or 2 the first variant, 3 to 5
        // the second.
        if (g.alternatives.size() == premiere) g.alternatives.push_back({g.production[c], 1});
        cumul += v.poids;
        g.alternatives.push_back({v.production, cumul});
      }
    if (g.alternatives.size() > premiere) {
      g.premiere[c] = premiere;
      g.nombre[c] = static_cast<std::uint32_t>(g.alternatives.size() - premiere);
      // Even if the rule copies its letter, a variant may not.
      g.identite[c] = false;
    }
  }
  return g;
}

void regle_absente(char c) { echec(std::string("La regle pour ") + c + " n'existe pas\n"); }
