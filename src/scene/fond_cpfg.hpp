// fond_cpfg : la scène de fond d'un modèle cpfg (definition/fond_cpfg)
// dans les deux sorties, dans Arbre avant la plante. Au texte POV-Ray, les
// primitives de POV-Ray (sphere, cylinder, cone, box, chacune sous sa
// matrix ; polygones, rectangles et bandes par sommets placés) ; chaque
// matière Fond_k déclarée à son premier usage. En glTF, leurs triangles
// (scene/pavage_fond_cpfg).
#pragma once

#include <functional>

#include "base/flux.hpp"
#include "definition/fond_cpfg.hpp"
#include "scene/glb.hpp"

// plate : les couleurs sans lumière, comme celles du modèle
// (declare_texture_cpfg). Une primitive dont la matrice s'écrit singulière,
// ou dégénérée (rayon ou hauteur nuls), n'est pas écrite. Arrêt si un nombre
// n'est pas fini ou trop long pour POV-Ray.
void ecris_fond_pov_cpfg(Flux& out, const SceneFondCpfg& fond, bool plate);
void ecris_fond_glb_cpfg(Glb& glb, const SceneFondCpfg& fond);

// Chaque point qui borne le fond, pour la boîte du modèle.
void borne_fond_cpfg(const SceneFondCpfg& fond, const std::function<void(Pos)>& point);
