// etiquette_cpfg : l'étiquette @L d'un modèle cpfg au texte POV-Ray, un
// objet text de la police timrom.ttf (livrée avec POV-Ray) tourné face au
// spectateur de la vue. Le glTF n'a pas de texte : la course les compte et
// le dit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/flux.hpp"
#include "base/vecteur.hpp"
#include "definition/modele_cpfg.hpp"

// La droite et le haut de l'image de la vue, et la visée (du spectateur
// vers le modèle), unitaires : ceux de la caméra de la scène prête à rendre
// (scene/scene_pov), twist compris.
struct RepereVueCpfg {
  Dir droite, haut, visee;
};
RepereVueCpfg repere_vue_cpfg(const VueCpfg& vue);

// Le texte en chaîne POV-Ray, guillemets compris : \" et \\ échappés, les
// octets hors de l'ASCII imprimable en \uXXXX (l'octet lu en Latin-1).
std::string chaine_pov_cpfg(std::string_view texte);

// text { ttf "timrom.ttf" "..." 0.02, 0 scale h matrix <...> texture } :
// la ligne de base le long de la droite de l'image, à partir de position,
// les lettres de hauteur h vers le haut, l'épaisseur dans la visée. Rien
// pour un texte vide ou une hauteur qui s'écrit nulle ; arrêt si un nombre
// n'est pas fini ou trop long pour POV-Ray.
void trace_etiquette_cpfg(Flux& out, const RepereVueCpfg& repere, Pos position, double h,
                          std::string_view texte, std::string_view texture);

// Une étiquette tracée, en attente de la fin du modèle qui donne sa taille.
struct EtiquettePoseeCpfg {
  Pos position;
  std::string texte;
  std::uint8_t couleur;
};

// La hauteur des lettres : un trentième de la plus grande étendue de la
// boîte du modèle (cpfg écrit d'une police de taille fixe à l'écran, à peu
// près un trentième de sa fenêtre) ; 1 pour une boîte vide ou plate.
double hauteur_etiquette_cpfg(Pos bas, Pos haut);
