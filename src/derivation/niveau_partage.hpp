// niveau_partage : un pas d'un modèle à contextes réécrit par tranches sur
// plusieurs fils. Le niveau d'avant, entier, ne change pas : chaque tranche
// de ses modules y lit ses contextes (à gauche comme à droite, au-delà de
// ses bornes), écrit ses propres tableaux, et les tranches sont mises bout à
// bout dans l'ordre, leurs places décalées des valeurs d'avant. Les tirages
// ne dépendent que du lieu d'un module : aucun fil ne les change.
//
// Une tranche part hors de toute coupe "%" ; si celle d'avant finit dans
// une coupe, elle se refait avec cette coupe. Une tranche qui échoue, ou qui
// ferait passer la mémoire permise, fait refaire le pas d'un seul fil : les
// messages sont ceux de toujours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "derivation/contexte.hpp"

// Construit dans suivant le niveau numero à partir de courant ; formels : la
// place des paramètres d'un module et de ses contextes ; croissance : le
// rapport des tailles des deux niveaux d'avant (d'où la place prise
// d'avance). Faux s'il est à construire d'un seul fil (suivant est alors
// vide).
bool pas_partage(const Regles& g, const Niveau& courant, PasVoisins pas, std::uint32_t numero,
                 std::size_t permis, std::size_t formels, double croissance,
                 const PartageNiveaux& t, Recyclage& r, Niveau& suivant);
