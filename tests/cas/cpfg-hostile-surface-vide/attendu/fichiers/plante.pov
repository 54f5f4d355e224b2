// Scene POV-Ray ecrite par Brolix : le modele cadre comme cpfg le montre.
#version 3.7;
global_settings { assumed_gamma 1.0 }

#include "plante.inc"

background { color rgb <0, 0, 0> }

#declare Vue_rapport = image_width / image_height;
#declare Vue_hauteur = max(2.985111571, 0 / Vue_rapport);

camera {
	orthographic
	location <0, 1.370793311, 1.292066893>
	direction <0, 0.09950371902, -0.9950371902>
	right <1, 0, 0> * Vue_hauteur * Vue_rapport
	up <0, 0.9950371902, 0.09950371902> * Vue_hauteur
}

light_source { <0, 0.8034739669, 6.965260331> color rgb <1, 1, 1> parallel point_at <0, 1.5, 0> }

object { Arbre scale 3.000000 }
