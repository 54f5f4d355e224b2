// Le glTF sur plusieurs fils (course/glb_fils, course/fil_glb) : les
// morceaux numérotés par le Glb et faits ailleurs donnent le même fichier
// qu'un seul fil, et un modèle trop grand est refusé à la même tige, même
// quand la borne du texte des positions passe la limite et que le vrai
// texte n'y est pas, même quand le dessin est passé à un autre fil.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "course/fil_glb.hpp"
#include "course/glb_fils.hpp"
#include "definition/matiere.hpp"
#include "scene/glb.hpp"
#include "scene/maillage.hpp"

namespace {

constexpr int TIGES = 3000;

// Une branche qui tourne, des crochets, deux matières : plusieurs morceaux.
template <class Fait>
void dessine(Maillage& m, Fait&& fait) {
  static const Matiere bois = matiere_texture("Jeune_bois"), ecorce = matiere_texture("Ecorce");
  Pos p{0, 0, 0};
  for (int k = 0; k < TIGES; ++k) {
    if (k % 7 == 3) m.ouvre();
    const double a = 0.37 * k;
    const Pos q{p.x + std::cos(a), p.y + 0.5, p.z + std::sin(a) / 3};
    m.tige({p, q, 0.1 + 0.01 * (k % 5), {0, 0, 1}, 0}, k % 3 ? bois : ecorce);
    if (k % 7 == 5) m.ferme();
    p = q;
    fait(k);
  }
}

// Les tiges acceptées avant le refus (TIGES + 1 si le fichier est écrit),
// et le fichier.
struct Course {
  int acceptees = TIGES;
  std::string fichier;
};

std::string fichier(Glb& g, Flux* const (&flux)[PARTIES_GLB]) {
  Flux out;
  g.ecris(out, {1, 1, 1}, {0, 0, 0}, {0, 0, 0},
          [&](PartieGlb p, const Glb::Recoit& r) { r(flux[p]->contenu()); });
  return out.contenu();
}

Course un_fil(std::uint64_t limite) {
  Flux bin, noeuds, primitives, accesseurs, vues;
  Flux* const flux[PARTIES_GLB] = {&bin, &noeuds, &primitives, &accesseurs, &vues};
  Glb g(flux, nullptr, limite);
  Maillage m(8, 0, g);
  Course c;
  try {
    dessine(m, [&](int k) { c.acceptees = k + 1; });
    m.finit(false);
    c.fichier = fichier(g, flux);
  } catch (const Echec&) {
    return c;
  }
  c.acceptees = TIGES + 1;
  return c;
}

// relaie : le dessin passe aussi par un fil à lui (course/fil_glb), et
// l'arrêt tombe sur le fil qui dessine.
Course fils(std::uint64_t limite, bool relaie = false) {
  Flux bin, noeuds, primitives, accesseurs, vues;
  Flux* const flux[PARTIES_GLB] = {&bin, &noeuds, &primitives, &accesseurs, &vues};
  GlbFils f(flux, 3, 8);
  Glb g(f.recueils(), nullptr, limite);
  f.glb(g);
  g.attente(&f);
  Maillage m(8, 0, f), entree(8, 0, f);
  FilGlb fil(m, g, 8);
  if (relaie) entree.relaie(&fil);
  Course c;
  try {
    dessine(relaie ? entree : m, [&](int k) { c.acceptees = k + 1; });
    fil.rejoint();
    m.finit(false);
    f.acheve();
    c.fichier = fichier(g, flux);
  } catch (const Echec&) {
    f.arrete();
    return c;
  }
  c.acceptees = TIGES + 1;
  return c;
}

}  // namespace

TEST(GlbFils, LeMemeFichierEtLeRefusALaMemeTige) {
  const Course entier = un_fil(0xFFFFFFFFu);
  ASSERT_EQ(entier.acceptees, TIGES + 1);
  EXPECT_EQ(fils(0xFFFFFFFFu).fichier, entier.fichier);
  // La plus petite limite qui laisse passer plus de n tiges sur un seul fil :
  // à un octet près, les comptes doivent être exacts.
  const auto plus_petite = [](int n, std::uint64_t haut) {
    std::uint64_t bas = 0;
    while (bas + 1 < haut) {
      const std::uint64_t milieu = (bas + haut) / 2;
      (un_fil(milieu).acceptees > n ? haut : bas) = milieu;
    }
    return haut;
  };
  const std::uint64_t tout = plus_petite(TIGES, entier.fichier.size());
  // En pleine course, au morceau qui part : la borne du texte des positions
  // passe la limite, le vrai texte non.
  const std::uint64_t milieu = plus_petite(un_fil(tout / 2).acceptees, tout);
  for (const std::uint64_t limite : {tout, tout - 1, milieu, milieu - 1, tout / 3 + 17}) {
    const Course un = un_fil(limite);
    for (const bool relaie : {false, true}) {
      const Course plusieurs = fils(limite, relaie);
      EXPECT_EQ(plusieurs.acceptees, un.acceptees) << limite << (relaie ? " relayé" : "");
      EXPECT_EQ(plusieurs.fichier, un.fichier) << limite;
    }
  }
}
