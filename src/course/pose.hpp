// pose : où va ce que trace la tortue, le même pour le dessin des deux
// notations (course/dessin, course/dessin_lsysteme) : en glTF dans le glTF,
// sinon dans la scène POV-Ray ; au maillage, ce que disent les crochets.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/flux.hpp"
#include "base/vecteur.hpp"
#include "definition/symboles.hpp"
#include "scene/glb.hpp"
#include "scene/maillage.hpp"
#include "scene/pov.hpp"

// L'objet nom posé sur la tige t, fait de la matière de rang r : le glTF
// lit la matière, la scène son texte.
inline void pose_objet(Flux& scene, Glb* glb, std::string_view nom, const Habillage& h,
                       std::uint8_t r, const Tige& t) {
  if (glb)
    glb->objet(nom, h.matiere[r], t);
  else
    trace_objet(scene, nom, h.texture[r], t);
}

inline void pose_sphere(Flux& scene, Glb* glb, Pos centre, double rayon, const Habillage& h,
                        std::uint8_t r) {
  if (glb)
    glb->sphere(centre, rayon, h.matiere[r]);
  else
    trace_sphere(scene, centre, rayon, h.texture[r]);
}

inline void pose_polygone(Flux& scene, Glb* glb, const std::vector<Pos>& sommets,
                          const Habillage& h, std::uint8_t r) {
  if (glb)
    glb->polygone(sommets, h.matiere[r]);
  else
    trace_polygone(scene, sommets, h.texture[r]);
}

// Au maillage, un "[" dit où une branche attend, un "]" où elle reprend.
inline void maille_crochet(Maillage& m, Crochet k) {
  if (k == Crochet::ouvre)
    m.ouvre();
  else if (k == Crochet::ferme)
    m.ferme();
}
