// Scene POV-Ray ecrite par Brolix : le modele cadre comme cpfg le montre.
#version 3.7;
global_settings { assumed_gamma 1.0 }

#include "plante.inc"

background { color rgb <0, 0, 0> }

#declare Vue_rapport = image_width / image_height;
#declare Vue_hauteur = max(1.99007438, 0 / Vue_rapport);

camera {
	orthographic
	location <0, 0.8806943008, 1.193056992>
	direction <0, 0.09950371902, -0.9950371902>
	right <1, 0, 0> * Vue_hauteur * Vue_rapport
	up <0, 0.9950371902, 0.09950371902> * Vue_hauteur
}

light_source { <0, 0.5024814049, 4.975185951> color rgb <1, 1, 1> parallel point_at <0, 1, 0> }

object { Arbre scale 2.000000 }
