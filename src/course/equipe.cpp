#include "course/equipe.hpp"

#include <malloc.h>

#include "sortie/signaux.hpp"

unsigned Equipe::lance(unsigned n, void* (*corps)(void*), void* arg) {
  // La place d'abord : un fil né doit pouvoir être noté, sinon il ne serait
  // jamais rejoint.
  fils_.reserve(fils_.size() + n);
#ifdef M_ARENA_MAX
  ::mallopt(M_ARENA_MAX, 1);
#endif
  pthread_attr_t attributs;
  const bool attr = ::pthread_attr_init(&attributs) == 0;
  if (attr) ::pthread_attr_setstacksize(&attributs, 2 << 20);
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
