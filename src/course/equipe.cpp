#include "course/equipe.hpp"

#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include "course/memoire.hpp"
#include "sortie/signaux.hpp"

unsigned coeurs_disponibles() {
  cpu_set_t s;
  if (::sched_getaffinity(0, sizeof s, &s) != 0) return 1;
  const int n = CPU_COUNT(&s);
  return n > 0 ? static_cast<unsigned>(n) : 1;
}

namespace {

// Ce que la course partagée tient hors des piles : les blocs en file, les
// reprises, la réserve de blocs, de la marge.
constexpr std::size_t RESERVE_COURSE = std::size_t{128} << 20;

}  // namespace

unsigned fils_utiles(unsigned demandes) {
  unsigned n = demandes < coeurs_disponibles() ? demandes : coeurs_disponibles();
  rlimit l{};
  if (::getrlimit(RLIMIT_AS, &l) != 0 || l.rlim_cur == RLIM_INFINITY) return n;
  const std::size_t limite = static_cast<std::size_t>(l.rlim_cur);
  const std::size_t pris = espace_pris() + RESERVE_COURSE;
  if (limite <= pris) return 0;
  // Chaque fil : sa pile, sa page de garde et de quoi la loger.
  const std::size_t permis = (limite - pris) / (PILE_FIL + (64 << 10));
  return permis < n ? static_cast<unsigned>(permis) : n;
}

unsigned Equipe::lance(unsigned n, void* (*corps)(void*), void* arg) {
  // La place d'abord : un fil né doit pouvoir être noté, sinon il ne serait
  // jamais rejoint.
  fils_.reserve(fils_.size() + n);
#ifdef M_ARENA_MAX
  ::mallopt(M_ARENA_MAX, 1);
#endif
  pthread_attr_t attributs;
  const bool attr = ::pthread_attr_init(&attributs) == 0;
  if (attr) ::pthread_attr_setstacksize(&attributs, PILE_FIL);
  unsigned nes = 0;
  {
    // Les fils héritent du masque du fil qui les crée : les signaux d'arrêt
    // bloqués le temps de les créer ne les atteindront jamais.
    BloqueArret b;
    for (; nes < n; ++nes) {
      pthread_t f;
      if (::pthread_create(&f, attr ? &attributs : nullptr, corps, arg) != 0) break;
      fils_.push_back(f);
    }
  }
  if (attr) ::pthread_attr_destroy(&attributs);
  return nes;
}

void Equipe::rejoint() {
  for (pthread_t f : fils_) ::pthread_join(f, nullptr);
  fils_.clear();
}
