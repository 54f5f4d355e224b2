// arguments_vue_cpfg : les arguments d'une commande de la vue cpfg (.v), lus
// comme cpfg les lit (sscanf : les blancs sautés devant un nombre, la suite
// de la ligne après le dernier argument ignorée), et les commandes à
// plusieurs parties : light:, tropism: et torque:, surface:, box:, et celles
// qui nomment des fichiers.
//
// Chaque lecteur rend nul s'il a tout lu, sinon ce qui était attendu (un
// texte de Brolix) ; le curseur est alors sur l'argument fautif, la colonne
// de l'avertissement. Une commande refusée ne change rien à la vue : tout est
// lu avant d'être rangé.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "definition/modele_cpfg.hpp"

// Une ligne de la vue et la place de la lecture (à partir de 0).
struct CurseurVue {
  std::string ligne;  // terminée par un nul : strtod et strtol la lisent en place
  std::size_t pos = 0;
  std::size_t debut =
      0;  // le début du dernier nombre ou mot lu : la place d'une valeur hors bornes
};

// Saute les octets de separateurs.
void saute(CurseurVue& c, std::string_view separateurs = " \t");
// Vrai s'il ne reste que des blancs.
bool au_bout(CurseurVue& c);

// Un nombre fini (strtod), un entier de 32 bits (strtol, la suite ignorée :
// « 8.5 » donne 8), un mot (jusqu'au prochain blanc, vide au bout de la
// ligne).
bool lis_nombre(CurseurVue& c, double& v);
bool lis_entier(CurseurVue& c, std::int32_t& v);
std::string_view lis_mot(CurseurVue& c);
// n nombres séparés par des virgules, des blancs permis autour (« 0,0,30 »).
bool lis_virgules(CurseurVue& c, double* v, int n);

// Les attendus communs.
inline constexpr const char* ATTENDU_NOMBRE = "un nombre est attendu";
inline constexpr const char* ATTENDU_ENTIER = "un entier est attendu";
inline constexpr const char* ATTENDU_TRIPLET =
    "trois nombres s\xE9"
    "par\xE9"
    "s par des virgules sont attendus (0,0,1)";

// light: O: x y z | V: x y z, A:, D:, S: r g b, P: dx dy dz e c, T: c l q,
// dans n'importe quel ordre, les deux-points facultatifs ; la première
// lumière donne aussi light direction.
const char* lis_lumiere(CurseurVue& c, VueCpfg& vue);
// tropism: (ou torque:, couple) T: x y z [A: a] [I: i] [E: e] [S: s].
const char* lis_tropisme(CurseurVue& c, VueCpfg& vue, bool couple);
// surface: c fichier.s taille [s t] [texture].
const char* lis_surface(CurseurVue& c, VueCpfg& vue);
// line: et tsurface:, de la même syntaxe.
const char* lis_ligne_surface(CurseurVue& c, VueCpfg& vue);
const char* lis_tsurface(CurseurVue& c, VueCpfg& vue);
// box: x: a,b y: c,d z: e,f.
const char* lis_boite(CurseurVue& c, VueCpfg& vue);

// Les fichiers : function: et curve: fichier [n] (n : 0 et 100 sans lui),
// function set: fichier (qui remplace les fonctions lues avant), contour:
// id fichier, texture: (la ligne gardée), background scene: (des noms
// séparés par des blancs, des virgules ou des points-virgules).
const char* lis_fonction(CurseurVue& c, VueCpfg& vue);
const char* lis_jeu_de_fonctions(CurseurVue& c, VueCpfg& vue);
const char* lis_courbe(CurseurVue& c, VueCpfg& vue);
const char* lis_contour(CurseurVue& c, VueCpfg& vue);
const char* lis_texture(CurseurVue& c, VueCpfg& vue);
const char* lis_scenes_de_fond(CurseurVue& c, VueCpfg& vue);
