// budget : la mémoire qu'une course peut prendre. Les structures qui
// grandissent avec le modèle (niveaux ouverts de la dérivation, pile de la
// tortue, polygones ouverts, images de l'homomorphisme) la demandent avant
// de grandir ; au-delà, la course s'arrête par un message, statut 1, au
// lieu d'aller jusqu'au manque de mémoire du système.
//
// La mesure (ce que le processus tient) vient de la course : un tableau qui
// double ne la lit qu'au-delà d'un mégaoctet, quelques fois par course.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Budget {
  std::size_t depart = 0;           // ce que le processus tenait au début
  std::size_t permis = SIZE_MAX;    // ce qu'il peut prendre de plus
  std::size_t (*tenu)() = nullptr;  // ce qu'il tient maintenant ; nul : sans limite
};

// Sous ce nombre d'octets, un tableau grandit sans rien demander.
inline constexpr std::size_t PETIT_TABLEAU = std::size_t{1} << 20;

// 0 si le processus peut prendre encore octets ; sinon ce que la course
// tiendrait alors, depuis son début.
std::size_t budget_depasse(const Budget& b, std::size_t octets);

// L'arrêt : "Mémoire insuffisante pour " quoi, puis ce que la course
// tiendrait et ce qui lui est permis, en Mo.
[[noreturn]] void memoire_insuffisante(const std::string& quoi, std::size_t octets,
                                       std::size_t permis);

// Le tableau v va-t-il prendre ajout éléments de plus ? Si sa place double
// alors au-delà d'un mégaoctet et que le budget ne le permet pas,
// refus(octets que la course tiendrait), qui ne revient pas. propres :
// ce que chaque élément tient en plus sur le tas (un petit tableau à lui),
// compté pour ceux que le double de place laisse venir.
template <class T, class Refus>
inline void demande_place(const Budget* b, const std::vector<T>& v, std::size_t ajout,
                          Refus&& refus, std::size_t propres = 0) {
  if (v.size() + ajout <= v.capacity() || !b || !b->tenu) return;
  // La nouvelle place (le double, ou ce qu'il faut) à côté de l'ancienne.
  const std::size_t place = std::max(v.size() + ajout, 2 * v.capacity());
  const std::size_t apres = place * sizeof(T) + (place - v.size()) * propres;
  if (apres < PETIT_TABLEAU) return;
  if (const std::size_t t = budget_depasse(*b, apres)) refus(t);
}
