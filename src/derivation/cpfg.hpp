// cpfg : la dérivation d'un L-système cpfg, un pas à la fois, sur la
// chaîne entière (les contextes voient tout le pas précédent).
//
// Au départ : les tableaux de define:, Start:, puis l'axiome évalué (il
// n'est pas décomposé). Chaque pas : StartEach:, la chaîne lue de gauche à
// droite, chaque module réécrit par la production choisie (section_cpfg),
// coupé par un "%" qu'aucune production ne prend (effacé avec le reste de
// sa branche, jusqu'au "]", qui reste, ou jusqu'au bout), ou recopié ; tout
// module écrit ou recopié passe par la décomposition (reecriture_cpfg) ;
// puis EndEach:. Après le dernier pas, End:. Les paramètres entrent dans la
// chaîne arrondis en float.
//
// La réécriture d'un pas est celle de morceau_cpfg ; la dérivation entière
// la partage entre e.fils fils quand le L-système le permet (partage_cpfg),
// pour la même chaîne. Une chaîne qui appelle des sous-L-systèmes se
// réécrit tronçon par tronçon, sur un seul fil (sous_lsysteme_cpfg) ; un
// L-système à requêtes fait le tour de e.requetes avant chaque pas, ou
// après (requete_cpfg).
#pragma once

#include <cstdint>
#include <optional>

#include "derivation/homomorphisme_cpfg.hpp"
#include "derivation/section_cpfg.hpp"

// define:, Start:, puis l'axiome évalué dans axiome ; les variables et les
// générateurs de e mis à leur départ (e.hote, e.sortie, e.budget gardés).
void demarre_cpfg(const LSystemeCpfg& l, EtatCpfg& e, ChaineCpfg& axiome);

// Un pas, de avant vers apres (distincts ; apres est vidé d'abord), sur un
// seul fil.
void pas_cpfg(const LSystemeCpfg& l, EtatCpfg& e, const ChaineCpfg& avant, ChaineCpfg& apres);

// Toute la dérivation : le départ, longueur pas (ou pas_voulus), End:, puis
// le End: de chaque instance appelée. Rend la dernière chaîne.
ChaineCpfg derive_cpfg(const LSystemeCpfg& l, EtatCpfg& e,
                       std::optional<std::uint32_t> pas_voulus = {});
