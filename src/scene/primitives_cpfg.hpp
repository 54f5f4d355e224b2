// primitives_cpfg : les textes POV-Ray que partagent les anneaux, les
// étiquettes et les scènes de fond des modèles cpfg (nombres et points
// vérifiés comme ceux de scene/pov), et l'anneau @bo @bc.
#pragma once

#include <string>
#include <string_view>

#include "base/flux.hpp"
#include "base/vecteur.hpp"

// "%f" d'un nombre ; arrêt s'il n'est pas fini ou trop long pour POV-Ray.
std::string nombre_pov_cpfg(double v);
// "<x,y,z>" ; arrêt comme nombre_pov_cpfg.
std::string point_pov_cpfg(Pos p);
// " matrix <a,b,c, ...>" des douze nombres d'un repère (les trois axes, puis
// la translation) ; arrêt comme nombre_pov_cpfg.
std::string matrice_pov_cpfg(const double (&m)[12]);

// disc { centre, normale, rayon, trou } : un disque évidé, plat (le moins
// cher des anneaux pour POV-Ray, et le même que le glTF). Rien si le rayon
// s'écrit nul ou si la normale est nulle ; un trou qui s'écrit nul donne
// un disque plein. texture : vide, ou " texture { Nom }".
void trace_anneau_cpfg(Flux& out, Pos centre, Dir normale, double rayon, double trou,
                       std::string_view texture);
