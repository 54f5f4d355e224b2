/*
 * Traces chunks on worker threads into a ring of slots that the main thread empties in chain
 * order. One mutex guards the counters, the ready flags and the copy queue, while tracing and
 * copying run with it released. Workers sleep until a copy is queued, a chunk enters the window or
 * nothing is left to do; the main thread sleeps until its next chunk or a copy is finished. If the
 * output can be projected, blocks go through the copy queue instead of being written directly.
 */
#include "course/troncons_cpfg.hpp"

#include <unistd.h>

#include <string_view>

#include "course/lot_cpfg.hpp"

TronconsCpfg::TronconsCpfg(const PreparationCpfg& p, const ChaineCpfg& c, const ReprisesCpfg& r,
                           const Budget* budget)
    : p_(p), c_(c), r_(r), budget_(budget), troncons_(EN_ROUTE) {}

TronconsCpfg::~TronconsCpfg() {
  {
    // Set under the lock so that a worker about to wait cannot miss it. Blocks are given back only
    // after the join, since a running worker may still be filling or copying them.
    std::lock_guard<std::mutex> v(verrou_);
    abandon_ = true;
  }
  pour_fils_.notify_all();
  equipe_.rejoint();
  for (Troncon& t : troncons_)
    for (const Bloc& b : t.blocs) tampons_.rend(b.octets);
  if (copies_) copies_->rend(tampons_);
}

bool TronconsCpfg::lance(unsigned fils) { return equipe_.lance(fils, corps, this) > 0; }

void* TronconsCpfg::corps(void* a) {
  static_cast<TronconsCpfg*>(a)->travaille();
  return nullptr;
}

void TronconsCpfg::travaille() {
  const std::size_t n = r_.reprises.size();
  std::unique_lock<std::mutex> v(verrou_);
  // Les copies d'abord : elles rendent les blocs ; un fil sans tronçon à
  // tracer reste tant que le fil principal peut en placer.
  auto copie = [&] { return copies_ && copies_->en_attente(); };
  for (;;) {
    pour_fils_.wait(v, [&] {
      // The window keeps a worker out of a slot still in use: chunk 16 shares slot 0 with chunk 0
      // and can start only once ecrits_ reaches 1. With no chunk left, workers stay only if copies
      // exist and the main thread has chunks still to place.
      return abandon_ || copie() || (suivant_ < n && suivant_ < ecrits_ + EN_ROUTE) ||
             (suivant_ >= n && (!copies_ || ecrits_ >= n));
    });
    if (abandon_) return;
    if (copie()) {
      copie_une(v);
      continue;
    }
    if (suivant_ >= n) return;
    const std::size_t j = suivant_++;
    Troncon& t = troncons_[j % EN_ROUTE];
    v.unlock();
    try {
      trace(j, t);
    } catch (...) {
      // An exception must not leave the thread, so it is parked in the slot and raised again by
      // the main thread when it reaches this chunk.
      t.faute = std::current_exception();
    }
    v.lock();
    t.fait = true;
    // The main thread waits for chunk ecrits_ alone; a later chunk needs no wake-up, its flag
    // being read when its turn comes.
    if (j == ecrits_) pour_ecrivain_.notify_one();
  }
}

void TronconsCpfg::trace(std::size_t j, Troncon& x) {
  const RepriseCpfg& a = r_.reprises[j];
  const bool dernier = j + 1 == r_.reprises.size();
  const std::size_t fin = dernier ? c_.symboles.size() : r_.reprises[j + 1].module;
  RelaisBlocs relais(tampons_, x.blocs);
  Flux scene(relais, Tampons::TAILLE);
  Flux muet(-1, 256);  // la console : un tronçon découpable n'y écrit rien
  DessinCpfg<BoiteTroncon> d{p_, muet, scene, x.boite, nullptr, nullptr, nullptr};
  d.t = a.tortue;
  d.t.budget = budget_;
  // Le segment en attente, noté à un pixel d'une unité : son rayon ici.
  if (d.t.en_cours && p_.reglages.vue->style == StyleLigne::pixel)
    d.t.segment.rayon_debut = d.t.segment.rayon_debut * p_.reglages.unite_pixel;
  d.declarees = a.couleurs;
  d.fond_ecrit = j > 0;
  // Values lie end to end in one array, so the index advances by each module's own count, starting
  // from the one the resume point recorded.
  std::size_t v = a.valeur;
  for (std::size_t k = a.module; k < fin; ++k) {
    const std::uint8_t n = c_.nombres[k];
    d.module(c_.symboles[k], c_.valeurs.data() + v, n);
    v += n;
  }
  if (dernier) d.finit();
  // Pushes the last partial block into x.blocs while the relay still exists.
  scene.vide();
  x.traces = d.traces;
}

