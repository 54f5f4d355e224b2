#include "course/maillage_course.hpp"

#include <unistd.h>

#include <cmath>
#include <string>
#include <utility>

#include "base/erreur.hpp"

namespace {

// Les ordres d'un lot ; au-delà de LOTS_EN_VOL lots à tracer, le dessin
// attend.
constexpr std::size_t ORDRES_PAR_LOT = 1024;
constexpr std::size_t LOTS_EN_VOL = 8;
// Les octets du dessin d'un lot, ou en attente d'un morceau, au plus.
constexpr std::size_t OCTETS_EN_ATTENTE = 1 << 20;

// En deçà, une tige ne peut pas arrêter le maillage : chacun de ses sommets
// est à moins de trois rayons d'une de ses extrémités, fini et d'au plus
// 241 chiffres avant la virgule.
constexpr double TIGE_SANS_DANGER = 1e239;

bool tige_sans_danger(const Tige& t) {
  const double r = 9 * std::fabs(t.rayon);
  for (const double c : {t.debut.x, t.debut.y, t.debut.z, t.fin.x, t.fin.y, t.fin.z})
    if (!(std::fabs(c) + r < TIGE_SANS_DANGER)) return false;
  return true;
}

}  // namespace

FilMaillage::FilMaillage(Maillage& m, Mesh2Fils& pov)
    : m_(m), pov_(pov), dessin_(pov.dessin()), courant_(std::make_unique<Lot>()) {
  courant_->ordres.reserve(ORDRES_PAR_LOT);
  vus_ = dessin_.octets();
  actif_ = equipe_.lance(
               1,
               [](void* a) -> void* {
                 static_cast<FilMaillage*>(a)->trace();
                 return nullptr;
               },
               this) == 1;
  if (actif_) pov_.fil(this);
}

FilMaillage::~FilMaillage() {
  {
    std::lock_guard<std::mutex> v(verrou_);
    fin_ = true;
    pleins_.clear();
  }
  plein_.notify_all();
  equipe_.rejoint();
  if (actif_) pov_.fil(nullptr);
}

bool FilMaillage::octets(const char* p, std::size_t n) {
  if (!actif_) return false;
  Lot& l = *courant_;
  l.ordres.push_back({Ordre::octets,
                      {},
                      nullptr,
                      static_cast<std::uint32_t>(l.octets.size()),
                      static_cast<std::uint32_t>(n)});
  l.octets.append(p, n);
  if (l.ordres.size() >= ORDRES_PAR_LOT || l.octets.size() >= OCTETS_EN_ATTENTE) envoie();
  return true;
}

// Sur le fil du maillage : les octets du dessin reçus jusqu'ici passent
// avant le morceau qui part.
void FilMaillage::avant_morceau() {
  if (!attente_.empty()) pov_.octets(attente_);
}

void FilMaillage::ajoute(const Ordre& o) {
  // Les octets écrits depuis l'ordre d'avant le précèdent.
  if (dessin_.octets() != vus_) {
    dessin_.vide();
    vus_ = dessin_.octets();
  }
  courant_->ordres.push_back(o);
  if (courant_->ordres.size() >= ORDRES_PAR_LOT) envoie();
}

void FilMaillage::envoie() {
  std::unique_lock<std::mutex> v(verrou_);
  vide_.wait(v, [&] { return faute_ || pleins_.size() < LOTS_EN_VOL; });
  if (faute_) std::rethrow_exception(faute_);
  pleins_.push_back(std::move(courant_));
  if (libres_.empty()) {
    courant_ = std::make_unique<Lot>();
    courant_->ordres.reserve(ORDRES_PAR_LOT);
  } else {
    courant_ = std::move(libres_.back());
    libres_.pop_back();
  }
  plein_.notify_one();
}

void FilMaillage::tige(const Tige& t, const Matiere& matiere) {
  // Le premier arrêt du maillage, ici même, comme lui.
  const Dir cap{t.fin.x - t.debut.x, t.fin.y - t.debut.y, t.fin.z - t.debut.z};
  if (!std::isfinite(cap.x) || !std::isfinite(cap.y) || !std::isfinite(cap.z) ||
      !std::isfinite(t.rayon))
    echec(MESSAGE_NON_FINI);
  if (actif_ && !tige_sans_danger(t)) rejoint();
  if (!actif_) {
    m_.tige(t, matiere);
    return;
  }
  ajoute({Ordre::tige, t, &matiere, 0, 0});
}

void FilMaillage::crochet(bool ouvre) {
  if (!actif_) {
    if (ouvre)
      m_.ouvre();
    else
      m_.ferme();
    return;
  }
  ajoute({ouvre ? Ordre::ouvre : Ordre::ferme, {}, nullptr, 0, 0});
}

void FilMaillage::rejoint() {
  if (!actif_) return;
  if (!courant_->ordres.empty()) envoie();
  {
    std::lock_guard<std::mutex> v(verrou_);
    fin_ = true;
  }
  plein_.notify_all();
  equipe_.rejoint();
  actif_ = false;
  pov_.fil(nullptr);
  if (faute_) std::rethrow_exception(faute_);
  // Ce que le dessin a écrit depuis le dernier morceau, à sa place.
  avant_morceau();
}

void FilMaillage::trace() {
  std::unique_lock<std::mutex> v(verrou_);
  for (;;) {
    plein_.wait(v, [&] { return fin_ || !pleins_.empty(); });
    if (pleins_.empty()) return;
    std::unique_ptr<Lot> l = std::move(pleins_.front());
    pleins_.pop_front();
    v.unlock();
    try {
      for (const Ordre& o : l->ordres) {
        switch (o.genre) {
          case Ordre::tige: m_.tige(o.t, *o.matiere); break;
          case Ordre::ouvre: m_.ouvre(); break;
          case Ordre::ferme: m_.ferme(); break;
          case Ordre::octets:
            attente_.append(l->octets, o.debut, o.n);
            // Rendus plus tôt, dans le même ordre : la mémoire reste bornée.
            if (attente_.size() >= OCTETS_EN_ATTENTE) pov_.octets(attente_);
            break;
        }
      }
    } catch (...) {
      v.lock();
      if (!faute_) faute_ = std::current_exception();
      pleins_.clear();
      vide_.notify_all();
      return;
    }
    l->ordres.clear();
    l->octets.clear();
    v.lock();
    libres_.push_back(std::move(l));
    vide_.notify_one();
  }
}
