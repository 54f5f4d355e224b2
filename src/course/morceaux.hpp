// morceaux : les tronçons du flux d'une course partagée, dans l'ordre du
// flux, et la mémoire que leurs blocs en attente d'écriture tiennent.
//
// Un morceau est un tronçon du flux des symboles du dernier niveau : de quoi
// reprendre sa dérivation tant qu'il attend, puis les blocs de son écho et de
// sa scène, sa boîte et ses tiges. La tête est le premier morceau qui n'est
// pas encore écrit en entier. Aucun verrou ici : l'atelier (partage) garde la
// liste sous le sien.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <vector>

#include "course/tampons.hpp"
#include "tortue/boite.hpp"

// Un bloc plein : ses octets et, pour la scène, les tiges du morceau tracées
// quand il est parti (l'avancement).
struct Bloc {
  char* octets;
  std::size_t n;
  std::uint64_t tiges;
};

// Ce qu'il faut pour reprendre une dérivation là où un morceau commence :
// ses cadres, l'état de la tortue et sa pile ; chaque notation a la sienne
// (course/travail_exact, course/travail_lsysteme).
struct Reprise {
  virtual ~Reprise() = default;
  // La mémoire qu'elle tient.
  virtual std::size_t octets() const = 0;
};

struct Morceau {
  enum Etat { en_attente, en_cours, fini, en_faute };
  Etat etat = en_attente;
  Morceau* suivant = nullptr;
  std::unique_ptr<Reprise> reprise;  // tant qu'il attend
  std::deque<Bloc> echo, scene;      // à écrire, dans l'ordre
  std::size_t tenu = 0;              // octets de blocs en file
  BoiteTroncon boite;                // ses positions, à fondre dans la boîte de la course
  bool attend = false;               // son fil attend de la place pour un bloc
  std::condition_variable tour;      // où il l'attend
  std::uint64_t tiges = 0;
  std::exception_ptr faute;
};

class Morceaux {
 public:
  // Un morceau qui n'est pas en tête attend au-delà de ce qu'il tient en file.
  static constexpr std::size_t PLAFOND_MORCEAU = 4 << 20;
  // Au-delà de ces octets de blocs tenus en tout (en file ou en écriture),
  // aucun morceau hors tête ne démarre ni ne range un bloc de plus.
  static constexpr std::size_t LIMITE = 40 << 20;
  // Au-delà de ces octets de reprises en attente, plus de coupe : une pile
  // profonde copiée pour chaque morceau ne déborde pas.
  static constexpr std::size_t LIMITE_REPRISES = 8 << 20;

  // La liste d'un seul morceau en attente, la racine du flux ; les blocs
  // restants reviennent à tampons.
  Morceaux(std::unique_ptr<Reprise> racine, Tampons& tampons);
  ~Morceaux();
  Morceaux(const Morceaux&) = delete;
  Morceaux& operator=(const Morceaux&) = delete;

  Morceau* tete() const { return tete_; }
  std::size_t en_attente() const { return en_attente_; }
  std::size_t tenu() const { return tenu_; }
  // Le premier morceau en attente dans l'ordre du flux, ou nullptr.
  Morceau* premier_en_attente() const;
  // Le morceau passe en cours ; sa reprise revient à qui le prend.
  std::unique_ptr<Reprise> prend(Morceau* m);
  // Une reprise de cette taille peut-elle encore attendre ?
  bool peut_couper(std::size_t octets) const { return reprises_ + octets <= LIMITE_REPRISES; }
  // Un nouveau morceau en attente, juste après m dans le flux.
  void insere_apres(Morceau* m, std::unique_ptr<Reprise> suite);
  // La tête, finie et écrite, quitte la liste.
  void retire_tete();

  // Range un bloc plein dans la file d'écho ou de scène de m ; en cas
  // d'échec (mémoire), rien n'a changé.
  void range(Morceau* m, bool echo, Bloc b);
  // Sort de la tête ses blocs en file, à écrire puis à rendre : ils comptent
  // dans la mémoire tenue jusqu'à rend_place.
  void sort_tete(std::deque<Bloc>& echo, std::deque<Bloc>& scene);
  void rend_place(std::size_t octets) { tenu_ -= octets; }

  // Le budget : m peut-il ranger un bloc de plus, ou démarrer ?
  bool peut_ranger(const Morceau* m) const {
    return m == tete_ || (m->tenu < PLAFOND_MORCEAU && tenu_ < LIMITE);
  }
  bool peut_demarrer(const Morceau* m) const { return m == tete_ || tenu_ < LIMITE; }

 private:
  Tampons& tampons_;
  Morceau* tete_;
  std::size_t en_attente_ = 1;
  std::size_t tenu_ = 0;      // octets de blocs en file ou en écriture, tous morceaux
  std::size_t reprises_ = 0;  // octets des reprises en attente
};
