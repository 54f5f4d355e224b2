// travail_niveau : ce que la course partagée fait d'un morceau du dernier
// niveau d'un modèle à contextes, construit en entier avant le tracé
// (derivation/contexte) : une suite [debut, fin) de ses modules, la tortue
// et sa pile, tracés par le chemin d'un seul fil (DessinLSysteme), coupés
// devant chaque groupe "[ ... ]" indépendant assez grand. Le groupe se lit
// aux paires de crochets du niveau ; il se coupe aux mêmes conditions que
// la dérivation en profondeur (IndependanceParam) : rien si un crochet ou
// une accolade est réécrit, pas dans un polygone ouvert, chacun de ses
// modules tracé en une image équilibrée, ses accolades fermées en lui.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/flux.hpp"
#include "course/dessin_lsysteme.hpp"
#include "course/morceaux.hpp"
#include "course/travail.hpp"
#include "derivation/contexte.hpp"
#include "derivation/coupe_parametrique.hpp"
#include "tortue/boite.hpp"

// Ce que le tracé partagé d'un niveau lit en plus de lui : ses paires de
// crochets (vides : rien ne se coupe), et s'il faut parcourir un groupe
// avant de le couper (des accolades, des modules à l'image déséquilibrée).
struct PairesNiveau {
  Tableau<std::uint32_t> paires;
  bool a_parcourir = false;
};
// Tirées par les tâches de t (nul : d'un seul fil).
PairesNiveau prepare_niveau(const PreparationLSysteme& p, const Niveau& n,
                            const PartageNiveaux* t = nullptr);

// Ce que la course partagée d'un L-système reçoit : sa préparation et, pour
// un modèle à contextes, son dernier niveau et ses paires (nuls sinon).
struct PartageLivre {
  const PreparationLSysteme& p;
  const Niveau* dernier = nullptr;
  const PairesNiveau* paires = nullptr;
};

// La mémoire que le tracé partagé du niveau n prend en plus : ses paires.
std::size_t octets_partage_niveau(const Niveau& n);

struct RepriseNiveau final : Reprise {
  std::size_t debut = 0, fin = 0;
  Tortue3 tortue{};
  Pile3 pile;
  std::size_t octets() const override { return octets_de(pile.etats.size()); }
  static std::size_t octets_de(std::size_t etats) {
    return sizeof(RepriseNiveau) + etats * sizeof(Tortue3);
  }
};

class TravailNiveau
    : public TravailNotation<PreparationLSysteme, IndependanceParam, RepriseNiveau> {
 public:
  TravailNiveau(const PreparationLSysteme& p, const Niveau& n, const PairesNiveau& paires,
                std::uint64_t grain);

  std::unique_ptr<Reprise> racine() const;

  // La longueur du groupe qu'ouvre le "[" en i, crochets compris, s'il se
  // coupe et finit avant fin ; 0 sinon.
  std::size_t groupe(std::size_t i, std::size_t fin) const;

  // Comme TravailExact::trace.
  template <class Coupe>
  std::uint64_t trace(Etat& e, Flux& echo, Flux& scene, BoiteTroncon& boite,
                      const std::uint64_t*& compteur, Coupe&& coupe) const {
    DessinLSysteme<BoiteTroncon> d{p_, echo, scene, e.tortue, e.pile, boite};
    compteur = &d.tiges;
    for (std::size_t i = e.debut; i < e.fin; ++i) {
      // Un polygone ouvert recevrait les sommets du groupe : pas de coupe.
      if (n_.noms[i] == '[' && e.pile.polygones.empty()) {
        const std::size_t longueur = groupe(i, e.fin);
        // propose ne lit la longueur que pour savoir si elle est nulle.
        if (propose(coupe, e, static_cast<std::uint32_t>(longueur > 0),
                    RepriseNiveau::octets_de(e.pile.etats.size()), [&](RepriseNiveau& suite) {
                      suite.debut = i + longueur;
                      suite.fin = e.fin;
                    }))
          e.fin = i + longueur;
      }
      d.module(n_.module(i));
    }
    compteur = nullptr;
    return d.tiges;
  }

 private:
  const Niveau& n_;
  const Tableau<std::uint32_t>& paires_;
  const bool a_parcourir_;
};
