// voisins_partages : les paires de crochets et les pas de la recherche des
// voisins d'un grand niveau (derivation/contexte), tirés par tranches sur
// plusieurs fils, les mêmes qu'un seul fil tirerait.
//
// Chaque tranche tire ses cases seule ; une case dont la valeur est celle
// d'une case d'une autre tranche (au-delà de la fin vers la droite, avant
// le début vers la gauche) la note en attente, puis le fil de la course les
// résout tranche après tranche, dans l'ordre où elles se lisent : elles ne
// sont qu'en bout de tranche, ou derrière un crochet dont la paire est
// dehors.
#pragma once

#include <cstddef>
#include <vector>

#include "derivation/contexte.hpp"

// Les indices d'un niveau qui se partage restent sous ce nombre : le bit
// du haut d'une case marque une case en attente.
inline constexpr std::size_t MODULES_VOISINS_PARTAGES = 0x7FFFFFFFu;

// Les paires de n (comme paires) dans r ; m tranches, exécutées par t.
void paires_partagees(const Niveau& n, std::size_t m, const PartageNiveaux& t,
                      Tableau<std::uint32_t>& r);

// Les pas de n (comme voisins, tous : par nom, compte-t-il), et les pas à
// gauche de chaque module tirés d'avance dans gauches (comme passe, case
// après case), écrits dans v, dont les tableaux gardent leur place.
void voisins_partages(const Niveau& n, const std::vector<bool>& tous, PasVoisins pas, std::size_t m,
                      const PartageNiveaux& t, Voisins& v);
