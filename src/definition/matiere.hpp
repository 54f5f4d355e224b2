// matiere : ce dont une primitive est faite, lu par les deux sorties (le
// texte POV-Ray et le glTF), et la table des matières d'une course.
//
// Une tige porte le rang de sa matière dans la table de la course (Tige,
// tortue/tortue.hpp) : le rang d'une lettre dans l'autre notation, l'indice
// de couleur dans celle des livres. Le rang 0 de la table des lettres est
// la matière vide : la scène donne la sienne.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "definition/config.hpp"

// Une couleur en lumière linéaire, chaque composante de 0 à 1.
struct Couleur {
  float r = 0, g = 0, b = 0;
  bool operator==(const Couleur&) const = default;
};

struct TextureCpfg;  // definition/texture_cpfg

struct Matiere {
  // L'identifiant POV-Ray de la texture, dans la casse écrite ; vide :
  // aucune, la scène (ou la sortie) donne la sienne.
  std::string texture;
  // La couleur diffuse ; absente : celle que la texture connue donne
  // (couleur_connue), un gris neutre sinon.
  std::optional<Couleur> couleur;
  Couleur ambiant{};
  Couleur speculaire{};
  Couleur emission{};      // la lumière émise (les matières des modèles cpfg)
  float transparence = 0;  // 0 : opaque, 1 : invisible
  // L'image posée sur la primitive (une texture d'un modèle cpfg,
  // matiere_texturee) ; nulle : aucune.
  std::shared_ptr<const TextureCpfg> image{};
  bool vide() const { return texture.empty() && !couleur; }
  bool operator==(const Matiere&) const = default;
};

// La couleur des textures de examples/scene.pov, que la scène écrit en
// lumière linéaire (assumed_gamma 1.0) comme glTF les veut ; absente pour
// une autre.
std::optional<Couleur> couleur_connue(std::string_view texture);

// La matière de cette texture, sa couleur connue s'il y en a une.
Matiere matiere_texture(std::string_view texture);

// Le rang de la matière de chaque octet dans la table des lettres : une
// lettre qui a une texture ou un objet a le rang de son indice + 1 (A : 1,
// Z : 26), tout autre octet le rang 0.
std::array<std::uint8_t, 256> rangs_lettres(const Aspect& a);
