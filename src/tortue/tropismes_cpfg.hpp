// tropismes_cpfg : ce qui change le repère H L U de la tortue cpfg hors des
// virages simples : les tropismes et couples de la vue (avant chaque pas),
// la courbure d'autrefois (_ et tropism direction, après chaque pas), @R et
// @v.
#pragma once

#include <cstdint>

#include "tortue/tortue_cpfg.hpp"

// Tourne a vers b de l'angle de ce sinus et de ce cosinus, dans leur plan :
// a' = a cos + b sin, b' = b cos - a sin.
void tourne_cpfg(Dir& a, Dir& b, double s, double c);

// Avant un pas : H penche vers la somme V des tropismes (autour de H × V,
// de min(|H × V|, 1) radian), L et U avec lui ; puis U tourne autour de H
// vers la projection de la somme des couples, d'au plus 1 radian.
void applique_tropismes(const ReglagesCpfg& r, EtatTortueCpfg& e);

// Après un pas, si l'élasticité _ n'est pas nulle : H tangue vers U de
// asin(e D.U), puis tourne vers L de asin(e D.L), D la tropism direction
// (les deux produits pris sur le repère d'avant).
void courbe_cpfg(const ReglagesCpfg& r, EtatTortueCpfg& e);

// @R(hx,hy[,hz[,ux,uy,uz]]) : H (nul : (0,1,0)) ; U aussi si on le donne non
// nul et orthogonal à H, sinon L et U tournent le moins possible.
void oriente_cpfg(EtatTortueCpfg& e, const float* p, std::uint8_t n);

// @v : L horizontal, L = (0,1,0) × H normalisé, U = L × H ; rien si H est
// vertical.
void horizontale_cpfg(EtatTortueCpfg& e);
