// Scène POV-Ray 3.7 pour les modèles de Brolix.
//
// Brolix écrit un fichier include qui déclare l'objet Arbre : une union de
// cylindres (et de sphères en qualité 2 ou 3), ramenée à une taille 1 et
// posée sur son origine, qui pousse vers +y avec la direction par défaut.
// Cette scène inclut ce fichier, habille Arbre d'une écorce et le cadre
// d'après sa boîte englobante : caméra, deux lumières, ciel et sol.
//
// Lumière : les feuilles sont éclairées des deux côtés (double_illuminate
// sur tout le modèle, plus bas) et les textures de la scène prennent la
// lumière du ciel (Ciel_ambiant) là où aucune lampe n'arrive : une feuille
// tournée contre le soleil, ou dans l'ombre d'une autre, reste verte au
// lieu d'être noire.
//
// Le fichier inclus est "arbre.inc", cherché dans le répertoire courant
// puis dans les chemins de bibliothèque (+L) ; une scène qui inclut
// celle-ci peut en nommer un autre avant :
//   #version 3.7;
//   #declare Fichier_arbre = "fougere.inc";
//   #include "scene.pov"
//
// Feuilles, fleurs et matières. Les directives texture et objet d'un
// fichier de définition (texture F:Jeune_bois, objet L:Feuille) nomment des
// identifiants que cette scène déclare avant d'inclure le modèle :
//   Ecorce                  l'écorce brune qui habille tout ce qui n'a pas
//                           sa propre texture
//   Jeune_bois              rameaux de l'année, brun verdâtre
//   Texture_feuille         vert franc des feuilles
//   Texture_feuille_claire  vert tendre, pour mêler deux teintes
//   Texture_fleur           pétales rose pâle
//   Texture_coeur           cœur et étamines jaunes
//   Texture_fruit           peau rouge et brillante
//   Feuille                 une feuille ovale sur son pétiole (Texture_feuille)
//   Fleur                   une fleur à cinq pétales sur son pédoncule
//   Fruit                   une pomme au bout de sa queue
// Chacun n'est déclaré que s'il ne l'est pas déjà : une scène qui inclut
// celle-ci peut apporter les siens, déclarés avant l'include :
//   #version 3.7;
//   #declare Texture_fruit = texture { pigment { color rgb <0.9, 0.6, 0.05> } }
//   #declare Feuille = mesh {
//     triangle { <0, 0, 0>, <0.3, 0.6, 0>, <0, 1, 0> }
//     triangle { <0, 0, 0>, <0, 1, 0>, <-0.3, 0.6, 0> }
//     texture { pigment { color rgb <0.10, 0.30, 0.05> } }
//   }
//   #include "scene.pov"
// (Texture_feuille et les autres ne sont pas encore déclarées à ce point :
// un objet apporté ainsi porte sa propre texture.)
//
// Rendu : povray +Iscene.pov +Oarbre.png +W640 +H480 +A0.3 -D
// (scripts/rendu.sh fait tout cela à partir d'un fichier .l).

#version 3.7;
//   #declare Fichier_arbre = "fougere.inc";
//   #include "scene.pov"
//
// Rendu : povray +Iscene.pov +Oarbre.png +W640 +H480 +A0.3 -D
// (scripts/rendu.sh fait tout cela à partir d'un fichier .l).

#version 3.7;
global_settings { assumed_gamma 1.0 }

// La lumière du ciel : ce que reçoit, en plus des lampes, une surface de
// l'une des textures de cette scène (l'ambient de leur finish), de la
// teinte du ciel. Sans elle, ce qu'aucune lampe n'éclaire est noir. Elle ne
// coûte aucun rayon. Une scène qui inclut celle-ci peut la déclarer avant
// (rgb 0 : l'éclairage des seules lampes).
#ifndef (Ciel_ambiant)
  #declare Ciel_ambiant = rgb <0.55, 0.65, 0.85> * 0.12;
#end

// Écorce : un bois brun veiné dans le sens des tiges, un peu rugueux. Les
// tiges sont fines (rayon de l'ordre du centième), d'où la petite échelle.
// Elle habille le modèle fini : ses veines se mesurent à sa taille 1. Liée
// à une lettre, elle se mesurerait en pas de la tortue (plus bas).
#ifndef (Ecorce)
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
    finish { ambient Ciel_ambiant diffuse 0.75 specular 0.05 roughness 0.08 }
  }
#end

// Les textures que nomment les directives texture. Brolix pose une texture
// liée à une lettre (texture F:Jeune_bois) sur chaque primitive de la
// lettre, avant de ramener le modèle à la taille 1 : un motif s'y
// mesurerait en pas de la tortue, non dans le modèle fini, et changerait de
// grain d'un modèle à l'autre. Celles-ci sont donc unies, sans motif : elles
// ont la même allure à toute échelle.

