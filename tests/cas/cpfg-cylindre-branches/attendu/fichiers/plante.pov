// Scene POV-Ray ecrite par Brolix : le modele cadre comme cpfg le montre.
#version 3.7;
global_settings { assumed_gamma 1.0 }

#include "plante.inc"

background { color rgb <0, 0, 0> }

#declare Vue_rapport = image_width / image_height;
#declare Vue_hauteur = max(2.966809059, 1.799805315 / Vue_rapport);

camera {
	orthographic
	location <-0.385672562, 1.285644877, 1.429034152>
	direction <0, 0.1483404529, -0.9889363529>
	right <1, 0, 0> * Vue_hauteur * Vue_rapport
	up <0, 0.9889363529, 0.1483404529> * Vue_hauteur
}

light_source { <-0.385672562, 0.3137300087, 7.908466608> color rgb <1, 1, 1> parallel point_at <-0.385672562, 1.5, 0> }

object { Arbre scale 3.000000 }
