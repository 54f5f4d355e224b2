// travail_lsysteme : ce que la course partagée fait d'un morceau d'un
// L-système paramétrique : sa réserve de niveaux ouverts, la tortue et sa
// pile, tracés par le chemin d'un seul fil (DessinLSysteme), coupés devant
// chaque groupe indépendant assez grand (derivation/coupe_parametrique).
#pragma once

#include <cstdint>
#include <memory>

#include "base/flux.hpp"
#include "course/dessin_lsysteme.hpp"
#include "course/morceaux.hpp"
#include "course/travail.hpp"
#include "derivation/coupe_parametrique.hpp"
#include "tortue/boite.hpp"

struct RepriseLSysteme final : Reprise {
  Reserve reserve;
  Tortue3 tortue{};
  Pile3 pile;
  std::size_t octets() const override { return octets_de(reserve, pile.etats.size()); }
  static std::size_t octets_de(const Reserve& r, std::size_t etats) {
    return sizeof(RepriseLSysteme) + r.modules.size() * sizeof(ModuleOuvert) +
           r.valeurs.size() * sizeof(double) + r.cadres.size() * sizeof(CadreParam) +
           etats * sizeof(Tortue3);
  }
};

class TravailLSysteme
    : public TravailNotation<PreparationLSysteme, IndependanceParam, RepriseLSysteme> {
 public:
  TravailLSysteme(const PreparationLSysteme& p, std::uint64_t grain)
      : TravailNotation(p, grain, IndependanceParam(p.regles, p.l.longueur)) {}

  std::unique_ptr<Reprise> racine() const {
    auto r = std::make_unique<RepriseLSysteme>();
    r->reserve.budget = p_.regles.budget;
    r->pile.budget = p_.regles.budget;
    ouvre_axiome(p_.l, p_.racine, r->reserve);
    r->tortue = tortue_de_depart(p_.l.vue);
    return r;
  }

  // Comme TravailExact::trace.
  template <class Coupe>
  std::uint64_t trace(Etat& e, Flux& echo, Flux& scene, BoiteTroncon& boite,
                      const std::uint64_t*& compteur, Coupe&& coupe) const {
    DessinLSysteme<BoiteTroncon> d{p_, echo, scene, e.tortue, e.pile, boite};
    compteur = &d.tiges;
    const std::uint32_t niveau = p_.l.longueur;
    while (avance(
        p_.regles, e.reserve, [&](const ModuleLivre& m) { d.module(m); },
        [&](Reserve& r) {
          // Un polygone ouvert recevrait les sommets du groupe : pas de coupe.
          if (!e.pile.polygones.empty()) return false;
          const std::uint32_t longueur = groupe_coupable(independance_, niveau, grain_, r);
          return propose(coupe, e, longueur, RepriseLSysteme::octets_de(r, e.pile.etats.size()),
                         [&](RepriseLSysteme& suite) { suite.reserve = ::coupe(r, longueur); });
        })) {
    }
    compteur = nullptr;
    return d.tiges;
  }
};
