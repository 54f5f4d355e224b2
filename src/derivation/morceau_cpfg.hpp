// morceau_cpfg : la réécriture d'une suite de modules d'un pas de
// dérivation cpfg (la chaîne entière, ou un morceau que réécrit un fil),
// les contextes lus dans toute la chaîne du pas précédent.
//
// Chaque module est réécrit par la production choisie (section_cpfg, ou
// rapide_cpfg), coupé par un "%" qu'aucune production ne prend (effacé avec
// le reste de sa branche, jusqu'au "]", qui reste, ou jusqu'au bout), ou
// recopié ; tout module écrit ou recopié passe par la décomposition
// (reecriture_cpfg). Le chemin d'un module sans production est une recopie
// d'un bloc, et les contextes ne sont tirés (voisinage_cpfg) que si une
// production en a.
#pragma once

#include <array>
#include <cstddef>

#include "derivation/rapide_cpfg.hpp"
#include "derivation/section_cpfg.hpp"

// Ce qu'un pas prépare une fois pour tous ses morceaux (lu seulement
// pendant la réécriture) : les sections, les productions rapides, les
// voisins de avant si une production en cherche.
struct PasPrepare {
  const LSystemeCpfg* l = nullptr;
  const ChaineCpfg* avant = nullptr;
  SectionPrete productions, decomposition;
  RapidesCpfg rapides;
  VoisinageCpfg voisins;
  std::array<bool, 256> recopie{};  // ni production, ni coupe, ni décomposition
};
void prepare_pas(PasPrepare& p, const LSystemeCpfg& l, const ChaineCpfg& avant);

// Réécrit les modules [debut, fin) de avant (leurs paramètres depuis
// avant.valeurs[v]) au bout de apres. fin ne doit pas tomber dans une coupe.
void reecrit_morceau(const PasPrepare& p, EtatCpfg& e, std::size_t debut, std::size_t fin,
                     std::size_t v, ChaineCpfg& apres);

// De même dans une autre chaîne que p.avant (un tronçon qu'un sous-L-système
// réécrit), ses voisins dans voisins (nul : sans contexte), sans condition
// sur fin : rend le module qui suit le dernier pris (au-delà de fin si une
// coupe ou un prédécesseur de plusieurs modules l'a passée).
std::size_t reecrit_dans(const PasPrepare& p, const ChaineCpfg& avant, const VoisinageCpfg* voisins,
                         EtatCpfg& e, std::size_t debut, std::size_t fin, std::size_t v,
                         ChaineCpfg& apres);
