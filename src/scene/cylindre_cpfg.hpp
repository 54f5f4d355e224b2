// cylindre_cpfg (scene) : le maillage d'un cylindre généralisé d'un modèle
// cpfg, d'après ses points de contrôle (tortue/cylindre_cpfg).
//
// L'axe suit une courbe de Hermite entre deux points (tangentes : le cap H
// du point fois la longueur du tronçon fois les facteurs de @Gt ; une
// B-spline uniforme pour les genres 3 et 4 de l'ancienne écriture). Le
// rayon va linéairement de l'un à l'autre, ou suit une courbe de Hermite
// dans le plan (longueur, rayon) quand @Gr lui donne des tangentes. Chaque
// anneau est le contour (échantillonné à cotes points, celui d'un point
// fondu dans celui du suivant) fois le rayon, x le long de L, y le long de
// U ; son repère est transporté le long de l'axe sans tourner autour de
// lui, ou, avec « twist of cylinders: on », celui de la tortue, interpolé.
//
// Les normales sont lisses (la moyenne des faces autour de chaque sommet) ;
// u fait le tour du contour de 0 à 1, v est la longueur de l'axe fois le
// rapport de texture. Un contour fermé ferme les bouts d'un disque plat là
// où le rayon n'est pas nul ; un contour ouvert (une feuille) reste ouvert.
#pragma once

#include <cstdint>
#include <vector>

#include "definition/contour_cpfg.hpp"
#include "scene/maillage.hpp"
#include "tortue/cylindre_cpfg.hpp"

struct ReglagesCylindreCpfg {
  const std::vector<ContourCpfg>* contours = nullptr;  // nul : rien que le cercle
  bool torsion = false;                                // twist of cylinders: on
  double rapport_texture = 1;
};

// Le maillage du cylindre (3 à 1 024 côtés). La texture d'une face est le rang + 1 de la
// couleur de son tronçon (celle du point où il commence) dans couleurs, que
// la fonction remplit dans l'ordre où elles paraissent.
MorceauMaillage maille_cylindre_cpfg(const CylindreCpfg& c, const ReglagesCylindreCpfg& r,
                                     std::vector<std::uint8_t>& couleurs);
