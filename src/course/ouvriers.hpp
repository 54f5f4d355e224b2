// ouvriers : une petite équipe de fils (course/equipe : signaux d'arrêt
// bloqués, pile de 2 Mo) qui exécute des lots de tâches indépendantes, le
// fil appelant compris ; la dérivation d'un modèle à contextes lui donne
// ses tranches de chaque niveau (derivation/niveau_partage).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>

#include "course/equipe.hpp"

class Ouvriers {
 public:
  // Jusqu'à fils fils en tout, l'appelant compris (ceux qui ne peuvent naître
  // manquent, sans plus).
  explicit Ouvriers(unsigned fils);
  ~Ouvriers();
  Ouvriers(const Ouvriers&) = delete;
  Ouvriers& operator=(const Ouvriers&) = delete;

  // Les fils qui travaillent, l'appelant compris.
  unsigned fils() const { return nes_ + 1; }
  // tache (k) pour chaque k de [0, n), prises une à une par le premier fil
  // libre ; rend quand toutes sont finies, et relance alors l'une des
  // exceptions qu'elles ont levées (le manque de mémoire).
  void execute(std::size_t n, const std::function<void(std::size_t)>& tache);

 private:
  void travaille();
  void prend_taches(std::unique_lock<std::mutex>& v);

  std::mutex verrou_;
  std::condition_variable depart_, arrivee_;
  const std::function<void(std::size_t)>* tache_ = nullptr;
  std::size_t n_ = 0, suivante_ = 0, finies_ = 0;
  std::uint64_t lot_ = 0;  // le numéro du lot en cours
  bool fin_ = false;
  std::exception_ptr faute_;
  unsigned nes_ = 0;
  Equipe equipe_;  // en dernier : rejointe avant que le reste disparaisse
};
