// Scene POV-Ray ecrite par Brolix : le modele cadre comme cpfg le montre.
#version 3.7;
global_settings { assumed_gamma 1.0 }

#include "formes.inc"

background { color rgb <0, 0, 0> }

#declare Vue_rapport = image_width / image_height;
#declare Vue_hauteur = max(9.5, 8.660254038 / Vue_rapport);

camera {
	orthographic
	location <-3.464101615, 1.75, 1>
	direction <0, 0, -1>
	right <1, 0, 0> * Vue_hauteur * Vue_rapport
	up <0, 1, 0> * Vue_hauteur
}

light_source { <-3.464101615, 1.75, 26.70992026> color rgb <1, 1, 1> parallel point_at <-3.464101615, 1.75, 0> }

object { Arbre scale 9.500000 }
