/*
 * Links the stream's segments in order and keeps running totals that the header's budget tests
 * read. A segment waits with its Reprise, gives it up in prend, fills through range and is emptied
 * by sort_tete before retire_tete deletes it.
 */
#include "course/morceaux.hpp"

Morceaux::Morceaux(std::unique_ptr<Reprise> racine, Tampons& tampons)
    : tampons_(tampons), tete_(new Morceau) {
  reprises_ = racine->octets();
  tete_->reprise = std::move(racine);
}

Morceaux::~Morceaux() {
  while (tete_) {
    Morceau* m = tete_;
    tete_ = m->suivant;
    for (const Bloc& b : m->echo) tampons_.rend(b.octets);
    for (const Bloc& b : m->scene) tampons_.rend(b.octets);
    delete m;
  }
}

Morceau* Morceaux::premier_en_attente() const {
  if (en_attente_ == 0) return nullptr;
  for (Morceau* m = tete_; m; m = m->suivant)
    if (m->etat == Morceau::en_attente) return m;
  return nullptr;
}

std::unique_ptr<Reprise> Morceaux::prend(Morceau* m) {
  m->etat = Morceau::en_cours;
  --en_attente_;
  // Must come before the move, which leaves m->reprise null.
  reprises_ -= m->reprise->octets();
  return std::move(m->reprise);
}

void Morceaux::insere_apres(Morceau* m, std::unique_ptr<Reprise> suite) {
  Morceau* n = new Morceau;
  reprises_ += suite->octets();
  n->reprise = std::move(suite);
  n->suivant = m->suivant;
  m->suivant = n;
  ++en_attente_;
}

void Morceaux::retire_tete() {
  Morceau* h = tete_;
  tete_ = h->suivant;
  // Queued blocks would not return to tampons_ here, so both queues must already be empty.
  delete h;
}

void Morceaux::range(Morceau* m, bool echo, Bloc b) {
  (echo ? m->echo : m->scene).push_back(b);
  m->tenu += Tampons::TAILLE;
  tenu_ += Tampons::TAILLE;
}

void Morceaux::sort_tete(std::deque<Bloc>& echo, std::deque<Bloc>& scene) {
  Morceau* h = tete_;
  echo.swap(h->echo);
  scene.swap(h->scene);
  // After the swaps these sizes are the head's former queues, provided the caller passed empty
  // deques.
  h->tenu -= (echo.size() + scene.size()) * Tampons::TAILLE;
}
