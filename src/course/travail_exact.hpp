// travail_exact : ce que la course partagée fait d'un morceau dans la
// notation d'aujourd'hui : ses cadres de dérivation, la tortue et sa pile,
// tracés par le chemin d'un seul fil (Dessin), coupés devant chaque groupe
// indépendant assez grand (derivation/coupe).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/flux.hpp"
#include "course/dessin.hpp"
#include "course/morceaux.hpp"
#include "course/preparation.hpp"
#include "course/travail.hpp"
#include "derivation/coupe.hpp"
#include "derivation/independance.hpp"
#include "derivation/moulinette.hpp"
#include "tortue/boite.hpp"
#include "tortue/tortue.hpp"

struct RepriseExacte final : Reprise {
  std::vector<CadreExact> exacts;  // sans les arbres naturels
  std::vector<CadreLieu> lieux;    // avec
  Tortue tortue{};
  Pile pile;

  template <bool Lieux>
  std::vector<Cadre<Lieux>>& cadres() {
    if constexpr (Lieux)
      return lieux;
    else
      return exacts;
  }
  // La mémoire d'une reprise de tant d'octets de cadres et d'états de pile.
  static std::size_t octets_de(std::size_t cadres, std::size_t etats) {
    return sizeof(RepriseExacte) + cadres + etats * sizeof(Tortue);
  }
  std::size_t octets() const override {
    return octets_de(exacts.size() * sizeof(CadreExact) + lieux.size() * sizeof(CadreLieu),
                     pile.etats.size());
  }
};

class TravailExact : public TravailNotation<Preparation, Independance, RepriseExacte> {
 public:
  TravailExact(const Preparation& p, std::uint64_t grain)
      : TravailNotation(p, grain, Independance(p.productions, p.conf.niveau)) {}

  // La reprise du début du flux : l'axiome, la tortue de départ.
  std::unique_ptr<Reprise> racine() const {
    const Config& c = p_.conf;
    auto r = std::make_unique<RepriseExacte>();
    if (p_.reglages.nature)
      r->lieux.push_back(cadre_de<true>(c.axiome, 0, p_.racine));
    else
      r->exacts.push_back(cadre_de<false>(c.axiome, 0, p_.racine));
    r->tortue = {initPos(0, 0, 0), c.direction, c.normale, c.diametre};
    r->pile.budget = p_.productions.budget;
    return r;
  }

  // Trace le morceau de e : écho et scène dans leurs flux, positions dans
  // boite ; compteur montre les tiges tracées pendant le tracé. Devant chaque
  // groupe coupable, coupe (octets, fabrique) peut prendre la suite :
  // fabrique () la rend, et ne laisse que le groupe à e.
  template <class Coupe>
  std::uint64_t trace(Etat& e, Flux& echo, Flux& scene, BoiteTroncon& boite,
                      const std::uint64_t*& compteur, Coupe&& coupe) const {
    std::uint64_t tiges = 0;
    selon_genre(p_, [&]<bool Nature, bool Aspect>() {
      Dessin<BoiteTroncon> d{p_, echo, scene, e.tortue, e.pile, boite};
      compteur = &d.tiges;
      auto rien = [](Dessin<BoiteTroncon>&) {};
      moulinette<Nature>(
          p_.productions, p_.conf.niveau, e.cadres<Nature>(),
          [&](char c, std::uint64_t lieu)
              __attribute__((always_inline)) { d.symbole<Nature, Aspect>(c, lieu, rien); },
          [&](std::vector<Cadre<Nature>>& cadres) {
            const std::uint32_t longueur =
                groupe_coupable(independance_, p_.conf.niveau, grain_, cadres.back());
            if (longueur == 0) return false;
            const std::size_t octets = RepriseExacte::octets_de(
                cadres.size() * sizeof(Cadre<Nature>), e.pile.etats.size());
            return propose(coupe, e, longueur, octets, [&](RepriseExacte& suite) {
              suite.cadres<Nature>() = ::coupe<Nature>(cadres, longueur);
            });
          });
      tiges = d.tiges;
      compteur = nullptr;
    });
    return tiges;
  }
};
