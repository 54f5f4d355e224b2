/*
 * Keeps scale and width on a stack around each call; restoring the saved values rather than
 * dividing undoes even a factor of 0 exactly.
 */
#include "tortue/appels_cpfg.hpp"

void appelle_cpfg(std::vector<AppelTortueCpfg>& appels, double& echelle, double& largeur,
                  const float* p, std::uint8_t n) {
  appels.push_back({echelle, largeur});
  const double s = n > 1 ? p[1] : 1.0;
  echelle *= s;
  largeur *= s;
}

void retourne_cpfg(std::vector<AppelTortueCpfg>& appels, double& echelle, double& largeur) {
  if (appels.empty()) return;
  echelle = appels.back().echelle;
  largeur = appels.back().largeur;
  appels.pop_back();
}
