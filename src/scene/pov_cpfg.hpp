// pov_cpfg : les primitives POV-Ray que la tortue des modèles cpfg trace
// en plus de celles des deux autres notations (scene/pov) : le cône d'un
// segment qui s'effile, le disque, et la texture déclarée de chaque indice
// de couleur.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/flux.hpp"
#include "base/vecteur.hpp"
#include "definition/matiere.hpp"

// Le nom POV-Ray de la texture de l'indice de couleur i : celui de sa
// matière s'il en a un, sinon Cpfg_i.
std::string nom_texture_cpfg(const Matiere& m, std::uint8_t i);

// "#declare Nom = texture { pigment { rgb <r,g,b> } finish { ... } }" pour
// une matière qui a sa couleur (rgbt si elle est transparente ; ambient et
// specular de la matière, diffuse 0.75 comme les textures de la scène
// d'exemple). plate : la couleur telle quelle, sans lumière (emission 1,
// diffuse 0), comme cpfg dessine ses lignes et ses modes sans ombrage.
// Arrêt si un nombre n'est pas fini.
void declare_texture_cpfg(Flux& out, std::string_view nom, const Matiere& m, bool plate = false);

// Un cône de a (rayon ra) à b (rayon rb) : sphères aux bouts selon la
// qualité comme trace_tige (3 : aux deux, 2 : au bout), puis cone { },
// omis si ses deux bouts s'écrivent pareil (POV-Ray le refuse). texture :
// vide, ou " texture { Nom }". Arrêt si un nombre n'est pas fini ou trop
// long pour POV-Ray.
void trace_cone(Flux& out, std::uint32_t qualite, Pos a, double ra, Pos b, double rb,
                std::string_view texture);

// disc { centre, normale, rayon } : rien si le rayon s'écrit nul ou si la
// normale est nulle. Arrêt comme trace_cone.
void trace_disque(Flux& out, Pos centre, Dir normale, double rayon, std::string_view texture);
