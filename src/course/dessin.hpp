// dessin : le chemin d'un symbole du dernier niveau, le même pour la course
// d'un seul fil et pour chaque morceau d'une course partagée : écho "%c ",
// commande de la tortue, texte de la tige, boîte englobante.
#pragma once

#include <cstdint>
#include <optional>

#include "base/flux.hpp"
#include "course/preparation.hpp"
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

  // Nature : variations et tropisme (dessine_nature) ; Aspect : textures et
  // objets des lettres.
  template <bool Nature, bool Aspect, class C>
  void symbole(char c, std::uint64_t lieu, C&& controle_tiges) {
    echo.deux(c, ' ');
    const std::optional<Tige> tige = Nature ? dessine_nature(prep.reglages, c, t, pile, lieu)
                                            : dessine_caract(prep.reglages, c, t, pile);
    if (tige) {
      if constexpr (Aspect)
        trace_tige(scene, memo, prep.conf.qualite, prep.habillage, *tige);
      else
        trace_tige(scene, memo, prep.conf.qualite, *tige);
      if (++tiges == controle) controle_tiges(*this);
    }
    elargit(boite, t.position);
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
