// dessin : le chemin d'un symbole du dernier niveau, le même pour la course
// d'un seul fil et pour chaque morceau d'une course partagée : écho "%c ",
// commande de la tortue, texte de la tige, boîte englobante.
#pragma once

#include <cstdint>
#include <optional>

#include "base/flux.hpp"
#include "course/pose.hpp"
#include "course/preparation.hpp"
#include "definition/symboles.hpp"
#include "scene/glb.hpp"
#include "scene/maillage.hpp"
#include "scene/pov.hpp"
#include "tortue/boite.hpp"
#include "tortue/tortue.hpp"

// Ce que tient le chemin d'un symbole : la préparation, les sorties, la
// tortue, la boîte (Boite, celle de la course, ou BoiteTroncon, celle d'un
// morceau).
template <class B>
struct Dessin {
  const Preparation& prep;
  Flux& echo;
  Flux& scene;
  Tortue& t;
  Pile& pile;
  B& boite;
  MemoTiges memo{};
  std::uint64_t tiges = 0;              // tiges tracées
  std::uint64_t controle = UINT64_MAX;  // à ce compte, appel de controle_tiges
  Maillage* maillage = nullptr;         // les tiges en mesh2 (maillage N) ou en glTF
  Glb* glb = nullptr;                   // en glTF : les objets y vont aussi

  // Nature : variations et tropisme (dessine_nature) ; Aspect : textures et
  // objets des lettres.
  // Toujours développé dans la boucle de la moulinette : c'est le chemin de
  // chaque symbole, et un appel par symbole se voit.
  template <bool Nature, bool Aspect, class C>
  [[gnu::always_inline]] void symbole(char c, std::uint64_t lieu, C&& controle_tiges) {
    echo.deux(c, ' ');
    const std::optional<Tige> tige = Nature ? dessine_nature(prep.reglages, c, t, pile, lieu)
                                            : dessine_caract(prep.reglages, c, t, pile);
    if (maillage) {
      maille(c, tige);
    } else if (tige) {
      if constexpr (Aspect)
        trace_tige(scene, memo, prep.conf.qualite, prep.habillage, *tige);
      else
        trace_tige(scene, memo, prep.conf.qualite, *tige);
    }
    if (tige && ++tiges == controle) controle_tiges(*this);
    elargit(boite, t.position);
  }

  // Au maillage : la tige (un objet reste posé à part) et les crochets, qui
  // disent où une branche attend et où elle reprend.
  void maille(char c, const std::optional<Tige>& tige) {
    if (!tige) {
      maille_crochet(*maillage, ::symbole(c).crochet);
      return;
    }
    const std::uint8_t u = tige->matiere;
    if (!prep.habillage.objet[u].empty())
      pose_objet(scene, glb, prep.habillage.objet[u], prep.habillage, u, *tige);
    else
      maillage->tige(*tige, prep.habillage.matiere[u]);
  }
};

// Appelle f.template operator()<Nature, Aspect>() selon le genre de la
// course : chaque genre a son chemin compilé à part, sans test par symbole.
template <class F>
void selon_genre(const Preparation& p, F&& f) {
  const bool aspect = p.conf.aspect.utilise;
  if (p.reglages.nature)
    aspect ? f.template operator()<true, true>() : f.template operator()<true, false>();
  else
    aspect ? f.template operator()<false, true>() : f.template operator()<false, false>();
}
