#include "course/partage.hpp"

#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "course/atelier.hpp"
#include "course/travail_exact.hpp"
#include "course/travail_lsysteme.hpp"
#include "course/travail_niveau.hpp"

namespace atelier {

template <class T>
Atelier<T>::Atelier(T notation, unsigned fils, Flux& console, Flux& scene, Progres* progres,
                    Boite& boite, Projection* projection, std::uint64_t debut)
    : notation_(std::move(notation)),
      fils_(fils),
      ecrivain_(console, scene, progres, boite),
      scene_(scene),
      copies_(projection, debut),
      morceaux_(notation_.racine(), tampons_) {
  if (projection) ecrivain_.projette();
}

template <class T>
Atelier<T>::~Atelier() {
  {
    std::lock_guard<std::mutex> v(verrou_);
    abandon_ = true;
    reveille_places();
  }
  travail_.notify_all();
  equipe_.rejoint();
  copies_.rend(tampons_);
}

// Chaque morceau qui attend de la place et peut maintenant en prendre :
// son seul fil, pas tous ceux qui attendent.
template <class T>
void Atelier<T>::reveille_places() {
  if (!en_tour_) return;
  for (Morceau* m = morceaux_.tete(); m; m = m->suivant)
    if (m->attend && (abandon_ || morceaux_.peut_ranger(m))) m->tour.notify_one();
}

// La mémoire tenue vient de baisser : ceux qu'arrêtait la limite commune
// repartent, une fois un quart de la limite rendu (sinon chaque bloc écrit
// en réveillerait autant qu'il en attend, pour un seul qui range).
template <class T>
void Atelier<T>::libere_memoire() {
  if (!memoire_pleine_ || morceaux_.tenu() >= Morceaux::LIMITE / 4 * 3) return;
  memoire_pleine_ = false;
  reveille_places();
  if (oisifs_) travail_.notify_all();
}

template <class T>
char* Atelier<T>::echange(Morceau* m, bool echo, char* plein, std::size_t n, std::uint64_t tiges,
                          bool ecrivain) {
  std::unique_lock<std::mutex> v(verrou_);
  // Hors tête, un morceau qui tient déjà assez attend son tour.
  auto libre = [&] { return abandon_ || morceaux_.peut_ranger(m); };
  if (!ecrivain && !libre()) {
    ++en_tour_;
    m->attend = true;
    if (morceaux_.tenu() >= Morceaux::LIMITE) memoire_pleine_ = true;
    // En attendant, ce fil fait les copies qui rendront la place.
    while (!libre()) {
      if (copies_.en_attente())
        copie_une(v);
      else
        m->tour.wait(v);
    }
    m->attend = false;
    --en_tour_;
  }
  if (abandon_) throw Abandon{};
  // Si la mémoire manque, le bloc plein reste au flux : rien n'a changé.
  char* b = tampons_.prend();
  try {
    morceaux_.range(m, echo, {plein, n, tiges});
  } catch (...) {
    tampons_.rend(b);
    throw;
  }
  if (m == morceaux_.tete()) {
    if (ecrivain) {
      // Si l'écriture échoue, le bloc plein reste au flux (qui le rendra) et
      // le neuf revient à la réserve : chacun n'est rendu qu'une fois.
      try {
        ecrit_tete(v, plein);
      } catch (...) {
        tampons_.rend(b);
        throw;
      }
    } else if (m->tenu >= BLOCS_PAR_REVEIL * Tampons::TAILLE || en_tour_ > 0 || memoire_pleine_)
      principal_.notify_one();
  }
  // Chaque fil copie à peu près autant qu'il produit : deux copies au plus
  // par bloc rangé.
  for (int i = 0; i < 2 && copies_.en_attente() && !abandon_; ++i) copie_une(v);
  return b;
}

template <class T>
void Atelier<T>::copie_une(std::unique_lock<std::mutex>& v) {
  const Copie c = copies_.sort();
  v.unlock();
  const bool ok = copies_.execute(c);
  tampons_.rend(c.bloc.octets);
  v.lock();
  copies_.finie(ok);
  morceaux_.rend_place(Tampons::TAILLE);
  libere_memoire();
  if (!ok || copies_.toutes_faites()) principal_.notify_one();
  // Une place de copieur se libère : un fil oisif la prend.
  if (copies_.en_attente() && oisifs_) travail_.notify_one();
}

// Les copies en file faites, et celles des autres fils finies.
template <class T>
void Atelier<T>::attend_copies(std::unique_lock<std::mutex>& v) {
  while (!copies_.toutes_faites() && !copies_.faute()) {
    if (copies_.en_attente())
      copie_une(v);
    else
      principal_.wait(v);
  }
}

// Écrit les blocs en file de la tête, verrou rendu le temps d'écrire ; ils
// comptent dans la mémoire tenue jusqu'à ce qu'ils soient écrits.
template <class T>
void Atelier<T>::ecrit_tete(std::unique_lock<std::mutex>& v, const char* garde) {
  std::deque<Bloc> echo, scene;
  morceaux_.sort_tete(echo, scene);
  v.unlock();
  auto rend = [&](const char* sauf) {
    for (const Bloc& b : echo)
      if (b.octets != sauf) tampons_.rend(b.octets);
    for (const Bloc& b : scene)
      if (b.octets != sauf) tampons_.rend(b.octets);
  };
  try {
    ecrivain_.ecrit(echo, scene);
  } catch (...) {
    // Le fichier scène n'écrit plus : la course s'arrête, les blocs reviennent.
    rend(garde);
    v.lock();
    throw;
  }
  if (copies_.actives()) {
    // La scène attend ses copies, à sa place : ses blocs restent comptés.
    for (const Bloc& b : echo) tampons_.rend(b.octets);
    v.lock();
    copies_.place(scene);
    morceaux_.rend_place(echo.size() * Tampons::TAILLE);
    if (copies_.en_attente() && oisifs_) travail_.notify_one();
  } else {
    rend(nullptr);
    v.lock();
    morceaux_.rend_place((echo.size() + scene.size()) * Tampons::TAILLE);
  }
  libere_memoire();
}

template <class T>
template <class F>
bool Atelier<T>::coupe_ici(Morceau* m, std::size_t octets, F&& fabrique) {
  // La suite copie les cadres et la pile : assez de morceaux attendent déjà,
  // ou leurs reprises tiennent assez de mémoire, et ce fil garde la suite.
  // La tête coupe quand même : elle seule avance l'écriture, un grand groupe
  // tracé par elle seule ferait attendre tous les autres.
  {
    std::lock_guard<std::mutex> v(verrou_);
    if ((m != morceaux_.tete() && morceaux_.en_attente() >= 4 * fils_ + 4) ||
        !morceaux_.peut_couper(octets))
      return false;
  }
  std::unique_ptr<Reprise> suite = fabrique();
  std::lock_guard<std::mutex> v(verrou_);
  morceaux_.insere_apres(m, std::move(suite));
  if (oisifs_) travail_.notify_one();
  return true;
}

template <class T>
void Atelier<T>::dessine_morceau(Morceau* m, typename T::Etat& r, bool ecrivain) {
  Relais_morceau re(*this, m, true, ecrivain), rs(*this, m, false, ecrivain);
  BoiteTroncon boite;
  std::exception_ptr faute;
  std::uint64_t tiges = 0;
  {
    Flux echo(re, Tampons::TAILLE), scene(rs, Tampons::TAILLE);
    try {
      tiges = notation_.trace(
          r, echo, scene, boite, rs.tiges,
          [&](std::size_t octets, auto&& fabrique) { return coupe_ici(m, octets, fabrique); });
      rs.tiges = nullptr;
      rs.tiges_finales = tiges;
      echo.vide();
      scene.vide();
    } catch (const Abandon&) {
      return;
    } catch (...) {
      // L'écho va jusqu'au symbole fautif compris, la scène jusqu'à lui,
      // comme avec un seul fil (un tube reçoit ce qui précède la faute).
      rs.tiges = nullptr;
      faute = std::current_exception();
      try {
        echo.vide();
        scene.vide();
      } catch (const Abandon&) {
        return;
      }
    }
  }
  std::lock_guard<std::mutex> v(verrou_);
  m->boite = boite;
  m->tiges = tiges;
  m->faute = faute;
  m->etat = faute ? Morceau::en_faute : Morceau::fini;
  principal_.notify_one();
}

template <class T>
void Atelier<T>::execute(Morceau* m, std::unique_ptr<Reprise> r, bool ecrivain) {
  try {
    dessine_morceau(m, static_cast<typename T::Etat&>(*r), ecrivain);
  } catch (const Abandon&) {
  } catch (...) {
    // Plus de mémoire pour les blocs du morceau, par exemple.
    std::lock_guard<std::mutex> v(verrou_);
    m->faute = std::current_exception();
    m->etat = Morceau::en_faute;
    principal_.notify_one();
  }
}

template <class T>
void Atelier<T>::travaille() {
  std::unique_lock<std::mutex> v(verrou_);
  for (;;) {
    if (fini_ || abandon_) return;
    if (copies_.en_attente()) {
      copie_une(v);
      continue;
    }
    Morceau* e = morceaux_.premier_en_attente();
    // Le morceau de tête démarre toujours ; un autre, si la mémoire le permet.
    if (e && morceaux_.peut_demarrer(e)) {
      std::unique_ptr<Reprise> r = morceaux_.prend(e);
      v.unlock();
      execute(e, std::move(r), false);
      v.lock();
      continue;
    }
    // Un morceau attend, que la mémoire tenue empêche de démarrer.
    if (e) memoire_pleine_ = true;
    ++oisifs_;
    travail_.wait(v);
    --oisifs_;
  }
}

template <class T>
void Atelier<T>::lance() {
  equipe_.lance(
      fils_,
      [](void* a) -> void* {
        static_cast<Atelier*>(a)->travaille();
        return nullptr;
      },
      this);
  std::exception_ptr faute;
  std::unique_lock<std::mutex> v(verrou_);
  for (;;) {
    Morceau* h = morceaux_.tete();
    if (!h || copies_.faute()) break;
    if (!h->echo.empty() || !h->scene.empty()) {
      ecrit_tete(v);
    } else if (h->etat == Morceau::fini) {
      ecrivain_.acheve(*h);
      morceaux_.retire_tete();
      // La nouvelle tête range et démarre sans compter : son fil s'il
      // l'attend, et un fil pour elle si elle attend.
      if (Morceau* t = morceaux_.tete(); t && t->attend) t->tour.notify_one();
      if (oisifs_ && morceaux_.en_attente() > 0) travail_.notify_one();
    } else if (h->etat == Morceau::en_faute) {
      faute = h->faute;
      break;
    } else if (h->etat == Morceau::en_attente) {
      // Tous les fils sont pris : le fil principal trace lui-même la tête.
      std::unique_ptr<Reprise> r = morceaux_.prend(h);
      v.unlock();
      execute(h, std::move(r), true);
      v.lock();
    } else if (copies_.en_attente()) {
      // Rien d'autre à faire : le fil principal copie comme les autres.
      copie_une(v);
    } else {
      principal_.wait(v);
    }
  }
  if (!faute) attend_copies(v);
  fini_ = true;
  abandon_ = faute != nullptr || copies_.faute();
  reveille_places();
  v.unlock();
  travail_.notify_all();
  equipe_.rejoint();
  if (faute) std::rethrow_exception(faute);
  // Une copie a échoué : l'erreur d'écriture d'un seul fil.
  if (copies_.faute()) scene_.faute_ailleurs();
}

// La course d'un travail : la scène copiée par tous les fils quand elle va
// dans un fichier en mémoire (sa projection), écrite par le fil principal
// sinon (un disque, un tube, un périphérique).
template <class T>
void partage(T travail, unsigned fils, Flux& console, Flux& scene, Progres* progres, Boite& boite) {
  scene.vide();
  const int fd = scene.fd();
  const off_t debut = projection_utile(fd) ? ::lseek(fd, 0, SEEK_CUR) : -1;
  std::optional<Projection> projection;
  if (debut >= 0 && !scene.en_erreur()) {
    projection.emplace(fd, static_cast<std::uint64_t>(debut));
    if (!projection->possible()) projection.reset();
  }
  Atelier<T> a(std::move(travail), fils, console, scene, progres, boite,
               projection ? &*projection : nullptr, static_cast<std::uint64_t>(debut));
  a.lance();
  if (!projection) return;
  const std::uint64_t n = a.octets_projetes();
  if (!projection->termine(static_cast<std::uint64_t>(debut) + n)) scene.faute_ailleurs();
  scene.compte_ailleurs(n, a.dernier_projete());
}

}  // namespace atelier

void moulinette_partagee(const Preparation& p, unsigned fils, std::uint64_t grain, Flux& console,
                         Flux& scene, Progres* progres, Boite& boite) {
  atelier::partage(TravailExact(p, grain), fils, console, scene, progres, boite);
}

void moulinette_partagee(const PreparationLSysteme& p, unsigned fils, std::uint64_t grain,
                         Flux& console, Flux& scene, Progres* progres, Boite& boite) {
  atelier::partage(TravailLSysteme(p, grain), fils, console, scene, progres, boite);
}

void moulinette_partagee(const PartageLivre& p, unsigned fils, std::uint64_t grain, Flux& console,
                         Flux& scene, Progres* progres, Boite& boite) {
  if (!p.dernier) return moulinette_partagee(p.p, fils, grain, console, scene, progres, boite);
  atelier::partage(TravailNiveau(p.p, *p.dernier, *p.paires, grain), fils, console, scene, progres,
                   boite);
}
