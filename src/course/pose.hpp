// pose : où va ce que trace la tortue, le même pour le dessin des deux
// notations (course/dessin, course/dessin_lsysteme) : en glTF dans le glTF,
// sinon dans la scène POV-Ray ; au maillage, ce que disent les crochets.
#pragma once

#include <string_view>
#include <vector>

#include "base/flux.hpp"
#include "base/vecteur.hpp"
#include "definition/symboles.hpp"
#include "scene/glb.hpp"
#include "scene/maillage.hpp"
#include "scene/pov.hpp"

// L'objet nom posé sur la tige t.
inline void pose_objet(Flux& scene, Glb* glb, std::string_view nom, std::string_view texture,
                       const Tige& t) {
  if (glb)
    glb->objet(nom, texture, t);
  else
    trace_objet(scene, nom, texture, t);
}

inline void pose_sphere(Flux& scene, Glb* glb, Pos centre, double rayon, std::string_view texture) {
  if (glb)
    glb->sphere(centre, rayon, texture);
  else
    trace_sphere(scene, centre, rayon, texture);
}

inline void pose_polygone(Flux& scene, Glb* glb, const std::vector<Pos>& sommets,
                          std::string_view texture) {
  if (glb)
    glb->polygone(sommets, texture);
  else
    trace_polygone(scene, sommets, texture);
}

// Au maillage, un "[" dit où une branche attend, un "]" où elle reprend.
inline void maille_crochet(Maillage& m, Crochet k) {
  if (k == Crochet::ouvre)
    m.ouvre();
  else if (k == Crochet::ferme)
    m.ferme();
}
