// scene_pov : la scène POV-Ray prête à rendre d'un modèle cpfg (NAME.pov,
// à côté de l'include NAME.inc) : povray NAME.pov montre le modèle comme
// cpfg le cadre, avec la caméra, les lumières et le fond de sa vue.
//
// Le repère. cpfg est direct (celui d'OpenGL) : sa caméra par défaut regarde
// depuis +z, H (0,1,0) monte sur l'écran et L (-1,0,0) va à gauche de qui
// regarde, donc +x va à droite. POV-Ray est indirect (x à droite, y en haut,
// z dans l'écran) : les mêmes nombres, vus par sa caméra par défaut ou par
// look_at, sortiraient en miroir. La caméra est donc écrite par ses vecteurs,
// sans look_at : right est la direction du modèle qui doit aller à droite de
// l'image, calculée par le produit vectoriel direct (visée × haut), up celle
// qui doit monter. POV-Ray tire le rayon du pixel (x, y) vers direction +
// x right + y up, sans égard au sens du repère : l'image garde le sens de
// cpfg, et le modèle, les lumières et la boîte gardent leurs coordonnées.
#pragma once

#include <string>

#include "base/vecteur.hpp"
#include "definition/matiere.hpp"
#include "definition/modele_cpfg.hpp"

class Flux;

// La scène qui inclut include (écrit tel quel dans #include) et pose Arbre
// comme cpfg cadre le modèle. La visée va de viewpoint à view reference
// point ; twist tourne la caméra autour d'elle (en dixièmes de degré, dans
// le sens direct vu par qui regarde : le modèle tourne dans l'autre sens).
// Comme cpfg, le cadre est centré sur la boîte du modèle (bas, haut, en
// unités du modèle), ou sur box: de la vue s'il y en a un, et la boîte tient
// dans l'image quelles que soient ses proportions (image_width et
// image_height, lus au rendu), scale factor zoomant à la fin ; projection
// parallèle : orthographic ; perspective : perspective d'angle vertical
// viewing angle, la caméra reculée jusqu'à ce que la boîte tienne. Une
// lumière par light: (un point en O:, ou parallèle, venant de V:, couleur
// D:, spot si P: coupe à moins de 90 degrés), sinon une lumière blanche
// parallèle venant de qui regarde. Le fond : fond. echelle : ce qui rend à
// Arbre les unités du modèle (l'include le ramène à la taille 1).
void ecris_scene_pov(Flux& out, const VueCpfg& vue, const std::string& include, Pos bas, Pos haut,
                     Couleur fond, double echelle = 1);
