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

// La course : fichier scène ouvert, dérivation dont chaque module est répété
// sur la console (suivi d'un blanc) puis exécuté par la tortue, mise à
// l'échelle, translation, fermeture. Arrêt sur toute erreur ; l'ancien
// fichier scène reste alors.
void appelle_moulinette_lsysteme(const LSysteme& l, const char* sortie, Flux& console,
                                 const Lancement& lancement = {});
