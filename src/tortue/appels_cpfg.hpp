// appels_cpfg : la tortue dans les tronçons de sous-L-systèmes. ?(id, s)
// multiplie l'échelle de la tortue et la largeur de ses lignes par s (1
// sans second paramètre) ; le $ qui le ferme les remet telles qu'avant
// l'appel. Un $ sans appel ne fait rien.
#pragma once

#include <cstdint>
#include <vector>

// Ce qu'un appel a trouvé, que son $ remet.
struct AppelTortueCpfg {
  double echelle, largeur;
};

void appelle_cpfg(std::vector<AppelTortueCpfg>& appels, double& echelle, double& largeur,
                  const float* p, std::uint8_t n);
void retourne_cpfg(std::vector<AppelTortueCpfg>& appels, double& echelle, double& largeur);
