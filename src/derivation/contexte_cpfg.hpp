// contexte_cpfg : les contextes des productions d'un modèle cpfg, cherchés
// dans la chaîne qu'un pas réécrit (ou que la tortue interprète).
//
// À gauche, en remontant : un "]" fait sauter toute la branche qu'il ferme,
// un "[" est enjambé (une branche voit l'axe qui la porte), puis les
// symboles ignorés sont sautés. À droite, la table des symboles ignorés est
// lue d'abord, puis une branche que le motif n'épelle pas ("[") est sautée
// entière ; "=" dans le motif saute le reste de la branche courante jusqu'à
// son "]" (non compris). Un symbole ignoré du motif ne cherche rien. Un
// module convient si son symbole et son nombre de paramètres sont ceux du
// motif. Dans un L-système en anneau, la recherche fait le tour de la
// chaîne (une fois au plus). Un crochet sans paire fait échouer la
// recherche qui devrait le sauter.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "definition/modele_cpfg.hpp"

inline constexpr std::uint32_t SANS_PAIRE_CPFG = 0xFFFFFFFFu;

// Ce que la recherche lit d'une chaîne : où commencent les paramètres de
// chaque module (et la fin, en dernière case), l'autre crochet de chaque
// paire (SANS_PAIRE_CPFG pour tout autre module et un crochet seul).
struct VoisinageCpfg {
  const ChaineCpfg* chaine = nullptr;
  std::vector<std::uint32_t> places;
  std::vector<std::uint32_t> paires;
  const std::array<bool, 256>* ignore = nullptr;
  bool anneau = false;
};
VoisinageCpfg voisinage_cpfg(const ChaineCpfg& c, const LSystemeCpfg& l);

// Le contexte gauche motif convient-il devant le module i ? Si oui, les
// paramètres de ses modules sont écrits dans formels, dans l'ordre du motif.
bool gauche_cpfg(const VoisinageCpfg& v, std::size_t i, const std::vector<MotifCpfg>& motif,
                 double* formels);

// Le contexte droit motif convient-il à partir du module j (celui qui suit
// le prédécesseur) ? De même.
bool droite_cpfg(const VoisinageCpfg& v, std::size_t j, const std::vector<MotifCpfg>& motif,
                 double* formels);

// Le nombre de paramètres formels d'un motif.
std::uint32_t arites(const std::vector<MotifCpfg>& motif);
