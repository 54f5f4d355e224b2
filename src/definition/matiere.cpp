/*
 * Links texture names to known diffuse colours and letters to material ranks. matiere_texture
 * builds on couleur_connue, whose exact, case-sensitive search leaves the colour absent for an
 * unknown name.
 */
#include "definition/matiere.hpp"

namespace {

struct CouleurNommee {
  const char* nom;
  Couleur c;
};
constexpr CouleurNommee COULEURS[] = {
    {"Ecorce", {0.30f, 0.18f, 0.09f}},          {"Jeune_bois", {0.20f, 0.17f, 0.07f}},
    {"Texture_feuille", {0.07f, 0.26f, 0.03f}}, {"Texture_feuille_claire", {0.20f, 0.40f, 0.05f}},
    {"Texture_fleur", {0.95f, 0.58f, 0.68f}},   {"Texture_coeur", {0.95f, 0.65f, 0.05f}},
    {"Texture_fruit", {0.55f, 0.03f, 0.02f}},
};

}  // namespace

std::optional<Couleur> couleur_connue(std::string_view texture) {
  for (const CouleurNommee& c : COULEURS)
    if (texture == c.nom) return c.c;
  return std::nullopt;
}

Matiere matiere_texture(std::string_view texture) {
  Matiere m;
  m.texture = texture;
  m.couleur = couleur_connue(texture);
  return m;
}

std::array<std::uint8_t, 256> rangs_lettres(const Aspect& a) {
  std::array<std::uint8_t, 256> r{};
  // Ranks are not packed: if A and C have a texture and B has nothing, they get 1, 3 and 0.
  for (int i = 0; i < 26; ++i)
    if (!a.texture[i].empty() || !a.objet[i].empty())
      r[static_cast<unsigned char>('A' + i)] = static_cast<std::uint8_t>(i + 1);
  return r;
}
