// Scene POV-Ray ecrite par Brolix : le modele cadre comme cpfg le montre.
#version 3.7;
global_settings { assumed_gamma 1.0 }

#include "anneaux.inc"

background { color rgb <0, 0, 0> }

#declare Vue_rapport = image_width / image_height;
#declare Vue_hauteur = max(1.616935434, 0.4330127019 / Vue_rapport);

camera {
	orthographic
	location <-0.2165063509, 0.6969071721, 1.155928279>
	direction <0, 0.09950371902, -0.9950371902>
	right <1, 0, 0> * Vue_hauteur * Vue_rapport
	up <0, 0.9950371902, 0.09950371902> * Vue_hauteur
}

light_source { <-0.2165063509, 0.3783248742, 4.341751258> color rgb <1, 1, 1> parallel point_at <-0.2165063509, 0.8125, 0> }

object { Arbre scale 1.625000 }
