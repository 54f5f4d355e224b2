// dessin : le chemin d'un symbole du dernier niveau, le même pour la course
// d'un seul fil et pour chaque morceau d'une course partagée : écho "%c ",
// commande de la tortue, texte de la tige, boîte englobante.
#pragma once

#include <cstdint>

#include "base/flux.hpp"
#include "scene/pov.hpp"
#include "tortue/boite.hpp"
#include "tortue/tortue.hpp"

// Ce que tient le chemin d'un symbole : réglages, sorties, tortue, boîte.
struct Dessin {
  const ReglagesTortue& r;
  const Habillage& habillage;
  std::uint32_t qualite;
  Flux& echo;
  Flux& scene;
  Tortue& t;
  Pile& pile;
  Boite& boite;
  MemoTiges memo{};
  std::uint64_t tiges = 0;              // tiges tracées
  std::uint64_t controle = UINT64_MAX;  // à ce compte, appel de controle_tiges
  bool boite_vide = false;              // la première position fera la boîte

  // Nature : variations et tropisme (dessine_nature) ; Aspect : textures et
  // objets des lettres ; Premier : la boîte commence vide (un morceau).
  template <bool Nature, bool Aspect, bool Premier, class C>
  void symbole(char c, std::uint64_t lieu, C&& controle_tiges) {
    echo.deux(c, ' ');
    const std::optional<Tige> tige =
        Nature ? dessine_nature(r, c, t, pile, lieu) : dessine_caract(r, c, t, pile);
    if (tige) {
      if constexpr (Aspect)
        trace_tige(scene, memo, qualite, habillage, *tige);
      else
        trace_tige(scene, memo, qualite, *tige);
      if (++tiges == controle) controle_tiges(*this);
    }
    if constexpr (Premier) {
      if (boite_vide) {
        boite = {t.position, t.position};
        boite_vide = false;
        return;
      }
    }
    elargit(boite, t.position);
  }
};

// Appelle f.template operator()<Nature, Aspect>() selon les deux genres de
// la course : chaque genre a son chemin compilé à part, sans test par symbole.
template <class F>
void selon_genre(bool nature, bool aspect, F&& f) {
  if (nature)
    aspect ? f.template operator()<true, true>() : f.template operator()<true, false>();
  else
    aspect ? f.template operator()<false, true>() : f.template operator()<false, false>();
}
