/*
 * Runs the drawing as a pipeline over a ring of LOTS slots: the walk fills one lot, formatting
 * threads turn lots into text and may finish out of order, and one thread writes them by rank. A
 * slot goes from libre through rempli, en_cours and formate back to libre, and that state decides
 * which thread may use its lot outside verrou_. The ranks keep ecrits_ <= donnes_ <= envoyes_. A
 * thread's first exception waits in faute_ until the walk rethrows it. Call lance first, then tige
 * as often as needed, then termine.
 */
#include "course/atelier_cpfg.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

namespace {

// Le même fichier ouvert ?
bool meme_fichier(const struct stat& a, int fd) {
  struct stat b;
  return fd >= 0 && ::fstat(fd, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool atelier_cpfg_possible(const PreparationCpfg& p, const Flux& scene, const Flux& console) {
  for (const std::string& o : p.habillage.objet)
    if (!o.empty()) return false;
  struct stat s;
  // A redirected console can be the scene file itself under another descriptor; matching device
  // and inode numbers reveal it.
  return scene.fd() >= 0 && ::fstat(scene.fd(), &s) == 0 && S_ISREG(s.st_mode) &&
         !meme_fichier(s, console.fd()) && !meme_fichier(s, STDOUT_FILENO) &&
         !meme_fichier(s, STDERR_FILENO);
}

AtelierCpfg::AtelierCpfg(const PreparationCpfg& p, Flux& scene, std::size_t par_lot)
    : p_(p),
      scene_(scene),
      par_lot_(par_lot ? par_lot : 1),
      lots_(LOTS),
      etats_(LOTS, Etat::libre),
      courant_(&lots_[0]),
      octets_ecrits_(scene.octets()),
      texte_(*this, Tampons::TAILLE) {
  for (LotCpfg& l : lots_) l.tiges.reserve(par_lot_);
}

AtelierCpfg::~AtelierCpfg() {
  {
    std::lock_guard<std::mutex> v(verrou_);
    abandon_ = true;
  }
  pour_texte_.notify_all();
  pour_ecrivain_.notify_all();
  equipe_.rejoint();
  for (LotCpfg& l : lots_) vide_lot_cpfg(l, tampons_);
}

// With fils = 8, one writer and up to six formatters start, the caller being the eighth; with 2,
// one formatter is still requested. If either launch fails, abandon_ releases a thread already
// waiting, so the join returns.
bool AtelierCpfg::lance(unsigned fils) {
  if (equipe_.lance(1, corps_ecrivain, this) == 1 &&
      equipe_.lance(fils > 2 ? fils - 2 : 1, corps_texte, this) > 0)
    return true;
  {
    std::lock_guard<std::mutex> v(verrou_);
    abandon_ = true;
  }
  pour_ecrivain_.notify_all();
  equipe_.rejoint();
  return false;
}

char* AtelierCpfg::echange(char* plein, std::size_t n) {
  // Le texte de la marche va au lot en cours, que seul le fil principal tient.
  char* neuf = tampons_.prend();
  if (plein) {
    try {
      courant_->textes.push_back({plein, n, 0});
    } catch (...) {
      tampons_.rend(neuf);
      throw;
    }
  }
  return neuf;
}

void AtelierCpfg::tige(const Tige& t) {
  if (tige_sure(t)) {
    // The value of texte_.octets() marks how much of the walk's own text precedes this stem.
    courant_->tiges.push_back({t.debut, t.fin, t.rayon, texte_.octets(), t.matiere});
    if (courant_->tiges.size() >= par_lot_) envoie();
    return;
  }
  // Écrite ici, après tout ce qui la précède : un arrêt tombe à sa place.
  envoie();
  {
    std::unique_lock<std::mutex> v(verrou_);
    attend_tout_ecrit(v);
    releve_faute();
  }
  MemoTiges memo{};
  trace_tige(scene_, memo, p_.qualite, p_.habillage, t);
}

void AtelierCpfg::envoie() {
  // Flushing comes first, while courant_ still names this lot, because echange appends the flushed
  // block to courant_.
  texte_.vide();
  const std::uint64_t fin = texte_.octets();
  courant_->fin_texte = fin;
  std::unique_lock<std::mutex> v(verrou_);
  etats_[envoyes_ % LOTS] = Etat::rempli;
  ++envoyes_;
  pour_texte_.notify_one();
  const std::size_t i = envoyes_ % LOTS;
  // Lot 24 reuses slot 0, so the walk blocks here until lot 0 is written, which bounds the memory
  // in use.
  pour_marche_.wait(v, [&] { return etats_[i] == Etat::libre || abandon_; });
  releve_faute();
  courant_ = &lots_[i];
  courant_->tiges.clear();
  courant_->debut_texte = fin;
}

void AtelierCpfg::attend_tout_ecrit(std::unique_lock<std::mutex>& v) {
  pour_marche_.wait(v, [&] { return ecrits_ == envoyes_ || abandon_; });
}

void AtelierCpfg::releve_faute() {
  if (faute_) std::rethrow_exception(faute_);
}

void AtelierCpfg::termine() {
  envoie();
  {
    std::unique_lock<std::mutex> v(verrou_);
    attend_tout_ecrit(v);
    releve_faute();
    fin_ = true;
  }
  pour_texte_.notify_all();
  pour_ecrivain_.notify_all();
  equipe_.rejoint();
  std::lock_guard<std::mutex> v(verrou_);
  releve_faute();
}

std::uint64_t AtelierCpfg::octets() const {
  std::lock_guard<std::mutex> v(verrou_);
  return octets_ecrits_;
}

// Call it from a catch block with verrou_ held, since current_exception needs an exception being
// handled. Later faults are dropped, and all three conditions are notified because any side may be
// asleep.
void AtelierCpfg::faute(std::unique_lock<std::mutex>&) {
  if (!faute_) faute_ = std::current_exception();
  abandon_ = true;
  pour_texte_.notify_all();
  pour_ecrivain_.notify_all();
  pour_marche_.notify_all();
}

void AtelierCpfg::met_en_texte() {
  std::unique_lock<std::mutex> v(verrou_);
  for (;;) {
    pour_texte_.wait(v, [&] { return donnes_ < envoyes_ || fin_ || abandon_; });
    if (abandon_ || donnes_ == envoyes_) return;
    const std::uint64_t rang = donnes_++;
    etats_[rang % LOTS] = Etat::en_cours;
    v.unlock();
    try {
      formate_lot_cpfg(lots_[rang % LOTS], p_.qualite, p_.habillage, tampons_);
    } catch (...) {
      v.lock();
      faute(v);
      return;
    }
    v.lock();
    etats_[rang % LOTS] = Etat::formate;
    // If rank 5 is ready before rank 4, nobody is woken; the writer finds 5 ready by itself after
    // writing 4.
    if (rang == ecrits_) pour_ecrivain_.notify_one();
  }
}

void AtelierCpfg::ecrit() {
  std::unique_lock<std::mutex> v(verrou_);
  std::vector<std::string_view> textes;
  for (;;) {
    pour_ecrivain_.wait(v, [&] {
      return (ecrits_ < envoyes_ && etats_[ecrits_ % LOTS] == Etat::formate) || fin_ || abandon_;
    });
    if (abandon_ || !(ecrits_ < envoyes_ && etats_[ecrits_ % LOTS] == Etat::formate)) return;
    LotCpfg& lot = lots_[ecrits_ % LOTS];
    v.unlock();
    std::uint64_t n = 0;
    try {
      textes.clear();
      for (const Bloc& b : lot.sortie) {
        textes.emplace_back(b.octets, b.n);
        n += b.n;
      }
      scene_.direct(textes.data(), textes.size());
    } catch (...) {
      v.lock();
      faute(v);
      return;
    }
    for (const Bloc& b : lot.sortie) tampons_.rend(b.octets);
    lot.sortie.clear();
    v.lock();
    // From here the walk may refill the slot, so its blocks had to be returned and sortie cleared
    // beforehand.
    etats_[ecrits_ % LOTS] = Etat::libre;
    ++ecrits_;
    octets_ecrits_ += n;
    pour_marche_.notify_one();
  }
}

void* AtelierCpfg::corps_texte(void* a) {
  static_cast<AtelierCpfg*>(a)->met_en_texte();
  return nullptr;
}

void* AtelierCpfg::corps_ecrivain(void* a) {
  static_cast<AtelierCpfg*>(a)->ecrit();
  return nullptr;
}
