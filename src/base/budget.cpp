/*
 * Compares the memory gained since the start with the allowance, and reports a refusal through
 * echec.
 */
#include "base/budget.hpp"

#include "base/erreur.hpp"

std::size_t budget_depasse(const Budget& b, std::size_t octets) {
  if (!b.tenu) return 0;
  const std::size_t tenu = b.tenu();
  const std::size_t pris = tenu > b.depart ? tenu - b.depart : 0;
  // Testing octets against the remainder avoids overflow in the comparison: with permis 100 and
  // pris 70, 30 passes, 31 returns 101.
  return pris <= b.permis && octets <= b.permis - pris ? 0 : pris + octets;
}

void memoire_insuffisante(const std::string& quoi, std::size_t octets, std::size_t permis) {
  echec("M\xE9moire insuffisante pour " + quoi + " (" + std::to_string(octets >> 20) + " Mo, " +
        std::to_string(permis >> 20) + " Mo permis)\n");
}
