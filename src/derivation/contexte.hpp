// contexte : la dérivation d'un L-système dont des productions regardent
// leurs voisins (contexte gauche < prédécesseur > contexte droit). Un
// module ne voit ses voisins qu'une fois tout son niveau connu : chaque
// niveau est construit en entier, à plat, avant le suivant, et seuls deux
// niveaux vivent à la fois.
//
// Les voisins se cherchent comme dans ABOP (p. 32) : les modules que le
// L-système ignore (ignore:, consider:) sont sautés ; vers la gauche, un
// "]" fait sauter toute la branche qu'il ferme, un "[" est enjambé vers la
// branche qui l'englobe ; vers la droite, une branche que le motif ne
// contient pas est sautée entière, un "[" du motif doit rencontrer un "[",
// et un "]" du motif la fin de la branche courante. Un module convient si
// son nom et son nombre de paramètres sont ceux du motif.
//
// "%" s'efface avec tout ce qui le suit jusqu'au "]" qui ferme sa branche
// (ou jusqu'à la fin), dès qu'il apparaît dans un niveau (l'axiome aussi).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "derivation/parametrique.hpp"

// Un niveau entier de la dérivation : pour chaque module, son nom, son
// nombre de paramètres, où ils commencent dans valeurs, et son lieu (si les
// lieux servent).
struct Niveau {
  std::vector<NomModule> noms;
  std::vector<std::uint8_t> nombres;
  std::vector<std::uint32_t> places;
  std::vector<double> valeurs;
  std::vector<std::uint64_t> lieux;
  std::size_t taille() const { return noms.size(); }
  ModuleLivre module(std::size_t i) const {
    return {noms[i], nombres[i], valeurs.data() + places[i], lieux.empty() ? 0 : lieux[i]};
  }
};

// Ce que tient un module d'un niveau, hors de ses paramètres (8 octets
// chacun) : nom, nombre, place, et l'autre crochet de sa paire pendant
// qu'on le réécrit ; plus son lieu si les lieux servent.
inline constexpr std::size_t OCTETS_MODULE = sizeof(NomModule) + 1 + 4 + 4;
inline constexpr std::size_t OCTETS_LIEU = 8;

// Pour chaque "[" ou "]" de n, l'indice de l'autre crochet de sa paire ;
// SANS_PAIRE pour un crochet seul et pour tout autre module.
inline constexpr std::uint32_t SANS_PAIRE = 0xFFFFFFFFu;
std::vector<std::uint32_t> paires(const Niveau& n);

// Les voisins du module i de n conviennent-ils aux contextes de p ? Si oui,
// leurs paramètres sont écrits dans parametres, ceux de gauche puis ceux de
// droite. compte : par nom, compte-t-il dans un contexte (vide : tous).
bool contextes(const Niveau& n, const std::vector<std::uint32_t>& paires,
               const std::vector<bool>& compte, std::size_t i, const Production& p,
               double* parametres);

// Le refus d'un modèle qui ne tiendrait pas dans la mémoire permise (le
// message dit le niveau, ses modules et la mémoire).
[[noreturn]] void memoire_depassee(std::uint32_t niveau, std::size_t modules,
                                   std::size_t octets, std::size_t permis);

// Dérive l'axiome de g, niveau après niveau, jusqu'au dernier, que rend la
// fonction ; permis : les octets que les niveaux peuvent tenir ensemble,
// au-delà la dérivation s'arrête par memoire_depassee.
Niveau derive_niveaux(const Regles& g, std::uint64_t racine, std::size_t permis);
