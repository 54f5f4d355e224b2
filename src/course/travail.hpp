// travail : ce que le travail de toute notation pour la course partagée
// (course/partage) a en commun : sa préparation, le grain, sa table
// d'indépendance, et la suite qu'il rend quand un groupe se coupe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "course/morceaux.hpp"

// P : la préparation de la notation ; I : sa table d'indépendance ; E : sa
// reprise (un Reprise qui tient tortue et pile).
template <class P, class I, class E>
class TravailNotation {
 public:
  using Etat = E;

 protected:
  TravailNotation(const P& p, std::uint64_t grain, I independance)
      : p_(p), grain_(grain), independance_(std::move(independance)) {}

  // Devant un groupe de cette longueur (0 : pas coupable), propose la coupe :
  // coupe (octets, fabrique) peut prendre la suite, que fabrique () rend
  // avec cadres (suite) pour ses cadres et une copie de la tortue et de la
  // pile de e.
  template <class Coupe, class Cadres>
  static bool propose(Coupe& coupe, const E& e, std::uint32_t longueur, std::size_t octets,
                      Cadres&& cadres) {
    if (longueur == 0) return false;
    return coupe(octets, [&] {
      auto suite = std::make_unique<E>();
      cadres(*suite);
      suite->tortue = e.tortue;
      suite->pile = e.pile;
      return suite;
    });
  }

  const P& p_;
  const std::uint64_t grain_;
  const I independance_;
};
