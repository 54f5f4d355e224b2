// pov_surface_cpfg : le texte POV-Ray des surfaces d'un modèle cpfg : le
// mesh2 d'un groupe de la surface, déclaré une fois (dans l'union Arbre, à
// son premier usage), puis un object par usage, posé par sa matrice.
#pragma once

#include <string_view>

#include "base/flux.hpp"
#include "base/vecteur.hpp"
#include "scene/formes.hpp"

// "#declare Nom = mesh2 { vertex_vectors normal_vectors [uv_vectors]
// face_indices }". Arrêt si un nombre n'est pas fini ou trop long pour
// POV-Ray.
void declare_surface_pov(Flux& out, std::string_view nom, const Forme& f);

// Un carreau tracé sur place : "mesh2 { ... texture }", rien s'il est vide.
void trace_carreau_pov(Flux& out, const Forme& f, std::string_view texture);

// "object { Nom matrix <...> texture double_illuminate }" : la forme posée
// par les images de ses axes x, y, z et de son origine. texture : " texture
// { Nom }". Une feuille est mince : éclairée d'un côté, elle l'est des
// deux (double_illuminate), comme cpfg la montre. Arrêt comme
// declare_surface_pov.
void pose_surface_pov(Flux& out, std::string_view nom, Pos origine, const Dir (&axes)[3],
                      std::string_view texture);
