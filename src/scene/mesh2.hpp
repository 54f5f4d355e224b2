// mesh2 : le texte POV-Ray d'un morceau de maillage, fait hors de tout flux.
//
// Le texte d'un morceau ne dépend que de lui (ses indices y sont locaux) et
// des matières vues jusqu'à lui : un autre fil peut le faire, pendant que
// celui qui dessine continue. Le texte est une suite de tranches, écrites à
// la suite telles quelles (aucune copie de plus que l'écriture d'un seul
// fil).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "definition/matiere.hpp"
#include "scene/maillage.hpp"

// Le texte d'un morceau : un mesh2, ou deux s'il est seul dans l'union.
// Ses tranches pointent dans ses propres chaînes : il ne se déplace pas.
struct TexteMesh2 {
  TexteMesh2() = default;
  TexteMesh2(const TexteMesh2&) = delete;
  TexteMesh2& operator=(const TexteMesh2&) = delete;

  std::vector<std::string_view> tranches;
  std::uint64_t octets = 0;  // la somme des tranches
  std::uint32_t mesh2 = 0;   // mesh2 écrits (1 ou 2)
  // Les listes, une fois chacune, et les petits textes (comptes, textures).
  std::string sommets, normales, faces, uv;
  std::array<std::string, 4> comptes;
  std::vector<std::string> textures;
};

// Le texte de m dans t (le précédent oublié). unique : seul dans l'union
// (deux mesh2 qui partagent ses sommets). Arrêt si un nombre n'est pas fini
// ou trop long pour POV-Ray, comme verifie_mesh2.
void texte_mesh2(const MorceauMaillage& m, const std::vector<Matiere>& matieres, bool unique,
                 TexteMesh2& t);

// L'arrêt que texte_mesh2 donnerait sur m, sans rien faire d'autre : peu de
// calcul (une comparaison par coordonnée), pour le fil qui dessine.
void verifie_mesh2(const MorceauMaillage& m, const std::vector<Matiere>& matieres);
// De même pour un morceau à faire (ses anneaux, sur le cercle c) : un
// anneau n'est calculé que s'il peut atteindre le seuil.
void verifie_mesh2(const MorceauMaillage& m, const std::vector<Matiere>& matieres, const Cercle& c);
