/*
 * Resolves the rule list once into byte-indexed tables, so moulinette finds a symbol's production
 * without searching, and stops the run when none exists.
 */
#include "derivation.hpp"

#include <string>

#include "ecriture.hpp"

Productions prepare_productions(const Regle* list) {
  Productions g;
  for (int c = 0; c < 256; ++c) {
    const Regle* r = trouve(list, static_cast<char>(c));
    g.production[c] = r ? r->production : nullptr;
    g.identite[c] = r && static_cast<unsigned char>(r->production[0]) == c &&
                    r->production[1] == 0;
  }
  return g;
}

void regle_absente(char c) {
  echec(std::string("La regle pour ") + c + " n'existe pas\n");
}
