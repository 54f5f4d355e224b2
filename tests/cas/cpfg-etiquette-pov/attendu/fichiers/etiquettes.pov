// Scene POV-Ray ecrite par Brolix : le modele cadre comme cpfg le montre.
#version 3.7;
global_settings { assumed_gamma 1.0 }

#include "etiquettes.inc"

background { color rgb <0, 0, 0> }

#declare Vue_rapport = image_width / image_height;
#declare Vue_hauteur = max(1.668455171, 0.3535533906 / Vue_rapport);

camera {
	orthographic
	location <-0.1767766953, 0.7222828792, 1.161054685>
	direction <0, 0.09950371902, -0.9950371902>
	right <1, 0, 0> * Vue_hauteur * Vue_rapport
	up <0, 0.9950371902, 0.09950371902> * Vue_hauteur
}

light_source { <-0.1767766953, 0.3978564752, 4.405318724> color rgb <1, 1, 1> parallel point_at <-0.1767766953, 0.8383883476, 0> }

object { Arbre scale 1.676777 }
