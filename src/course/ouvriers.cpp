/*
 * Runs batches of numbered tasks on a lasting set of threads plus the caller. execute publishes a
 * batch under verrou_, wakes the threads through depart_ and takes tasks itself. One batch state
 * is shared, so calls to execute must not overlap.
 */
#include "course/ouvriers.hpp"

#include <exception>
#include <utility>

Ouvriers::Ouvriers(unsigned fils) {
  if (fils > 1)
    nes_ = equipe_.lance(
        fils - 1,
        [](void* o) -> void* {
          static_cast<Ouvriers*>(o)->travaille();
          return nullptr;
        },
        this);
}

Ouvriers::~Ouvriers() {
  {
    std::lock_guard<std::mutex> v(verrou_);
    fin_ = true;
  }
  depart_.notify_all();
  equipe_.rejoint();
}

// Prend les tâches du lot jusqu'à ce qu'il n'en reste plus ; verrou tenu à
// l'entrée et à la sortie.
void Ouvriers::prend_taches(std::unique_lock<std::mutex>& v) {
  while (suivante_ < n_) {
    const std::size_t k = suivante_++;
    v.unlock();
    std::exception_ptr faute;
    try {
      (*tache_)(k);
    } catch (...) {
      faute = std::current_exception();
    }
    v.lock();
    // A throwing task still counts as finished and the others still run; only the first exception
    // is kept.
    if (faute && !faute_) faute_ = faute;
    if (++finies_ == n_) arrivee_.notify_all();
  }
}

void Ouvriers::travaille() {
  std::unique_lock<std::mutex> v(verrou_);
  std::uint64_t vu = 0;
  for (;;) {
    // A thread waking after the last task was taken finds suivante_ equal to n_ and sleeps again.
    depart_.wait(v, [&] { return fin_ || (lot_ != vu && suivante_ < n_); });
    if (fin_) return;
    vu = lot_;
    prend_taches(v);
  }
}

void Ouvriers::execute(std::size_t n, const std::function<void(std::size_t)>& tache) {
  if (n == 0) return;
  std::unique_lock<std::mutex> v(verrou_);
  tache_ = &tache;
  n_ = n;
  suivante_ = finies_ = 0;
  ++lot_;
  if (nes_) depart_.notify_all();
  prend_taches(v);
  // Other threads may still be inside *tache_, which belongs to the caller, so returning earlier
  // would leave them a dangling pointer.
  arrivee_.wait(v, [&] { return finies_ == n_; });
  tache_ = nullptr;
  n_ = 0;
  if (faute_) std::rethrow_exception(std::exchange(faute_, nullptr));
}
