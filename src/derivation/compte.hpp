// compte : la taille du modèle avant de le dériver, tirée des règles seules.
//
// Le nombre de symboles et de tiges du dernier niveau que donne une chaîne,
// pour chaque lettre et chaque profondeur restante : exact (saturé à 2^128 - 1)
// sans variantes, moyen (et dit approché) avec. Aussi longue que soit la
// profondeur, le calcul prend quelques millisecondes : une puissance de
// matrice par carrés successifs.
#pragma once

#include <cstdint>

#include "derivation/productions.hpp"

// Un compte sur 128 bits, et sa valeur saturée.
using Nombre128 = unsigned __int128;
inline constexpr Nombre128 NOMBRE_MAX = ~Nombre128{0};

// La taille d'une dérivation.
struct Compte {
  Nombre128 symboles = 0;  // symboles du dernier niveau (saturé)
  Nombre128 tiges = 0;     // ceux qui tracent une tige (saturé)
  bool approche = false;   // moyenne des variantes, arrondie
};

// Symboles et tiges que donne chaine dérivée sur profondeur niveaux. Un
// symbole sans règle compte comme s'il se recopiait (la course s'arrêtera
// sur lui s'il n'est pas au dernier niveau).
Compte compte_derivation(const Productions& g, const char* chaine, std::uint32_t profondeur);
