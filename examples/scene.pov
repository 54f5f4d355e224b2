// Scène POV-Ray 3.7 pour les modèles de Brolix.
//
// Brolix écrit un fichier include qui déclare l'objet Arbre : une union de
// cylindres (et de sphères en qualité 2 ou 3), ramenée à une taille 1 et
// posée sur son origine, qui pousse vers +y avec la direction par défaut.
// Cette scène inclut ce fichier, habille Arbre d'une écorce et le cadre
// d'après sa boîte englobante : caméra, deux lumières, ciel et sol.
//
// Le fichier inclus est "arbre.inc", cherché dans le répertoire courant
// puis dans les chemins de bibliothèque (+L) ; une scène qui inclut
// celle-ci peut en nommer un autre avant :
//   #version 3.7;
//   #declare Fichier_arbre = "fougere.inc";
//   #include "scene.pov"
//
// Rendu : povray +Iscene.pov +Oarbre.png +W640 +H480 +A0.3 -D
// (scripts/rendu.sh fait tout cela à partir d'un fichier .l).

#version 3.7;
global_settings { assumed_gamma 1.0 }

#ifndef (Fichier_arbre)
  #declare Fichier_arbre = "arbre.inc";
#end
#include Fichier_arbre

// Écorce : un bois brun veiné dans le sens des tiges, un peu rugueux. Les
// tiges sont fines (rayon de l'ordre du centième), d'où la petite échelle.
#declare Ecorce = texture {
  pigment {
    granite
    color_map {
      [0.00 color rgb <0.16, 0.09, 0.04>]
      [0.45 color rgb <0.30, 0.18, 0.09>]
      [0.80 color rgb <0.42, 0.28, 0.15>]
      [1.00 color rgb <0.22, 0.13, 0.06>]
    }
    scale <0.01, 0.05, 0.01>
  }
  normal { granite 0.4 scale 0.004 }
  finish { ambient 0.0 diffuse 0.75 specular 0.05 roughness 0.08 }
}

#declare Modele = object { Arbre texture { Ecorce } }

// Cadrage : la caméra vise le centre de la boîte englobante, d'un peu
// au-dessus et de côté, juste assez loin pour que les huit coins de la
// boîte tiennent dans l'image.
#declare Mini = min_extent(Modele);
#declare Maxi = max_extent(Modele);
#declare Centre = (Mini + Maxi) / 2;
#declare Taille = max(vlength(Maxi - Mini), 0.001);
#declare Sol = min(0, Mini.y);
#declare Visee = vnormalize(<0.35, 0.15, -1>);
#declare Ouverture = 36;
#declare Format = image_width / image_height;
#declare Droite = vnormalize(vcross(y, -Visee));
#declare Haut = vcross(-Visee, Droite);
#declare Tan_h = tan(radians(Ouverture / 2));
#declare Tan_v = Tan_h / Format;
#declare Recul = 0;
#declare I = 0;
#while (I < 8)
  #declare Coin = <select(mod(I, 2) - 0.5, Mini.x, Maxi.x),
                   select(mod(div(I, 2), 2) - 0.5, Mini.y, Maxi.y),
                   select(div(I, 4) - 0.5, Mini.z, Maxi.z)> - Centre;
  #declare Avant = vdot(Coin, Visee);
  #declare Recul = max(Recul, Avant + abs(vdot(Coin, Droite)) / Tan_h,
                              Avant + abs(vdot(Coin, Haut)) / Tan_v);
  #declare I = I + 1;
#end
#declare Recul = max(Recul * 1.08, Taille * 0.1);

camera {
  perspective
  location Centre + Visee * Recul
  look_at Centre
  right x * Format
  angle Ouverture
}

// Deux lumières : un soleil qui porte les ombres et un éclairage d'appoint
// sans ombre, de l'autre côté, qui débouche les parties sombres.
light_source {
  Centre + <-3, 5, -4> * Taille
  color rgb <1.00, 0.96, 0.88> * 1.1
}
light_source {
  Centre + <4, 2, -3> * Taille
  color rgb <0.55, 0.62, 0.75> * 0.5
  shadowless
}

sky_sphere {
  pigment {
    gradient y
    color_map {
      [0.00 color rgb <0.80, 0.87, 0.97>]
      [0.08 color rgb <0.45, 0.63, 0.92>]
      [0.40 color rgb <0.18, 0.36, 0.78>]
    }
  }
}

// Sol : une prairie pommelée, à l'échelle du modèle.
plane {
  y, Sol
  texture {
    pigment {
      bozo
      color_map {
        [0.0 color rgb <0.18, 0.32, 0.08>]
        [0.5 color rgb <0.28, 0.42, 0.12>]
        [1.0 color rgb <0.38, 0.46, 0.18>]
      }
      scale Taille * 0.4
    }
    finish { ambient 0.0 diffuse 0.8 }
  }
}

object { Modele }
