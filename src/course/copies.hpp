// copies : les blocs de scène d'une course partagée dont la place dans le
// fichier est connue, en attente d'être copiés dans sa projection
// (sortie/projection) par le premier fil libre. Le fil principal les place
// dans l'ordre du flux ; tous les fils les copient. Aucun verrou ici :
// l'atelier (partage) garde la file sous le sien.
#pragma once

#include <cstdint>
#include <deque>

#include "course/morceaux.hpp"
#include "course/tampons.hpp"
#include "sortie/projection.hpp"

struct Copie {
  Bloc bloc;
  std::uint64_t position;
};

class Copies {
 public:
  // projection nulle : la scène s'écrit par le fil principal, rien ici.
  // debut : la place du premier bloc dans le fichier.
  Copies(Projection* projection, std::uint64_t debut)
      : projection_(projection), debut_(debut), position_(debut) {}

  bool actives() const { return projection_ != nullptr; }
  // Les blocs de la tête, placés à la suite des précédents.
  template <class Blocs>
  void place(const Blocs& scene) {
    for (const Bloc& b : scene) place(b);
  }
  void place(const Bloc& b);
  // Une copie peut-elle être prise maintenant : il en reste, et moins de
  // COPIEURS fils copient (au-delà, les fautes de page d'un même fichier se
  // disputent ses verrous et coûtent plus qu'elles ne rendent).
  bool en_attente() const { return !file_.empty() && en_cours_ < COPIEURS; }
  static constexpr unsigned COPIEURS = 6;
  // La première copie en attente, qui passe en cours.
  Copie sort();
  // Hors verrou : la copie elle-même. Faux si l'écriture a échoué.
  bool execute(const Copie& c) const {
    return projection_->copie(c.position, c.bloc.octets, c.bloc.n);
  }
  // La copie sortie est faite (ok : réussie).
  void finie(bool ok);
  bool faute() const { return faute_; }
  bool toutes_faites() const { return file_.empty() && en_cours_ == 0; }
  // Octets placés, et le dernier d'entre eux.
  std::uint64_t octets() const { return position_ - debut_; }
  char dernier() const { return dernier_; }
  // Les blocs qui restent en file reviennent à la réserve (course arrêtée).
  void rend(Tampons& tampons);

 private:
  Projection* projection_;
  std::uint64_t debut_, position_;
  char dernier_ = '\n';
  std::deque<Copie> file_;
  unsigned en_cours_ = 0;
  bool faute_ = false;
};
