#include "course/graine.hpp"

#include "course/dessin.hpp"
#include "course/memoire.hpp"
#include "derivation/moulinette.hpp"

void NotationGraine::lance() {
  // Les niveaux ouverts et la pile de la tortue grandissent avec le modèle :
  // au-delà de la mémoire permise, arrêt sur leur message de manque.
  budget_ = Budget{espace_pris(), memoire_permise(), &espace_pris};
  preparation_.emplace(prepare(conf_, list_));
  preparation_->productions.budget = &budget_;
  pile_.budget = &budget_;
  taille_ = compte_derivation(preparation_->productions, conf_.axiome, conf_.niveau);
}

// La moulinette passe chaque symbole au dessin ; chaque genre de course a son
// chemin compilé à part (selon_genre).
void NotationGraine::trace_seul(const Sorties& s, Avancement& a) const {
  const Preparation& p = *preparation_;
  Tortue t{initPos(0, 0, 0), conf_.direction, conf_.normale, conf_.diametre};
  Dessin<Boite> d{p, s.echo, s.scene, t, pile_, s.boite};
  d.maillage = s.maillage;
  d.glb = s.glb;
  d.controle = a.controle;
  auto controle = [&a](Dessin<Boite>& e) {
    a.montre(e.tiges);
    e.controle = a.controle;
  };
  selon_genre(p, [&]<bool Nature, bool Aspect>() {
    moulinette<Nature>(
        p.productions, conf_.niveau, conf_.axiome, p.racine,
        [&](char c, std::uint64_t lieu) { d.symbole<Nature, Aspect>(c, lieu, controle); });
  });
}
