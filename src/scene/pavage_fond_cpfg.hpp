// pavage_fond_cpfg : les primitives d'une scène de fond cpfg en triangles,
// aux coordonnées du modèle (leur matrice appliquée), pour le glTF, et les
// points qui les bornent, pour la boîte.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/vecteur.hpp"
#include "definition/fond_cpfg.hpp"

struct PavageFondCpfg {
  std::vector<Pos> sommets;
  std::vector<Dir> normales;  // unitaires, jamais nulles
  std::vector<std::uint32_t> triangles;
};

// Les triangles d'une primitive : sphère de 16 méridiens et 8 parallèles,
// cylindre et cône de 16 côtés fermés à leurs bouts, boîte, rectangle,
// polygone en éventail, bande de quadrilatères ; les normales par l'inverse
// transposée de la matrice. Vide pour une matrice singulière.
PavageFondCpfg pave_fond_cpfg(const PrimitiveFondCpfg& p);

// Un point du modèle de la primitive (matrice appliquée).
Pos place_fond_cpfg(const std::array<double, 16>& m, Pos p);

// Les coins de la boîte locale d'une primitive (ses sommets pour un
// polygone ou une bande), placés : la primitive tient dans leur boîte.
void bornes_fond_cpfg(const PrimitiveFondCpfg& p, const std::function<void(Pos)>& point);
