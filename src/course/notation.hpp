// notation : ce qu'une notation du fichier de définition donne à la course
// (course/generation), qui est écrite une fois pour toutes. Une notation est
// un type : la course en est un modèle, compilé pour chacune, sans appel
// virtuel sur le chemin d'un symbole. Une notation de plus est un type de
// plus (comme course/graine et course/lsysteme), pas une course de plus.
#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>

#include "base/budget.hpp"
#include "base/flux.hpp"
#include "definition/config.hpp"
#include "derivation/compte.hpp"
#include "scene/glb.hpp"
#include "scene/maillage.hpp"
#include "sortie/progres.hpp"
#include "tortue/boite.hpp"

// Où va le tracé d'un seul fil : l'écho, la scène, la boîte de la course, et
// en maillage (mesh2 ou glTF) le maillage et le glTF (nuls sinon).
struct Sorties {
  Flux& echo;
  Flux& scene;
  Boite& boite;
  Maillage* maillage = nullptr;
  Glb* glb = nullptr;
};

// L'avancement d'une course d'un seul fil : passé controle tiges, leur
// compte et les octets de la scène vont à la ligne d'avancement (rien sans
// elle : controle ne s'atteint pas).
struct Avancement {
  Progres* progres;
  const Flux& scene;
  std::uint64_t controle = progres ? Progres::PAS : UINT64_MAX;
  // Non nul : les octets de la scène, écrits par d'autres fils (le maillage
  // sur plusieurs fils), au lieu de ceux du flux.
  const std::atomic<std::uint64_t>* ecrits = nullptr;
  void montre(std::uint64_t tiges) {
    progres->montre(tiges, ecrits ? ecrits->load(std::memory_order_relaxed) : scene.octets());
    controle += Progres::PAS;
  }
  void passe(std::uint64_t tiges) {
    if (tiges >= controle) montre(tiges);
  }
};

// Une notation, dans l'ordre où la course s'en sert :
//  - avant_fichier () : ce qui se prépare avant d'ouvrir le fichier scène
//    (un refus laisse alors l'ancien intact, sans écho) ;
//  - lance () : ce qui se prépare après « on lance la moulinette » ;
//  - vue () : les réglages du tracé (maillage, qualite, origine) ;
//  - budget () : la mémoire que la course peut prendre ;
//  - depart () : la position de la tortue au départ, premier coin de la boîte ;
//  - progres (terminal) : la ligne de taille et d'avancement ;
//  - partageable () : la course peut-elle se partager entre fils ;
//  - symboles_partages (grain) : la taille du modèle s'il vaut le partage
//    (au moins grain symboles), rien sinon ;
//  - trace_seul (sorties, avancement) : dérive et trace tout le modèle sur
//    ce fil ;
//  - preparation () : ce que lit chaque fil d'une course partagée, que
//    moulinette_partagee (course/partage) reçoit avec le travail de la
//    notation (course/travail_exact, course/travail_lsysteme).
template <class N>
concept Notation = requires(N& n, const N& c, Flux& f, const Sorties& s, Avancement& a) {
  n.avant_fichier();
  n.lance();
  // La vue : le maillage, la qualité et l'origine que lit la course (un
  // Config pour l'une, une Vue pour l'autre).
  c.vue().maillage;
  c.vue().qualite;
  c.vue().origine;
  { c.budget() } -> std::convertible_to<const Budget*>;
  { c.depart() } -> std::convertible_to<Pos>;
  { c.progres(f) } -> std::convertible_to<std::unique_ptr<Progres>>;
  { c.partageable() } -> std::convertible_to<bool>;
  { c.symboles_partages(std::uint64_t{}) } -> std::convertible_to<std::optional<Nombre128>>;
  c.trace_seul(s, a);
  c.preparation();
};
