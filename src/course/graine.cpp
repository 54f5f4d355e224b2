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

namespace {

// La moulinette passe chaque symbole au dessin ; chaque genre de course a son
// chemin compilé à part (selon_genre). Le chemin d'un symbole est forcé dans
// la boucle de la moulinette : laissé au compilateur, il ne l'y mettait plus
// (un appel par symbole, 3 % d'instructions de plus sur le buisson).
void moulinette_seule(const Preparation& p, Dessin<Boite>& d, Avancement& a) {
  d.controle = a.controle;
  auto controle = [&a](Dessin<Boite>& e) {
    a.montre(e.tiges);
    e.controle = a.controle;
  };
  const Config& c = p.conf;
  selon_genre(p, [&]<bool Nature, bool Aspect>() {
    moulinette<Nature>(
        p.productions, c.niveau, c.axiome,
        p.racine, [&](char s, std::uint64_t lieu) __attribute__((always_inline)) {
          d.symbole<Nature, Aspect>(s, lieu, controle);
        });
  });
}

}  // namespace

void NotationGraine::trace_seul(const Sorties& s, Avancement& a) const {
  Tortue t{initPos(0, 0, 0), conf_.direction, conf_.normale, conf_.diametre};
  Dessin<Boite> d{*preparation_, s.echo, s.scene, t, pile_, s.boite};
  d.maillage = s.maillage;
  d.glb = s.glb;
  moulinette_seule(*preparation_, d, a);
}
