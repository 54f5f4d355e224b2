#include "course/fil_glb.hpp"

#include <cmath>
#include <utility>

#include "base/erreur.hpp"
#include "scene/formes.hpp"

namespace {

constexpr std::size_t ORDRES_PAR_LOT = 1024;
constexpr std::size_t LOTS_EN_VOL = 8;
// En deçà, un sommet est fini en simple précision.
constexpr double FINI_EN_FLOAT = 1e37;

bool fini(Pos p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// En deçà, une tige ne peut arrêter ni le maillage ni le Glb : chacun de
// ses sommets est à moins de trois rayons d'une de ses extrémités, fini en
// simple précision.
bool tige_sans_danger(const Tige& t) {
  const double r = 9 * std::fabs(t.rayon);
  for (const double c : {t.debut.x, t.debut.y, t.debut.z, t.fin.x, t.fin.y, t.fin.z})
    if (!(std::fabs(c) + r < FINI_EN_FLOAT)) return false;
  return true;
}

}  // namespace

// Au plus, pour une tige (ou un "]") : huit anneaux et deux sommets, les
// faces de dix tubes, un morceau qui part et sa matière.
FilGlb::FilGlb(Maillage& m, Glb& g, std::uint32_t cotes)
    : m_(m),
      g_(g),
      tige_au_plus_(std::uint64_t{24} * (8 * cotes + 2) + std::uint64_t{720} * cotes + 2048),
      courant_(std::make_unique<Lot>()) {
  taille_vue_ = taille_tracee_ = g.taille();
  courant_->ordres.reserve(ORDRES_PAR_LOT);
  actif_ = equipe_.lance(
               1,
               [](void* a) -> void* {
                 static_cast<FilGlb*>(a)->trace();
                 return nullptr;
               },
               this) == 1;
}

FilGlb::~FilGlb() {
  {
    std::lock_guard<std::mutex> v(verrou_);
    fin_ = true;
    pleins_.clear();
  }
  plein_.notify_all();
  equipe_.rejoint();
}

// Un ordre de plus, qui ajoute au plus octets au fichier : s'il pourrait
// passer la limite, tout revient à ce fil (faux), où l'arrêt tombe juste.
bool FilGlb::ajoute(const Ordre& o, std::uint64_t octets) {
  if (taille_vue_ + (envoyes_ - tracee_jusqu_a_) + octets > g_.limite()) {
    rejoint();
    return false;
  }
  envoyes_ += octets;
  courant_->ordres.push_back(o);
  if (courant_->ordres.size() >= ORDRES_PAR_LOT) envoie();
  return true;
}

std::uint64_t FilGlb::objet_au_plus(const void* nom, const Matiere* matiere) {
  // Son nœud ; à son premier usage, son maillage.
  return objets_vus_.insert({nom, matiere}).second ? std::uint64_t{1} << 16 : 512;
}

void FilGlb::envoie() {
  std::unique_lock<std::mutex> v(verrou_);
  vide_.wait(v, [&] { return faute_ || pleins_.size() < LOTS_EN_VOL; });
  if (faute_) std::rethrow_exception(faute_);
  taille_vue_ = taille_tracee_;
  tracee_jusqu_a_ = jusqu_a_trace_;
  courant_->jusqu_a = envoyes_;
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

void FilGlb::tige(const Tige& t, const Matiere& matiere) {
  // Le premier arrêt du maillage, ici même, comme lui.
  const Dir cap{t.fin.x - t.debut.x, t.fin.y - t.debut.y, t.fin.z - t.debut.z};
  if (!std::isfinite(cap.x) || !std::isfinite(cap.y) || !std::isfinite(cap.z) ||
      !std::isfinite(t.rayon))
    echec(MESSAGE_NON_FINI);
  if (actif_ && !tige_sans_danger(t)) rejoint();
  if (actif_ && ajoute({Ordre::tige, t, &matiere, {}, 0, 0}, tige_au_plus_)) return;
  m_.tige(t, matiere);
}

void FilGlb::crochet(bool ouvre) {
  if (actif_ && ajoute({ouvre ? Ordre::ouvre : Ordre::ferme, {}, nullptr, {}, 0, 0},
                       ouvre ? 0 : tige_au_plus_))
    return;
  ouvre ? m_.ouvre() : m_.ferme();
}

void FilGlb::objet(std::string_view nom, const Matiere& matiere, const Tige& t) {
  // Son repère et sa place finis : sinon, l'arrêt ici même.
  Dir x, y, z;
  if (actif_ && repere_tige(t, x, y, z) &&
      !(fini(t.debut) && fini({x.x, x.y, x.z}) && fini({y.x, y.y, y.z}) && fini({z.x, z.y, z.z})))
    rejoint();
  if (actif_ && ajoute({Ordre::objet, t, &matiere, nom, 0, 0}, objet_au_plus(nom.data(), &matiere)))
    return;
  g_.objet(nom, matiere, t);
}

void FilGlb::sphere(Pos centre, double rayon, const Matiere& matiere) {
  if (actif_ && !(fini(centre) && std::isfinite(rayon))) rejoint();
  Tige t{};
  t.debut = centre;
  t.rayon = rayon;
  if (actif_ && ajoute({Ordre::sphere, t, &matiere, {}, 0, 0}, objet_au_plus(nullptr, &matiere)))
    return;
  g_.sphere(centre, rayon, matiere);
}

void FilGlb::polygone(const std::vector<Pos>& sommets, const Matiere& matiere) {
  if (actif_)
    for (const Pos& p : sommets)
      if (!(std::fabs(p.x) < FINI_EN_FLOAT && std::fabs(p.y) < FINI_EN_FLOAT &&
            std::fabs(p.z) < FINI_EN_FLOAT)) {
        rejoint();
        break;
      }
  if (actif_) {
    std::vector<Pos>& s = courant_->sommets;
    const auto debut = static_cast<std::uint32_t>(s.size());
    s.insert(s.end(), sommets.begin(), sommets.end());
    if (ajoute(
            {Ordre::polygone, {}, &matiere, {}, debut, static_cast<std::uint32_t>(sommets.size())},
            36 * std::uint64_t{sommets.size()} + 1024))
      return;
  }
  g_.polygone(sommets, matiere);
}

void FilGlb::rejoint() {
  if (!actif_) return;
  if (!courant_->ordres.empty()) envoie();
  {
    std::lock_guard<std::mutex> v(verrou_);
    fin_ = true;
  }
  plein_.notify_all();
  equipe_.rejoint();
  actif_ = false;
  if (faute_) std::rethrow_exception(faute_);
}

void FilGlb::joue(const Lot& l, std::vector<Pos>& s) {
  for (const Ordre& o : l.ordres) {
    switch (o.genre) {
      case Ordre::tige: m_.tige(o.t, *o.matiere); break;
      case Ordre::ouvre: m_.ouvre(); break;
      case Ordre::ferme: m_.ferme(); break;
      case Ordre::objet: g_.objet(o.nom, *o.matiere, o.t); break;
      case Ordre::sphere: g_.sphere(o.t.debut, o.t.rayon, *o.matiere); break;
      case Ordre::polygone:
        s.assign(l.sommets.begin() + o.debut, l.sommets.begin() + o.debut + o.n);
        g_.polygone(s, *o.matiere);
        break;
    }
  }
}

void FilGlb::trace() {
  std::vector<Pos> s;
  std::unique_lock<std::mutex> v(verrou_);
  for (;;) {
    plein_.wait(v, [&] { return fin_ || !pleins_.empty(); });
    if (pleins_.empty()) return;
    std::unique_ptr<Lot> l = std::move(pleins_.front());
    pleins_.pop_front();
    v.unlock();
    try {
      joue(*l, s);
    } catch (...) {
      v.lock();
      if (!faute_) faute_ = std::current_exception();
      pleins_.clear();
      vide_.notify_all();
      return;
    }
    l->ordres.clear();
    l->sommets.clear();
    const std::uint64_t taille = g_.taille();
    v.lock();
    taille_tracee_ = taille;
    jusqu_a_trace_ = l->jusqu_a;
    libres_.push_back(std::move(l));
    vide_.notify_one();
  }
}
