// atelier : le cœur de la course partagée (partage), qui prend quel
// morceau, qui attend quoi, sous un seul verrou ; ses méthodes sont dans
// partage.cpp, le seul à l'inclure.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "base/flux.hpp"
#include "course/copies.hpp"
#include "course/ecrivain.hpp"
#include "course/equipe.hpp"
#include "course/morceaux.hpp"
#include "course/tampons.hpp"
#include "sortie/progres.hpp"
#include "sortie/projection.hpp"
#include "tortue/boite.hpp"

namespace atelier {

// La course s'arrête (erreur plus tôt dans le flux) : le morceau se défait.
struct Abandon {};

// Le fil principal n'est réveillé pour écrire la tête qu'une fois ces blocs
// en file (ou la tête finie) : un réveil par bloc coûterait plus que
// l'écriture elle-même. Si d'autres attendent la place que cette écriture
// rendra, il l'est à chaque bloc.
constexpr std::size_t BLOCS_PAR_REVEIL = 16;

// L'atelier : qui prend quel morceau, qui attend quoi, sous un seul verrou.
// La notation (T, un travail) dit comment tracer un morceau et le couper.
template <class T>
class Atelier {
 public:
  // projection (ou nullptr) : la scène y est copiée par tous les fils, à
  // partir de debut, au lieu d'être écrite par le fil principal.
  Atelier(T notation, unsigned fils, Flux& console, Flux& scene, Progres* progres, Boite& boite,
          Projection* projection, std::uint64_t debut);
  ~Atelier();
  Atelier(const Atelier&) = delete;
  Atelier& operator=(const Atelier&) = delete;

  // La course entière, du fil principal.
  void lance();
  // Avec une projection : les octets de la scène copiés, le dernier d'eux.
  std::uint64_t octets_projetes() const { return copies_.octets(); }
  char dernier_projete() const { return copies_.dernier(); }

 private:
  class Relais_morceau;

  void travaille();
  void execute(Morceau* m, std::unique_ptr<Reprise> r, bool ecrivain);
  void dessine_morceau(Morceau* m, typename T::Etat& r, bool ecrivain);
  template <class F>
  bool coupe_ici(Morceau* m, std::size_t octets, F&& fabrique);
  char* echange(Morceau* m, bool echo, char* plein, std::size_t n, std::uint64_t tiges,
                bool ecrivain);
  // garde : un bloc qui, si l'écriture échoue, reste à son flux.
  void ecrit_tete(std::unique_lock<std::mutex>& verrou, const char* garde = nullptr);
  void reveille_places();
  void libere_memoire();
  // Une copie en attente faite par ce fil, verrou rendu le temps de copier.
  void copie_une(std::unique_lock<std::mutex>& verrou);
  void attend_copies(std::unique_lock<std::mutex>& verrou);

  const T notation_;
  const unsigned fils_;
  Tampons tampons_;
  Ecrivain ecrivain_;
  Flux& scene_;
  Copies copies_;

  std::mutex verrou_;
  std::condition_variable travail_;    // les fils sans morceau
  std::condition_variable principal_;  // le fil principal
  unsigned oisifs_ = 0;                // fils qui attendent sur travail_
  unsigned en_tour_ = 0;               // morceaux qui attendent de la place
  bool memoire_pleine_ = false;        // quelqu'un attend que la mémoire tenue baisse
  Morceaux morceaux_;
  bool abandon_ = false;
  bool fini_ = false;
  Equipe equipe_;  // en dernier : rejointe avant que le reste disparaisse
};

// Le relais des blocs d'un flux de morceau (l'écho ou la scène).
template <class T>
class Atelier<T>::Relais_morceau final : public Relais {
 public:
  Relais_morceau(Atelier& a, Morceau* m, bool echo, bool ecrivain)
      : a_(a), m_(m), echo_(echo), ecrivain_(ecrivain) {}
  char* echange(char* plein, std::size_t n) override {
    if (!plein) return a_.tampons_.prend();
    return a_.echange(m_, echo_, plein, n, tiges ? *tiges : tiges_finales, ecrivain_);
  }
  void rend(char* bloc) override { a_.tampons_.rend(bloc); }
  const std::uint64_t* tiges = nullptr;  // le compte du dessin du morceau, pendant le tracé
  std::uint64_t tiges_finales = 0;       // après

 private:
  Atelier& a_;
  Morceau* m_;
  bool echo_, ecrivain_;
};

}  // namespace atelier
