// proches : les mots connus les plus proches d'un mot mal écrit, et la
// proposition qui les dit (« voulez-vous dire ... ? »).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// La distance d'édition de a à b : insertions, suppressions, substitutions
// et échanges de deux voisins (« lenght » est à 1 de « length »), chaque
// opération 1, un caractère n'étant changé qu'une fois. Sans casse, les
// lettres ASCII se comparent en minuscules.
std::size_t distance_mots(std::string_view a, std::string_view b, bool casse = true);

// Les mots connus les plus proches du mot écrit, dans l'ordre de connus :
// tous ceux à la plus petite distance, si elle est de 2 au plus et plus
// petite que la longueur du mot (un mot n'est jamais tout réécrit : « se »
// n'est pas proche de « seed »). Une distance de 0 est le mot connu lui-même.
struct Proches {
  std::size_t distance = 3;            // 3 : aucun n'est proche
  std::vector<std::string_view> mots;  // vide : aucun n'est proche
};
Proches mots_proches(std::string_view mot, std::span<const std::string_view> connus,
                     bool casse = true);

// La proposition écrite : « voulez-vous dire a ? », « a ou b ? », « a, b ou c ? ».
std::string voulez_vous_dire(const std::vector<std::string_view>& mots);