// Jeune bois : les rameaux de l'année, d'un brun verdâtre, lisses.
#ifndef (Jeune_bois)
  #declare Jeune_bois = texture {
    pigment { color rgb <0.20, 0.17, 0.07> }
    finish { ambient Ciel_ambiant diffuse 0.75 specular 0.10 roughness 0.05 }
  }
#end

// Feuillage : un vert franc, un peu luisant, et un vert tendre pour les
// jeunes feuilles (ou pour mêler deux teintes dans un même arbre).
#ifndef (Texture_feuille)
  #declare Texture_feuille = texture {
    pigment { color rgb <0.07, 0.26, 0.03> }
    finish { ambient Ciel_ambiant diffuse 0.75 specular 0.20 roughness 0.02 }
  }
#end
#ifndef (Texture_feuille_claire)
  #declare Texture_feuille_claire = texture {
    pigment { color rgb <0.20, 0.40, 0.05> }
    finish { ambient Ciel_ambiant diffuse 0.75 specular 0.20 roughness 0.02 }
  }
#end

// Fleur : des pétales rose pâle autour d'un cœur jaune.
#ifndef (Texture_fleur)
  #declare Texture_fleur = texture {
    pigment { color rgb <0.95, 0.58, 0.68> }
    finish { ambient Ciel_ambiant diffuse 0.80 specular 0.05 roughness 0.05 }
  }
#end
#ifndef (Texture_coeur)
  #declare Texture_coeur = texture {
    pigment { color rgb <0.95, 0.65, 0.05> }
    finish { ambient Ciel_ambiant diffuse 0.80 }
  }
#end

// Fruit : une peau rouge vif, lisse et brillante.
#ifndef (Texture_fruit)
  #declare Texture_fruit = texture {
    pigment { color rgb <0.55, 0.03, 0.02> }
    finish { ambient Ciel_ambiant diffuse 0.70 specular 0.60 roughness 0.01 }
  }
#end

// Les objets que nomment les directives objet. Chacun est fait sur la tige
// unité : debout sur l'origine, de longueur 1 vers +y, sa face vers +z.
// Brolix le pose à la place de la tige de la lettre (objet L:Feuille) : y
// le long du pas, z vers la normale de la tortue, le tout à l'échelle du
// pas. Les textures déclarées dans un objet suivent l'objet : elles se
// mesurent sur la tige unité. Chaque objet est construit par une macro,
// pour que ses variables de travail ne restent pas dans la scène.

// Feuille : un limbe ovale et pointu, plié en V le long de la nervure
// (les bords remontent vers +z), la pointe un peu retombée, au bout d'un
// court pétiole. Un seul maillage d'une seule texture : une texture liée à
// la lettre (texture L:Texture_feuille_claire) le recouvre en entier. Un
// triangle se voit des deux côtés.
#macro Fait_feuille()
  mesh {
    #local Petiole = 0.16;      // longueur du pétiole
    #local Largeur = 0.25;      // demi-largeur du limbe au plus large
    #local Pli = 0.30;          // remontée des bords, par unité de largeur
    #local Courbure = 0.10;     // recul de la pointe vers -z
    #local Tranches = 10;
    // Le pétiole : un prisme à trois faces, de rayon R.
    #local R = 0.012;
    #local K = 0;
    #while (K < 3)
      #local A1 = <R * cos(radians(120 * K + 90)), 0, R * sin(radians(120 * K + 90))>;
      #local A2 = <R * cos(radians(120 * K + 210)), 0, R * sin(radians(120 * K + 210))>;
      triangle { A1, A2, A2 + Petiole * y }
      triangle { A1, A2 + Petiole * y, A1 + Petiole * y }
      #local K = K + 1;
    #end
    // Le limbe : tranche par tranche, de la base à la pointe, trois points
    // par tranche (bord gauche, nervure, bord droit).
    #local I = 0;
    #while (I < Tranches)
      #local T0 = I / Tranches;
      #local T1 = (I + 1) / Tranches;
      #local H0 = Largeur * pow(sin(pi * pow(T0, 0.8)), 0.9);
      #local H1 = Largeur * pow(sin(pi * pow(T1, 0.8)), 0.9);
      #if (I = Tranches - 1) #local H1 = 0; #end
      #local M0 = <0, Petiole + (1 - Petiole) * T0, -Courbure * T0 * T0>;
      #local M1 = <0, Petiole + (1 - Petiole) * T1, -Courbure * T1 * T1>;
      #local G0 = M0 + <-H0, 0, Pli * H0>;
      #local G1 = M1 + <-H1, 0, Pli * H1>;
      #local D0 = M0 + <H0, 0, Pli * H0>;
      #local D1 = M1 + <H1, 0, Pli * H1>;
      // Aux deux bouts, les trois points n'en font qu'un : sans triangle plat.
      #if (H0 > 0)
        triangle { G0, M0, M1 }
        triangle { M0, D0, M1 }
      #end
      #if (H1 > 0)
        triangle { G0, M1, G1 }
        triangle { M1, D0, D1 }
      #end
      #local I = I + 1;
    #end
    texture { Texture_feuille }
    double_illuminate
  }
