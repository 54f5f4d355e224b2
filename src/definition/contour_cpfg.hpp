// contour_cpfg : les contours des cylindres généralisés d'un modèle cpfg
// (les fichiers .con que nomme contour: de la vue), et leur échantillonnage.
//
// Un contour est une B-spline cubique uniforme dans le plan xy, ses points
// de contrôle déroulés (un point de multiplicité m répété m fois). Trois
// formes : « cver 1 1 », « cver 1 2 », « cver 1 3 » (mots-clés points:,
// type:, samples:...), et la plus ancienne, une première ligne « n dim
// closed|open » suivie de n points de 2 ou 3 coordonnées.
//
// Ses unités sont celles du cercle unité : la section d'un cylindre est le
// contour fois la moitié de la largeur de ligne.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/flux.hpp"

struct ContourCpfg {
  std::int32_t id = 0;
  bool ferme = true;
  std::vector<std::array<double, 2>> points;  // de contrôle, déroulés
};

// Le contour du texte d'un fichier nom. Echec (fichier, ligne, colonne) sur
// un nombre mal écrit, moins de points qu'annoncé, moins de quatre points
// déroulés.
ContourCpfg lis_contour_cpfg(const std::string& texte, const std::string& nom);

// Les contours que nomme la vue (id, fichier relatif à dossier). Un fichier
// absent avertit, et le cercle le remplace (le contour n'est pas gardé).
std::vector<ContourCpfg> lis_contours_cpfg(
    const std::string& dossier, const std::vector<std::pair<std::int32_t, std::string>>& contours,
    Flux* avertissements);

// cotes points de la courbe (3 au moins), espacés également le long d'elle ;
// un contour fermé tourné pour que le premier soit sur +x, un contour
// ouvert de son premier bout au dernier. Nul : le cercle unité.
std::vector<std::array<double, 2>> echantillonne_contour(const ContourCpfg* c, std::uint32_t cotes);
