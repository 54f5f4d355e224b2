// equipe : les fils qui tracent une course partagée.
//
// Chaque fil naît les signaux d'arrêt bloqués (seul le fil principal les
// reçoit, voir sortie/signaux), avec une pile de 2 Mo, et tous partagent une
// seule arène de malloc : une limite de mémoire virtuelle (ulimit -v) reste
// tenable. Tous sont rejoints avant que l'équipe disparaisse.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <vector>

// La pile d'un fil de l'équipe.
inline constexpr std::size_t PILE_FIL = 2 << 20;

// Les cœurs que le processus peut employer (au moins 1).
unsigned coeurs_disponibles();

// Combien de fils tracent vraiment quand demandes en sont voulus : pas plus
// que de cœurs (un de plus ne trace rien de plus vite, et tient des blocs en
// mémoire), ni que n'en laisse la limite de mémoire virtuelle (ulimit -v),
// une fois gardée la place des blocs de la course. 0 : pas même un.
unsigned fils_utiles(unsigned demandes);

class Equipe {
 public:
  Equipe() = default;
  ~Equipe() { rejoint(); }
  Equipe(const Equipe&) = delete;
  Equipe& operator=(const Equipe&) = delete;

  // Fait naître jusqu'à n fils qui exécutent corps (arg) ; rend le nombre
  // de fils nés. Un fil qui ne peut naître n'arrête rien : les suivants ne
  // sont pas tentés.
  unsigned lance(unsigned n, void* (*corps)(void*), void* arg);
  // Attend la fin de tous les fils nés.
  void rejoint();

 private:
  std::vector<pthread_t> fils_;
};
