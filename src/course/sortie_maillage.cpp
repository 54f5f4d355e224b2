/*
 * Collects a mesh run in four passages, then assembles the scene from them once the face count is
 * known.
 */
#include "course/sortie_maillage.hpp"

#include "scene/pov.hpp"

// maillage takes the fluxes of the first three passages, so they must stay declared before it.
SortieMaillage::SortieMaillage(const std::string& cible, std::uint32_t cotes,
                               std::uint32_t qualite)
    : sommets(cible),
      normales(cible),
      faces(cible),
      autres(cible),
      maillage(cotes, qualite, sommets.flux(), normales.flux(), faces.flux()) {}

void SortieMaillage::ecris(Flux& scene, const Boite& boite, Pos origine) {
  maillage.finit();
  bandeau_pov(scene);
  const bool mesh = maillage.faces() > 0, seul = mesh && autres.octets() == 0;
  // Une union d'un seul objet fait se plaindre POV-Ray : le mesh2 seul
  // porte alors lui-même la mise à l'échelle.
  scene.texte(seul ? "#declare Arbre=" : "#declare Arbre=union {\n");
  if (mesh) {
    Passage* listes[3] = {&sommets, &normales, &faces};
    ecris_mesh2(scene, maillage, [&](Flux& out, int i) {
      listes[i]->recopie_dans(out);
      out.car('\n');
    });
    // Alone, the mesh2 is left open here, so the scaling and translation below land inside it.
    if (!seul) scene.texte("}\n");
  }
  autres.recopie_dans(scene);
  resize(scene, boite.coin_max, boite.coin_min);
  translation(scene, origine);
  fin_pov(scene);
}
