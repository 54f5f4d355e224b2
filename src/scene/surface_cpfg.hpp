// surface_cpfg : une surface d'un modèle cpfg découpée en triangles, une
// fois par surface, dans le repère de son fichier : chaque carreau de
// Bézier bicubique évalué sur une grille s × t (la découpe de la vue, sinon
// PRECISION du fichier, sinon DECOUPE_SURFACE_CPFG), la normale de chaque
// sommet du produit vectoriel des tangentes, moyennée avec celles des
// carreaux voisins (nommés par le fichier) aux bords qu'ils partagent, pour
// une surface lisse ; un (u, v) par sommet. La tortue la pose ensuite par
// une matrice (tortue/surface_tortue_cpfg).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "definition/surface_cpfg.hpp"
#include "scene/formes.hpp"

// Les triangles des carreaux d'une même couleur, dessus et dessous (0 :
// celle de la tortue, et celle de son dos).
struct GroupeSurfaceCpfg {
  std::int32_t couleur = 0;
  Forme forme;
  std::int32_t couleur_dessous = 0;
};

// Une surface découpée : son id et ses groupes, celui de la couleur de la
// tortue d'abord s'il y en a un.
struct MailleSurfaceCpfg {
  unsigned char id = 0;
  bool ligne = false;
  std::vector<GroupeSurfaceCpfg> groupes;
};

// La découpe de s. Les (u, v) sont ceux de chaque carreau, ou, par_surface
// (une texture S:), ceux de la surface entière : x et y du fichier rapportés
// à la boîte de ses points de contrôle. Les triangles d'un fichier
// tsurface: gardent leurs normales et leurs (u, v).
MailleSurfaceCpfg maille_surface_cpfg(const SurfaceCpfg& s, bool par_surface = false);

// Le carreau d'un L-système (@PD) découpé s × t, tel quel (ses points sont
// déjà dans le repère du monde) : B-spline et Cardinal d'abord changés en
// Bézier. Vide si ses points sont tous les mêmes.
Forme maille_carreau_cpfg(const CarreauLSystemeCpfg& c, std::uint32_t s, std::uint32_t t);

// Celles de toutes les surfaces du modèle, dans l'ordre.
// par_surface : les uv sur toute la surface (S: d'une texture), non par carreau.
std::vector<MailleSurfaceCpfg> maille_surfaces_cpfg(const std::vector<SurfaceCpfg>& v,
                                                    bool par_surface = false);

// La découpe de l'id c, nulle s'il n'y en a pas.
const MailleSurfaceCpfg* maille_cpfg(const std::vector<MailleSurfaceCpfg>& v, unsigned char c,
                                     bool ligne = false);

// Le nom POV-Ray (et glTF) d'un groupe : Cpfg_Surface_c (l'id, ou son code
// s'il n'est ni lettre ni chiffre), suivi de _N pour un groupe de couleur N,
// et de _dM pour un dessous d'une autre couleur M.
std::string nom_surface_cpfg(unsigned char id, bool ligne, std::int32_t couleur,
                             std::int32_t dessous = 0);
