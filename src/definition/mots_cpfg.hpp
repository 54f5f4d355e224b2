// mots_cpfg : une ligne d'un fichier de modèle cpfg (fonction, courbe,
// contour) coupée en mots aux blancs, chacun avec sa colonne, pour que les
// fautes la nomment.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct MotCpfg {
  std::size_t colonne;  // depuis 0
  std::string texte;
};

// Les mots de l, séparés par des espaces ou des tabulations.
std::vector<MotCpfg> mots_cpfg(const std::string& l);
