// independance : ce que la découpe en morceaux (course partagée) sait de
// chaque symbole, tiré des règles seules.
#pragma once

#include <cstdint>
#include <vector>

#include "derivation/productions.hpp"

// Ce que la découpe en morceaux (module parallele) sait de chaque symbole,
// à chaque profondeur restante r : si la chaîne qu'il donne est équilibrée
// (jamais plus de "]" que de "[" dans un préfixe, autant de chacun en tout,
// pour chacune de ses productions), et combien de symboles il donne.
class Independance {
 public:
  Independance(const Productions& g, std::uint32_t niveau);
  // La chaîne de c, dérivée sur r niveaux, est équilibrée. "[" et "]" seuls
  // ne le sont jamais ; un symbole sans règle ne l'est pas au-delà de r = 0.
  bool equilibre(unsigned char c, std::uint32_t r) const {
    return equilibres_[r < equilibres_.size() ? r : equilibres_.size() - 1][c];
  }
  // Les symboles que donne c sur r niveaux (moyenne des variantes) ; au-delà
  // des profondeurs tabulées, une borne inférieure.
  double symboles(unsigned char c, std::uint32_t r) const {
    const auto& l = symboles_[r < symboles_.size() ? r : symboles_.size() - 1];
    return c >= 'A' && c <= 'Z' ? l[c - 'A'] : 1;
  }
  // Le plus grand nombre de symboles d'une lettre à r niveaux : une borne
  // pour écarter vite les groupes trop petits.
  double plus_grand(std::uint32_t r) const {
    return maxima_[r < maxima_.size() ? r : maxima_.size() - 1];
  }

 private:
  std::vector<std::vector<bool>> equilibres_;  // par r, jusqu'à stabilité
  std::vector<std::vector<double>> symboles_;  // par r, 26 lettres
  std::vector<double> maxima_;
};
