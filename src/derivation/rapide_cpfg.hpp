// rapide_cpfg : les productions qu'un pas de dérivation cpfg applique sans
// la recherche ni la machine : un prédécesseur d'un module, sans contexte,
// sans bloc ni condition, dont chaque paramètre du successeur a une forme
// (forme_cpfg) qui n'affecte rien.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "derivation/forme_cpfg.hpp"
#include "derivation/section_cpfg.hpp"

// La production rapide d'un symbole : l'arité du module qu'elle prend (un
// module d'une autre arité suit le chemin de toujours), son successeur prêt
// et la forme de chacun de ses paramètres.
struct ProductionRapide {
  std::uint8_t arite = 0;
  const ProductionPrete* prete = nullptr;
  std::vector<FormeCpfg> formes;
};

// Par symbole, l'indice de sa production rapide dans productions, ou -1 :
// la première production du symbole (celle que le choix prendrait toujours)
// si elle est rapide, et s'il n'y a pas de tirage.
struct RapidesCpfg {
  std::array<std::int32_t, 256> indice;
  std::vector<ProductionRapide> productions;
};
RapidesCpfg prepare_rapides(const SectionPrete& s, bool tirage);

// Le successeur de r au bout de sortie, sur les paramètres v du module.
void applique_rapide(const EtatCpfg& e, const ProductionRapide& r, const float* v,
                     ChaineCpfg& sortie);
