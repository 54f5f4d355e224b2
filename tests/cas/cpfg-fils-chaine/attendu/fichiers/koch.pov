// Scene POV-Ray ecrite par Brolix : le modele cadre comme cpfg le montre.
#version 3.7;
global_settings { assumed_gamma 1.0 }

#include "koch.inc"

background { color rgb <0, 0, 0> }

#declare Vue_rapport = image_width / image_height;
#declare Vue_hauteur = max(46.66666667, 71.11111111 / Vue_rapport);

camera {
	orthographic
	location <32, 0, 1>
	direction <0, 0, -1>
	right <1, 0, 0> * Vue_hauteur * Vue_rapport
	up <0, 1, 0> * Vue_hauteur
}

light_source { <32, 0, 154.1012737> color rgb <1, 1, 1> parallel shadowless point_at <32, 0, 0> }

object { Arbre scale 64.000000 }
