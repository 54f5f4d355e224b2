// lsysteme : la course d'un L-système paramétrique, qui relie sa
// dérivation, sa tortue, la boîte englobante et le fichier scène, avec le
// même fichier include que la notation d'aujourd'hui (Arbre, échelle 1,
// translation vers origine).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/flux.hpp"
#include "course/generation.hpp"
#include "definition/lsysteme.hpp"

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

// La course : fichier scène ouvert, dérivation dont chaque module est répété
// sur la console (suivi d'un blanc) puis exécuté par la tortue, mise à
// l'échelle, translation, fermeture. Arrêt sur toute erreur ; l'ancien
// fichier scène reste alors.
void appelle_moulinette_lsysteme(const LSysteme& l, const char* sortie, Flux& console,
                                 const Lancement& lancement = {});