void TronconsCpfg::copie_une(std::unique_lock<std::mutex>& v) {
  const Copie c = copies_->sort();
  v.unlock();
  // The copy itself runs unlocked so that others can proceed; the queue's state is touched only
  // with the lock held.
  const bool ok = copies_->execute(c);
  tampons_.rend(c.bloc.octets);
  v.lock();
  copies_->finie(ok);
  if (!ok || copies_->toutes_faites()) pour_ecrivain_.notify_all();
  // Une place de copieur se libère : un fil qui attend la prend.
  if (copies_->en_attente()) pour_fils_.notify_one();
}

void TronconsCpfg::sort(Flux& scene, Troncon& t) {
  if (copies_) {
    std::lock_guard<std::mutex> v(verrou_);
    // Placed blocks are still to be read, so they go back to the pool in copie_une, after their
    // copy.
    copies_->place(t.blocs);
  } else {
    std::vector<std::string_view> textes;
    for (const Bloc& b : t.blocs) textes.emplace_back(b.octets, b.n);
    scene.direct(textes.data(), textes.size());
    for (const Bloc& b : t.blocs) tampons_.rend(b.octets);
  }
  t.blocs.clear();
}

std::uint64_t TronconsCpfg::ecrit(Flux& scene, Boite& boite, Avancement& a) {
  // En mémoire, la scène est copiée par tous les fils à sa place.
  scene.vide();
  const off_t debut =
      projection_utile(scene.fd()) && !scene.en_erreur() ? ::lseek(scene.fd(), 0, SEEK_CUR) : -1;
  if (debut >= 0) {
    // Workers may already be testing copies_, hence the lock around its creation.
    std::lock_guard<std::mutex> v(verrou_);
    projection_.emplace(scene.fd(), static_cast<std::uint64_t>(debut));
    if (projection_->possible()) copies_.emplace(&*projection_, static_cast<std::uint64_t>(debut));
  }
  const std::uint64_t traces = ecrit_troncons(scene, boite, a);
  if (!copies_) return traces;
  {
    // Les dernières copies, le fil principal aidant.
    std::unique_lock<std::mutex> v(verrou_);
    while (!copies_->toutes_faites() && !copies_->faute()) {
      if (copies_->en_attente())
        copie_une(v);
      else
        pour_ecrivain_.wait(v);
    }
  }
  bool copie_ratee = false;
  {
    std::lock_guard<std::mutex> v(verrou_);
    copie_ratee = copies_->faute();
  }
  if (copie_ratee) scene.faute_ailleurs();
  // The final size is the starting offset plus the bytes placed: text already in the file before
  // debut is kept.
  if (!projection_->termine(static_cast<std::uint64_t>(debut) + copies_->octets()))
    scene.faute_ailleurs();
  scene.compte_ailleurs(copies_->octets(), copies_->dernier());
  return traces;
}

std::uint64_t TronconsCpfg::ecrit_troncons(Flux& scene, Boite& boite, Avancement& a) {
  std::uint64_t traces = 0;
  for (std::size_t j = 0; j < r_.reprises.size(); ++j) {
    Troncon& t = troncons_[j % EN_ROUTE];
    bool copie_ratee = false;
    {
      // En attendant, le fil principal copie comme les autres.
      std::unique_lock<std::mutex> v(verrou_);
      while (!t.fait) {
        if (copies_ && copies_->en_attente())
          copie_une(v);
        else
          pour_ecrivain_.wait(v);
      }
      copie_ratee = copies_ && copies_->faute();
    }
    if (t.faute) std::rethrow_exception(t.faute);
    if (copie_ratee) scene.faute_ailleurs();
    sort(scene, t);
    // Dans l'ordre du flux, comme l'aurait élargie un seul fil.
    fond(boite, t.boite);
    traces += t.traces;
    a.passe(traces);
    // The slot is cleared before ecrits_ moves, because that increment lets a worker take it for
    // chunk j + 16.
    t = Troncon{};
    {
      std::lock_guard<std::mutex> v(verrou_);
      ++ecrits_;
    }
    pour_fils_.notify_all();
  }
  return traces;
}
