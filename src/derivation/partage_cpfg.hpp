// partage_cpfg : un pas de dérivation cpfg réécrit par morceaux sur
// plusieurs fils, quand rien ne peut en changer le résultat.
//
// Un L-système se partage si ses productions et sa décomposition n'écrivent
// aucune variable globale, ne tirent rien au hasard, n'écrivent rien
// (printf, fichiers), n'appellent ni func ni les courbes, si chaque
// variable locale qu'une production lit a été écrite avant dans le même
// usage (pre, condition, post, puis les paramètres du successeur ; une
// écriture ne compte qu'avant le premier saut de son programme), sans
// seed:, chaque prédécesseur d'un module et "%" sans production. Start:,
// StartEach:, EndEach: et End: tournent sur le fil de la course, avant et
// après le pas : leurs effets restent dans l'ordre.
//
// La chaîne est coupée aux limites de modules (hors d'une coupe par "%"),
// chaque morceau réécrit par son fil (son état à lui : les locales, les
// avertissements retenus), les contextes lus dans toute la chaîne du pas
// précédent, les morceaux mis bout à bout dans l'ordre. Un morceau qui
// avertit, échoue ou ferait dépasser la mémoire fait refaire le pas, et les
// suivants, sur un seul fil : les messages sont ceux de toujours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "derivation/morceau_cpfg.hpp"

bool partageable_cpfg(const LSystemeCpfg& l);

// Les fils d'une dérivation et la place des morceaux, gardés d'un pas à
// l'autre.
struct EquipeCpfg;
struct PartageCpfg {
  unsigned fils = 1;
  std::size_t grain = 20000;  // modules au moins d'un morceau
  bool seul = false;          // un pas a dû se refaire : un seul fil désormais
  std::vector<ChaineCpfg> morceaux;
  std::shared_ptr<EquipeCpfg> equipe;
};

// La réécriture du pas préparé dans p, de e (qui ne change pas), dans
// apres ; faux si elle est à faire sur un seul fil (apres est alors
// quelconque) : la chaîne est trop courte, ou un morceau a raté (t.seul
// est alors mis, la place des morceaux rendue).
bool reecrit_partage(const PasPrepare& p, const EtatCpfg& e, ChaineCpfg& apres, PartageCpfg& t);
