// Scene POV-Ray ecrite par Brolix : le modele cadre comme cpfg le montre.
#version 3.7;
global_settings { assumed_gamma 1.0 }

#include "plante.inc"

background { color rgb <0, 0, 0> }

#declare Vue_rapport = image_width / image_height;
#declare Vue_hauteur = max(62.00781216, 81.56738505 / Vue_rapport);

camera {
	orthographic
	location <5.631836353, 20.05584853, 58.80784318>
	direction <0, 0.09950371902, -0.9950371902>
	right <1, 0, 0> * Vue_hauteur * Vue_rapport
	up <0, 0.9950371902, 0.09950371902> * Vue_hauteur
}

light_source { <5.631836353, 25.56597918, 209.2277418> color rgb <1, 1, 1> parallel point_at <5.631836353, 25.56597918, 3.706536653> }

object { Arbre scale 73.410645 }