#end
#ifndef (Feuille)
  #declare Feuille = Fait_feuille();
#end

// Fleur : cinq pétales ouverts en coupe autour d'un cœur, au bout d'un
// pédoncule ; elle regarde le long du pas (+y). Les pétales prennent
// Texture_fleur, ou la texture liée à la lettre (texture R:Ma_texture) ; le
// cœur et le pédoncule gardent la leur.
#macro Fait_fleur()
  union {
    #local Base = 0.62;         // hauteur du cœur de la fleur
    cylinder { 0, Base * y, 0.025 texture { Jeune_bois } }
    // Un pétale : arrondi, plus large vers son bout, creusé en cuiller.
    #local Petale = mesh {
      #local Longueur = 0.36;
      #local Tranches = 8;
      #local I = 0;
      #while (I < Tranches)
        #local T0 = I / Tranches;
        #local T1 = (I + 1) / Tranches;
        #local H0 = 0.15 * pow(sin(pi * pow(T0, 1.6)), 0.5);
        #local H1 = 0.15 * pow(sin(pi * pow(T1, 1.6)), 0.5);
        #if (I = Tranches - 1) #local H1 = 0; #end
        #local M0 = <Longueur * T0, 0, 0>;
        #local M1 = <Longueur * T1, 0, 0>;
        #local G0 = M0 + <0, 0.35 * H0, -H0>;
        #local G1 = M1 + <0, 0.35 * H1, -H1>;
        #local D0 = M0 + <0, 0.35 * H0, H0>;
        #local D1 = M1 + <0, 0.35 * H1, H1>;
        #if (H0 > 0)
          triangle { G0, M0, M1 }
          triangle { M0, D0, M1 }
        #end
        #if (H1 > 0)
          triangle { G0, M1, G1 }
          triangle { M1, D0, D1 }
        #end
        #local I = I + 1;
      #end
      double_illuminate
    }
    #local K = 0;
    #while (K < 5)
      object { Petale translate 0.03 * x rotate z * 28 rotate y * (72 * K + 10) translate Base * y }
      #local K = K + 1;
    #end
    // Le cœur et ses étamines.
    sphere { 0, 1 scale <0.075, 0.04, 0.075> translate (Base + 0.015) * y texture { Texture_coeur } }
    #local K = 0;
    #while (K < 10)
      sphere { <0.085, Base + 0.05, 0>, 0.014 rotate y * 36 * K texture { Texture_coeur } }
      #local K = K + 1;
    #end
    texture { Texture_fleur }
  }
#end
#ifndef (Fleur)
  #declare Fleur = Fait_fleur();
#end

// Fruit : une pomme ronde au bout de sa queue, qui part de l'origine. Le
// fruit prend Texture_fruit, ou la texture liée à la lettre ; la queue et
// l'œil gardent la leur.
#macro Fait_fruit()
  union {
    cylinder { 0, 0.44 * y, 0.02 texture { Jeune_bois } }
    sphere { 0, 1 scale <0.30, 0.27, 0.30> translate 0.70 * y }
    sphere { 0.965 * y, 0.04 texture { Jeune_bois } }
    texture { Texture_fruit }
  }
#end
#ifndef (Fruit)
  #declare Fruit = Fait_fruit();
#end

#ifndef (Fichier_arbre)
  #declare Fichier_arbre = "arbre.inc";
#end
#include Fichier_arbre

// Les triangles et les polygones que Brolix écrit dans Arbre (les feuilles
// et les pétales de la notation des livres) n'ont pas d'intérieur : sans
// double_illuminate, la face tournée contre le soleil n'en reçoit rien.
// Posé sur l'objet, il atteint chaque enfant de l'union, et ceux des
// unions du bosquet et de la forêt, maillages compris. Les cylindres et
// les sphères, fermés, n'en changent presque pas : leur côté à l'ombre du
// soleil reste caché du soleil par l'objet lui-même.
#declare Modele = object { Arbre texture { Ecorce } double_illuminate }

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
