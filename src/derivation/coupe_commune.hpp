// coupe_commune : ce que la coupe des deux notations (derivation/coupe,
// derivation/coupe_parametrique) calcule de la même façon : les tables par
// profondeur restante, tirées jusqu'à stabilité, et la mesure d'un groupe
// devant son "[".
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "definition/symboles.hpp"

// Ajoute à lignes (qui tient la ligne de r = 0) celles des profondeurs 1 à
// niveau, chacune tirée de la précédente par suivante (avant), au plus
// jusqu'à borne exclue ; s'arrête à la première égale à la précédente : la
// suite est alors stable, la dernière ligne vaut pour toute profondeur.
template <class Ligne, class Suivante>
void tire_jusqu_a_stabilite(std::vector<Ligne>& lignes, std::uint32_t niveau, std::uint32_t borne,
                            Suivante&& suivante) {
  for (std::uint32_t r = 1; r <= niveau && r < borne; ++r) {
    Ligne ligne = suivante(static_cast<const Ligne&>(lignes.back()));
    const bool stable = ligne == lignes.back();
    lignes.push_back(std::move(ligne));
    if (stable) break;
  }
}

// La longueur, "[" et "]" compris, du groupe qu'ouvre le premier des n
// modules (nom (i) pour le i-ième), s'il se ferme parmi eux, que chaque
// module qui n'est pas un crochet est admis (admet (nom)) et que le groupe
// donne au moins grain modules au dernier niveau (poids (nom) chacun, le
// "]" un) ; 0 sinon. crochet (nom) dit si un nom ouvre ou ferme.
template <class Nom, class Sorte, class Admet, class Poids>
std::uint32_t mesure_groupe(std::uint32_t n, double grain, Nom&& nom, Sorte&& crochet,
                            Admet&& admet, Poids&& poids) {
  int ouverts = 0;
  double modules = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const auto x = nom(i);
    const Crochet k = crochet(x);
    if (k == Crochet::ouvre) {
      ++ouverts;
    } else if (k == Crochet::ferme) {
      // Le "]" du groupe compte un module.
      if (--ouverts == 0) return modules + 1 < grain ? 0 : i + 1;
    } else if (!admet(x)) {
      return 0;
    }
    modules += poids(x);
  }
  return 0;
}
