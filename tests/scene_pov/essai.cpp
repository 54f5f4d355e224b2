// La scène POV-Ray d'une vue cpfg, pour tests/scene_pov/rendu.sh :
//   essai VUE.v INCLUDE XMIN YMIN ZMIN XMAX YMAX ZMAX > scene.pov
// la vue lue par lis_vue_cpfg (ses avertissements sur la sortie d'erreur),
// la boîte du modèle donnée, le fond noir.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/flux.hpp"
#include "definition/vue_cpfg.hpp"
#include "scene/scene_pov.hpp"

int main(int argc, char** argv) {
  if (argc != 9) return 2;
  std::ifstream f(argv[1]);
  std::stringstream texte;
  texte << f.rdbuf();
  VueCpfg vue;
  Flux erreurs(2), sortie(1);
  lis_vue_cpfg(texte.str(), argv[1], vue, &erreurs);
  double b[6];
  for (int k = 0; k < 6; ++k) b[k] = std::strtod(argv[3 + k], nullptr);
  ecris_scene_pov(sortie, vue, argv[2], {b[0], b[1], b[2]}, {b[3], b[4], b[5]}, {0, 0, 0});
  erreurs.vide();
  sortie.vide();
  return erreurs.octets() == 0 ? 0 : 1;
}
