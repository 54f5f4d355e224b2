// compte : la taille du modèle avant de le dériver, tirée des règles seules.
//
// Le nombre de symboles et de tiges du dernier niveau que donne une chaîne,
// pour chaque lettre et chaque profondeur restante : exact (saturé à 2^128 - 1)
// sans variantes, moyen (et dit approché) avec. Aussi longue que soit la
// profondeur, le calcul prend quelques millisecondes : une puissance de
// matrice par carrés successifs.
#pragma once

#include <cstdint>

#include "derivation.hpp"

// Un compte sur 128 bits, et sa valeur saturée.
using Nombre128 = unsigned __int128;
inline constexpr Nombre128 NOMBRE_MAX = ~Nombre128{0};

// La taille d'une dérivation.
struct Compte {
  Nombre128 symboles = 0;  // symboles du dernier niveau (saturé)
  Nombre128 tiges = 0;     // ceux qui tracent une tige (saturé)
  bool approche = false;   // moyenne des variantes, arrondie
};

// Vrai si le symbole, au dernier niveau, trace une tige.
inline bool trace(char c) {
  switch (c) {
    case '+': case '-': case '*': case '/': case '(': case ')': case '&': case '~':
    case '$': case '^': case '[': case ']': case 'G': case 'T':
      return false;
    default:
      return true;
  }
}

// Symboles et tiges que donne chaine dérivée sur profondeur niveaux. Un
// symbole sans règle compte comme s'il se recopiait (la course s'arrêtera
// sur lui s'il n'est pas au dernier niveau).
Compte compte_derivation(const Productions& g, const char* chaine, std::uint32_t profondeur);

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
  std::vector<std::vector<bool>> equilibres_;   // par r, jusqu'à stabilité
  std::vector<std::vector<double>> symboles_;   // par r, 26 lettres
  std::vector<double> maxima_;
};
