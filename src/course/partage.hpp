// parallele : la dérivation partagée entre plusieurs fils, chaque octet de la
// scène et de l'écho écrit dans l'ordre où un seul fil l'écrirait.
//
// Un groupe "[ ... ]" dont chaque symbole donne une chaîne équilibrée rend
// la tortue telle qu'elle était à son "[" : le reste du flux, après lui, peut
// donc se tracer à part, d'une copie de l'état. Le fil qui rencontre un tel
// groupe, assez grand (grain), continue dans le groupe et laisse la suite à
// un autre : un nouveau morceau, rangé juste après le sien dans l'ordre du
// flux. Le fil principal écrit les morceaux dans cet ordre, chacun dès qu'il
// est en tête ; les autres attendent en mémoire, en quantité bornée.
#pragma once

#include <cstdint>

#include "base/flux.hpp"
#include "definition/config.hpp"
#include "sortie/progres.hpp"
#include "scene/pov.hpp"
#include "tortue/boite.hpp"
#include "tortue/tortue.hpp"

// Ce que la course donne à la dérivation partagée, en lecture seule.
struct Partage {
  const Config& conf;
  const Productions& g;
  const ReglagesTortue& r;
  const Habillage& habillage;
  unsigned fils;        // fils qui tracent (le fil principal écrit)
  std::uint64_t grain;  // symboles au moins d'un groupe donné à un autre fil
};

// Dérive l'axiome de conf : l'écho va à console, les tiges à scene, dans
// l'ordre du flux ; la boîte (qui contient déjà l'origine) s'élargit de
// chaque position, dans cet ordre. progres (ou nullptr) montre l'avancement.
// La première erreur dans l'ordre du flux est relancée ici, l'écho arrêté
// exactement où l'aurait arrêté un seul fil.
void derive_partage(const Partage& p, Flux& console, Flux& scene, Progres* progres,
                    Boite& boite);
