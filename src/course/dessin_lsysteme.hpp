// dessin_lsysteme : le chemin d'un module du dernier niveau d'un L-système
// paramétrique, le même pour un seul fil et pour chaque morceau d'une
// course partagée : écho, tortue, texte de ce qu'elle trace, boîte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/flux.hpp"
#include "definition/lsysteme.hpp"
#include "derivation/parametrique.hpp"
#include "scene/pov.hpp"
#include "tortue/boite.hpp"
#include "tortue/tortue_lsysteme.hpp"

// Ce que la course d'un L-système calcule une fois et que chaque fil lit.
struct PreparationLSysteme {
  const LSysteme& l;
  Regles regles;
  ReglagesLSysteme reglages;
  Habillage habillage;               // la texture de chaque indice de couleur
  std::vector<std::string> objets;   // l'objet de chaque nom de module
  std::uint64_t racine;
};
PreparationLSysteme prepare(const LSysteme& l);

// Les textes "%g" déjà écrits : un modèle répète souvent les mêmes
// paramètres (angles, rapports), que to_chars referait à chaque fois.
struct MemoG {
  static constexpr std::size_t TAILLE = 1024;
  struct Case {
    std::uint64_t bits;
    std::uint8_t n = 0;  // 0 : vide
    char texte[31];
  };
  Case cases[TAILLE];
};

// L'écho d'un module du dernier niveau : son nom, puis ses paramètres entre
// parenthèses au format "%g" de C, séparés par des virgules, puis un blanc.
void ecris_module(Flux& out, MemoG& memo, const ModuleLivre& m);

// B : Boite (un seul fil) ou BoiteTroncon (un morceau).
template <class B>
struct DessinLSysteme {
  const PreparationLSysteme& p;
  Flux& echo;
  Flux& scene;
  Tortue3& t;
  Pile3& pile;
  B& boite;
  MemoTiges memo{};
  std::unique_ptr<MemoG> memo_g = std::make_unique<MemoG>();
  std::uint64_t tiges = 0;  // tiges, sphères et objets tracés

  void module(const ModuleLivre& m) {
    ecris_module(echo, *memo_g, m);
    const Trace tr = dessine_module(p.reglages, m, t, pile);
    if (tr.genre != Trace::rien) {
      const std::string& texture =
          p.habillage.texture[static_cast<unsigned char>(tr.trait.symbole)];
      if (tr.genre == Trace::tige)
        trace_tige(scene, memo, p.l.vue.qualite, p.habillage, tr.trait);
      else if (tr.genre == Trace::sphere)
        trace_sphere(scene, tr.trait.debut, tr.trait.rayon, texture);
      else
        trace_objet(scene, p.objets[m.nom], texture, tr.trait);
      ++tiges;
    }
    elargit(boite, t.position);
  }
};
