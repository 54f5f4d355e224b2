// glb_morceau : un morceau de tiges mis au glTF sur d'autres fils. Le Glb
// le numérote à son tour (vues, accesseurs, primitives, matières : tout ce
// qui dépend de ce qui le précède) sans en calculer les sommets ; un autre
// fil les calcule ensuite, et le texte de l'accesseur des positions, le
// seul qui dépend des valeurs (ses bornes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/maillage.hpp"

struct MorceauGlb {
  // Par Glb::place : la vue des positions, si son accesseur suit un autre,
  // la longueur comptée pour son texte (au moins la vraie), les textures
  // des faces (croissantes) et le nombre d'indices de chacune.
  std::uint32_t vue_position = 0;
  bool virgule = false;
  std::uint64_t borne = 0;
  std::vector<std::uint32_t> textures;
  std::vector<std::uint64_t> indices;
  // Par convertit_morceau_glb : positions et normales en simple précision,
  // les indices par texture, le texte de l'accesseur des positions.
  std::vector<float> p, q;
  std::vector<std::vector<std::uint32_t>> jeux;
  std::string position;
};

// Le texte d'un accesseur, comme le Glb l'écrit : ',' avant s'il en suit un
// autre ; vec3 : des flottants par trois, sinon des indices ; bornes : ses
// min et max.
void texte_accesseur(std::string& t, bool virgule, std::uint32_t vue, bool vec3,
                     std::uint64_t nombre, bool bornes, const float* min, const float* max);
// La place au plus des bornes d'un accesseur de positions dans son texte.
inline constexpr std::uint64_t BORNES_AU_PLUS = std::uint64_t{2} * (7 + 2 + 3 * 16 + 2);

// Les sommets développés d (developpe) mis au tampon, aux mêmes bits que
// Glb::morceau ; arrêt si une position n'est pas finie en simple précision.
void convertit_morceau_glb(const MorceauMaillage& d, MorceauGlb& m);
