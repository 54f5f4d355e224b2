// surface_tortue_cpfg : ce que ~c fait à la tortue d'un modèle cpfg : la
// surface c posée au repère de la tortue (un tracé qui porte sa matrice),
// puis la tortue portée au bout de la surface (END POINT).
//
// La pose : le repère du fichier (HEADING, UP, et L = HEADING × UP, UP
// refait orthogonal) va sur celui de la tortue (H, U, L) ; un point p du
// fichier va à position + (p - contact) × taille / SIZE dans ce repère,
// chaque axe de la tortue (L, H, U) mis ensuite à l'échelle des paramètres
// de ~ (un ou deux : les trois pareils ; trois : L, H, U).
#pragma once

#include <cstdint>

#include "definition/surface_cpfg.hpp"
#include "tortue/tortue_cpfg.hpp"

// La matrice d'une pose : l'image de l'origine du fichier et celles de ses
// trois axes (x, y, z du fichier). Faux si le repère du fichier est
// dégénéré (HEADING nul ou parallèle à UP, SIZE nul).
struct PoseSurfaceCpfg {
  Pos origine{};
  Dir axes[3]{};
};
bool pose_surface_cpfg(const SurfaceCpfg& s, const EtatTortueCpfg& e, const float* p,
                       std::uint8_t n, PoseSurfaceCpfg& pose);

// L'image d'un point du fichier par la pose.
Pos place_cpfg(const PoseSurfaceCpfg& m, Pos p);

// Un segment g (F, G) tracé par la surface de line: : posée à son départ, H
// le long du segment, U sa normale ; sa longueur (du contact au bout) est
// celle du segment, sa largeur (L et U) multipliée par le diamètre du
// segment. Faux si le segment est nul ou la pose dégénérée.
bool segment_en_surface_cpfg(const SurfaceCpfg& s, const TraceCpfg& g, TraceCpfg& x,
                             SurfaceTraceeCpfg& st);

// @PS(id[,sorte]), @PC(id,r,c), @PD(id,s,t) (s : le symbole après @P) :
// le carreau id mis en place (sorte 1 par défaut, ses points à zéro), son
// point (r, c) pris à la position de la tortue, ou son tracé sur une grille
// s × t. Un carreau que @PS n'a pas mis en place, un point hors de la
// grille 4 × 4 ou des paramètres qui manquent : rien.
void carreau_tortue_cpfg(TortueCpfg& t, unsigned char s, const float* p, std::uint8_t n,
                         PasCpfg& pas);

// ~c avec ses paramètres : le tracé de la surface (rien si l'id n'est pas
// défini ; rien non plus, la tortue portée quand même, si une échelle est
// nulle), et la tortue au bout. Arrêt (MESSAGE_NON_FINI) si la pose n'est
// pas finie.
void surface_tortue_cpfg(const ReglagesCpfg& r, TortueCpfg& t, unsigned char c, const float* p,
                         std::uint8_t n, PasCpfg& pas);
