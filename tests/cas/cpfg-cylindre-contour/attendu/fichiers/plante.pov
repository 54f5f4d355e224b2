// Scene POV-Ray ecrite par Brolix : le modele cadre comme cpfg le montre.
#version 3.7;
global_settings { assumed_gamma 1.0 }

#include "plante.inc"

background { color rgb <0, 0, 0> }

#declare Vue_rapport = image_width / image_height;
#declare Vue_hauteur = max(0.9987523389, 0 / Vue_rapport);

camera {
	orthographic
	location <0, 0.4475686175, 1.048627651>
	direction <0, 0.04993761694, -0.9987523389>
	right <1, 0, 0> * Vue_hauteur * Vue_rapport
	up <0, 0.9987523389, 0.04993761694> * Vue_hauteur
}

light_source { <0, 0.3501871492, 2.996257017> color rgb <1, 1, 1> parallel point_at <0, 0.5, 0> }

object { Arbre }
