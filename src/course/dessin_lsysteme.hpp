// dessin_lsysteme : le chemin d'un module du dernier niveau d'un L-système
// paramétrique, le même pour un seul fil et pour chaque morceau d'une
// course partagée : écho, tortue, texte de ce qu'elle trace, boîte.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/flux.hpp"
#include "course/pose.hpp"
#include "definition/lsysteme.hpp"
#include "derivation/parametrique.hpp"
#include "scene/glb.hpp"
#include "scene/maillage.hpp"
#include "scene/pov.hpp"
#include "tortue/boite.hpp"
#include "tortue/tortue_lsysteme.hpp"

// Ce que la course d'un L-système calcule une fois et que chaque fil lit.
struct PreparationLSysteme {
  const LSysteme& l;
  Regles regles;
  ReglagesLSysteme reglages;
  Habillage habillage;              // la texture de chaque indice de couleur
  std::vector<std::string> objets;  // l'objet de chaque nom de module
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

// B : Boite (un seul fil) ou BoiteTroncon (un morceau). L'écho donne le
// module tel que dérivé ; la tortue trace son image par l'homomorphisme.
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
  std::uint64_t tiges = 0;       // tiges, sphères, objets et polygones tracés
  Maillage* maillage = nullptr;  // les tiges en mesh2 (maillage N) ou en glTF
  Glb* glb = nullptr;            // en glTF : objets, sphères et polygones y vont aussi
  std::vector<std::vector<double>> images{};  // par profondeur de l'homomorphisme

  void module(const ModuleLivre& m) {
    ecris_module(echo, *memo_g, m);
    if (p.regles.homomorphisme.nombre[m.nom])
      image(m);
    else
      trace(m);
  }

  void trace(const ModuleLivre& m) {
    const Trace tr = dessine_module(p.reglages, m, t, pile);
    if (maillage)
      maille_crochet(*maillage, m.nom == '['   ? Crochet::ouvre
                                : m.nom == ']' ? Crochet::ferme
                                               : Crochet::aucun);
    if (tr.genre != Trace::rien) {
      const std::uint8_t r = tr.trait.matiere;
      switch (tr.genre) {
        case Trace::tige:
          if (maillage)
            maillage->tige(tr.trait, p.habillage.matiere[r]);
          else
            trace_tige(scene, memo, p.l.vue.qualite, p.habillage, tr.trait);
          break;
        case Trace::sphere:
          pose_sphere(scene, glb, tr.trait.debut, tr.trait.rayon, p.habillage, r);
          break;
        case Trace::objet: pose_objet(scene, glb, p.objets[m.nom], p.habillage, r, tr.trait); break;
        default:
          pose_polygone(scene, glb, pile.ferme.sommets, p.habillage,
                        static_cast<std::uint8_t>(pile.ferme.couleur));
      }
      ++tiges;
    }
    elargit(boite, t.position);
  }

  // L'image de m par l'homomorphisme : chacun de ses modules a la sienne,
  // jusqu'à maximum depth. Une pile sur le tas plutôt que la récursion :
  // une profondeur de plusieurs milliers ne doit pas crever la pile.
  void image(const ModuleLivre& m) {
    cadres.clear();
    ouvre(m, 0);
    while (!cadres.empty()) {
      Cadre& c = cadres.back();
      if (c.k == c.pr->successeur.size()) {
        cadres.pop_back();
        continue;
      }
      const ModuleEcrit& e = c.pr->successeur[c.k];
      const auto n = static_cast<std::uint32_t>(e.parametres.size());
      // Les valeurs de ce niveau restent dans images[c.d] : ouvre n'écrit
      // que dans le niveau suivant.
      const ModuleLivre fils{e.nom, n, images[c.d].data() + c.place,
                             p.regles.lieux ? lieu_enfant(c.lieu, c.k) : 0};
      const std::uint32_t d = c.d + 1;
      ++c.k;
      c.place += n;
      ouvre(fils, d);  // peut agrandir cadres : c n'est plus sûr après
    }
  }

  struct Cadre {
    const Production* pr;
    std::size_t k, place;  // le prochain module du successeur, ses valeurs
    std::uint32_t d;
    std::uint64_t lieu;
  };
  std::vector<Cadre> cadres{};

  // Trace m, ou empile son image à la profondeur d, toutes ses valeurs
  // calculées d'abord dans images[d].
  void ouvre(const ModuleLivre& m, std::uint32_t d) {
    const IndexProductions& h = p.regles.homomorphisme;
    if (d == p.l.profondeur_homomorphisme || h.nombre[m.nom] == 0) return trace(m);
    Contexte c{m.parametres, m.lieu, 0};
    const Production* pr =
        choisit(h, m.nom, m.nombre, c, [](const Production&, Contexte&) { return true; });
    if (!pr) return trace(m);
    if (const Budget* b = p.regles.budget) {
      // Une image dans l'image, sur des millions de profondeurs : dans le
      // budget, comme les niveaux de la dérivation.
      auto refus = [&](std::size_t octets) {
        memoire_insuffisante(
            "tracer ce mod\xE8le : l'homomorphisme \xE0 la profondeur " + std::to_string(d + 1),
            octets, b->permis);
      };
      demande_place(b, cadres, 1, refus);
      // Chaque profondeur tient ses valeurs à part, sur le tas.
      if (images.size() <= d) {
        std::size_t valeurs = 0;
        for (const ModuleEcrit& e : pr->successeur) valeurs += e.parametres.size();
        demande_place(b, images, d + 1 - images.size(), refus, 8 * valeurs + 16);
      }
    }
    if (images.size() <= d) images.resize(d + 1);
    std::vector<double>& v = images[d];
    v.clear();
    for (const ModuleEcrit& e : pr->successeur)
      for (const Expression& x : e.parametres) v.push_back(x.evalue(c));
    cadres.push_back({pr, 0, 0, d, m.lieu});
  }
};
