// scene : le texte du fichier include POV-Ray.
//
// Bandeau et ouverture de l'union, une ou plusieurs lignes par tige, mise à
// l'échelle, translation et fin. Le fichier lui-même (temporaire, mise en
// place) est l'affaire du module fichier ; la course qui les appelle, du
// module generation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <string_view>
#include <vector>

#include "base/flux.hpp"
#include "base/nombre.hpp"
#include "base/vecteur.hpp"
#include "definition/config.hpp"
#include "definition/lsysteme.hpp"
#include "definition/matiere.hpp"
#include "tortue/tortue.hpp"

// Lignes 1 à 8 : bandeau et ouverture de la déclaration d'Arbre.
void header_pov(Flux& out);

// Le texte déjà écrit d'un point : une tige part souvent du bout de la
// précédente ou du point où "]" ramène la tortue.
struct TextePoint {
  Pos p{};
  bool valide = false;
  std::size_t n = 0;
  char texte[3 * TAILLE_MAX_F + 8];
};

// Les textes que trace_tige reprend d'une tige à la suivante : deux points
// et le rayon. Un mémo par flux écrit ; il ne change rien au texte.
struct MemoTiges {
  TextePoint points[2];
  int dernier_bout = 0;
  double rayon = 0;
  std::size_t n_rayon = 0;  // 0 : rayon pas encore écrit
  char texte_rayon[TAILLE_MAX_F];
};

// Même point pour POV-Ray : deux textes "<x,y,z>" égaux, à ceci près que
// -0.000000 et 0.000000 sont le même nombre.
bool meme_point_ecrit(std::string_view a, std::string_view b);

// Une tige : sphères selon la qualité (3 : début et fin ; 2 : fin), puis le
// cylindre, omis si ses deux bouts s'écrivent pareil (POV-Ray le refuse).
// Arrêt si un nombre à écrire n'est pas fini ou trop long pour POV-Ray.
void trace_tige(Flux& out, MemoTiges& memo, std::uint32_t qualite, const Tige& tige);

// La table des matières de la course, prête à écrire, par rang (celui que
// porte une tige) : la matière, son texte " texture { Nom }" à glisser dans
// chaque primitive (vide : aucune), et l'objet qui remplace la tige d'une
// lettre.
struct Habillage {
  Matiere matiere[256];
  std::string texture[256];
  std::string objet[256];
};
// Les lettres : chacune au rang que lui donne rangs_lettres.
Habillage prepare_habillage(const Aspect& a);
// La notation des livres : le rang est l'indice de couleur ; la dernière
// texture déclarée pour un indice l'emporte.
Habillage prepare_habillage(const AspectLSysteme& a);

// " texture { Nom }", ou vide pour une matière sans texture.
std::string texte_texture(const Matiere& m);

// La tige habillée selon sa matière : ses primitives portent la texture de
// son rang ; un rang à objet pose l'objet sur la tige au lieu de la tige
// (object { Nom matrix <...> }, le modèle debout sur l'origine, de
// longueur 1 selon +y, sa face vers +z), ou rien si l'objet serait
// dégénéré. Arrêt comme trace_tige.
void trace_tige(Flux& out, MemoTiges& memo, std::uint32_t qualite, const Habillage& h,
                const Tige& tige);

// L'objet nom posé sur la tige, comme une lettre à objet (ci-dessus), sa
// texture glissée dedans (ou vide). Arrêt comme trace_tige.
void trace_objet(Flux& out, std::string_view nom, std::string_view texture, const Tige& t);

// Une sphère seule, de ce centre et de ce rayon, sa texture glissée dedans
// (" texture { Nom }", ou vide). Arrêt comme trace_tige.
void trace_sphere(Flux& out, Pos centre, double rayon, std::string_view texture);

// Un polygone fermé, ses sommets dans l'ordre : rien s'il a moins de trois
// sommets distincts tels qu'écrits ou s'ils sont alignés ; s'il est dans
// un plan des axes (une coordonnée écrite partout la même), un polygon de
// POV-Ray (le premier sommet répété à la fin) ; sinon un éventail de
// triangles depuis le premier sommet. La texture est glissée
// dans chaque primitive. Arrêt comme trace_tige.
void trace_polygone(Flux& out, const std::vector<Pos>& sommets, std::string_view texture);

// "\tscale 1/%f\n" avec la plus grande étendue, en simple précision ; arrêt
// si elle n'est pas finie.
void resize(Flux& out, Pos coin_max, Pos coin_min);

// "\ttranslate <x,y,z>\n" ; arrêt si l'origine n'est pas finie.
void translation(Flux& out, Pos origine);

// "}\n" et le commentaire final, sans fin de ligne.
void fin_pov(Flux& out);
