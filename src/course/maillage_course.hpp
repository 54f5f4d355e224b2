// maillage_course : les deux courses en maillage, communes aux deux
// notations. En mesh2 de POV-Ray dans le flux de la scène ; ou le modèle
// entier en glTF binaire, son tampon dans un fichier de passage.
#pragma once

#include <cstdint>

#include "base/flux.hpp"
#include "base/vecteur.hpp"
#include "scene/glb.hpp"
#include "scene/maillage.hpp"
#include "scene/tiges_glb.hpp"
#include "sortie/passage.hpp"
#include "tortue/boite.hpp"

// dessine(m) trace tout le modèle sur le maillage m ; le dernier morceau
// sait s'il est seul dans l'union (rien d'autre n'a été écrit).
template <class Dessine>
void trace_en_mesh2(Flux& scene, std::uint32_t cotes, std::uint32_t qualite, Dessine&& dessine) {
  const std::uint64_t debut = scene.octets();
  Mesh2Pov pov(scene);
  Maillage m(cotes, qualite, pov);
  dessine(m);
  m.finit(scene.octets() - debut == pov.octets());
}

// dessine(m, g) trace tout le modèle (tiges au maillage m, le reste à g) ;
// fin() vient après le dessin, avant l'écriture du fichier : le JSON et le
// tampon, recopiés depuis leurs passages (à côté de sortie). compact : les
// tiges en tubes unitaires posés (scene/tiges_glb), non en maillage.
template <class Dessine, class Fin>
void trace_en_glb(const char* sortie, Flux& scene, std::uint32_t cotes, std::uint32_t qualite,
                  const Boite& boite, Pos origine, const Budget* budget, Dessine&& dessine,
                  Fin&& fin, bool compact = false) {
  Passage bin(sortie), noeuds(sortie), primitives(sortie), accesseurs(sortie), vues(sortie);
  Passage* const passages[PARTIES_GLB] = {&bin, &noeuds, &primitives, &accesseurs, &vues};
  Flux* const flux[PARTIES_GLB] = {&bin.flux(), &noeuds.flux(), &primitives.flux(),
                                   &accesseurs.flux(), &vues.flux()};
  Glb g(flux, budget);
  TigesGlb tiges(g, cotes, compact);
  Maillage m(cotes, qualite, g, compact ? &tiges : nullptr);
  dessine(m, g);
  m.finit(false);
  tiges.vide();
  fin();
  g.ecris(scene, boite.coin_max, boite.coin_min, origine,
          [&](PartieGlb p, const Glb::Recoit& recoit) { passages[p]->parcours(recoit); });
}
