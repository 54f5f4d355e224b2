// coupe_parametrique : où la dérivation d'un L-système paramétrique se
// partage en deux tronçons du flux, comme celle d'aujourd'hui
// (derivation/coupe) : devant un groupe "[ ... ]" dont chaque module donne
// sûrement une chaîne équilibrée, quelle que soit la production qui le
// prendra (ou aucune), et assez grand.
#pragma once

#include <cstdint>
#include <vector>

#include "derivation/parametrique.hpp"

class IndependanceParam {
 public:
  IndependanceParam(const Regles& g, std::uint32_t niveau);
  // La chaîne de n dérivée sur r niveaux est sûrement équilibrée.
  bool equilibre(NomModule n, std::uint32_t r) const {
    return equilibres_[r < equilibres_.size() ? r : equilibres_.size() - 1][n];
  }
  // Faux si un crochet ou une accolade est réécrit : aucun groupe ne se
  // coupe.
  bool permise() const { return permise_; }
  // Au plus combien de modules elle donne (la plus longue des productions).
  double modules(NomModule n, std::uint32_t r) const {
    return modules_[r < modules_.size() ? r : modules_.size() - 1][n];
  }

 private:
  bool permise_ = true;
  std::vector<std::vector<bool>> equilibres_;  // par r, jusqu'à stabilité
  std::vector<std::vector<double>> modules_;   // par r, jusqu'à stabilité ou une borne
};

// La longueur du groupe qu'ouvre le prochain module du cadre du dessus (un
// "[", à un niveau qui n'est pas le dernier), "[" et "]" compris, s'il est
// indépendant, fermé dans le même cadre et donne au moins grain modules au
// dernier niveau ; 0 sinon.
std::uint32_t groupe_coupable(const IndependanceParam& ind, std::uint32_t niveau,
                              std::uint64_t grain, const Reserve& r);

// Coupe devant ce groupe : rend la réserve de la suite (tout, le cadre du
// dessus repris après le "]") et ne laisse à r que le cadre du groupe.
Reserve coupe(Reserve& r, std::uint32_t longueur);
