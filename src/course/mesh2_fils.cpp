#include "course/mesh2_fils.hpp"

#include <unistd.h>

#include <string_view>
#include <utility>

#include "course/maillage_course.hpp"

namespace {

// Le tampon du flux du dessin : ce qu'il écrit hors des mesh2 est rare.
constexpr std::size_t TAMPON_DESSIN = 64 << 10;

}  // namespace

// Un article de la file : des octets du dessin tels quels, ou un morceau et
// son texte, à faire ou fait.
struct Mesh2Fils::Article {
  bool brut = false;
  bool pret = false;
  std::string octets;
  MorceauMaillage morceau;    // à faire
  MorceauMaillage developpe;  // fait
  std::shared_ptr<const std::vector<Matiere>> matieres;
  bool unique = false;
  TexteMesh2 texte;
};

Mesh2Fils::Mesh2Fils(Flux& scene, unsigned fils, std::uint32_t cotes)
    : scene_(scene),
      cercle_(cotes),
      // De quoi occuper chaque fil deux fois : au-delà, le dessin attend.
      limite_(4 * std::size_t{fils} + 4),
      matieres_(std::make_shared<const std::vector<Matiere>>()),
      tampon_(TAMPON_DESSIN),
      dessin_(*this, TAMPON_DESSIN) {
  // En mémoire, les articles sont copiés à leur place par plusieurs fils.
  scene_.vide();
  const off_t debut =
      projection_utile(scene_.fd()) && !scene_.en_erreur() ? ::lseek(scene_.fd(), 0, SEEK_CUR) : -1;
  if (debut >= 0) {
    projection_.emplace(scene_.fd(), static_cast<std::uint64_t>(debut));
    if (!projection_->possible()) projection_.reset();
    debut_ = position_ = static_cast<std::uint64_t>(debut);
  }
  nes_ = equipe_.lance(
      fils - 1,
      [](void* a) -> void* {
        static_cast<Mesh2Fils*>(a)->travaille();
        return nullptr;
      },
      this);
}

Mesh2Fils::~Mesh2Fils() { arrete(); }

void Mesh2Fils::arrete() {
  {
    std::lock_guard<std::mutex> v(verrou_);
    arret_ = true;
  }
  travail_.notify_all();
  equipe_.rejoint();
}

char* Mesh2Fils::echange(char* plein, std::size_t n) {
  if (plein && n && fil_ && fil_->octets(plein, n)) return tampon_.data();
  if (plein && n) {
    std::unique_lock<std::mutex> v(verrou_);
    Article& a = neuf(v);
    a.brut = true;
    a.pret = true;
    a.octets.assign(plein, n);
    range(v, a);
  }
  return tampon_.data();
}

void Mesh2Fils::rend(char*) {}

// Un article libre, une fois la file assez courte ; le fil du dessin aide
// en attendant (un texte à faire, la tête à écrire).
Mesh2Fils::Article& Mesh2Fils::neuf(std::unique_lock<std::mutex>& v) {
  for (;;) {
    if (faute_) std::rethrow_exception(faute_);
    if (file_.size() < limite_) break;
    if (!aide(v)) place_.wait(v);
  }
  if (libres_.empty()) {
    tous_.push_back(std::make_unique<Article>());
    libres_.push_back(tous_.back().get());
  }
  Article* a = libres_.back();
  libres_.pop_back();
  return *a;
}

void Mesh2Fils::range(std::unique_lock<std::mutex>& v, Article& a) {
  file_.push_back(&a);
  if (!a.pret) a_faire_.push_back(&a);
  if (nes_ > 0) {
    travail_.notify_one();
    return;
  }
  // Aucun autre fil : celui du dessin fait tout, tout de suite.
  while (aide(v)) {
  }
  if (faute_) std::rethrow_exception(faute_);
}

// Un pas de travail, s'il y en a : le premier texte à faire, ou la tête
// prête à écrire si personne ne l'écrit.
bool Mesh2Fils::aide(std::unique_lock<std::mutex>& v) {
  if (faute_) return false;
  if (!a_faire_.empty()) {
    Article* a = a_faire_.front();
    a_faire_.pop_front();
    fais(v, *a);
    return true;
  }
  if (!ecriture_ && !file_.empty() && file_.front()->pret) {
    ecrit_tete(v);
    return true;
  }
  return false;
}

void Mesh2Fils::fais(std::unique_lock<std::mutex>& v, Article& a) {
  v.unlock();
  std::exception_ptr e;
  try {
    developpe(a.morceau, cercle_, a.developpe);
    texte_mesh2(a.developpe, *a.matieres, a.unique, a.texte);
  } catch (...) {
    e = std::current_exception();
  }
  v.lock();
  if (e && !faute_) faute_ = e;
  a.pret = true;
  if (faute_) place_.notify_all();
}

// Écrit les articles prêts en tête, verrou rendu le temps d'écrire ; un
// seul fil écrit à la fois.
bool Mesh2Fils::copie(const Article& a, std::uint64_t position) {
  if (a.brut) return projection_->copie(position, a.octets.data(), a.octets.size());
  for (const std::string_view& t : a.texte.tranches) {
    if (!projection_->copie(position, t.data(), t.size())) return false;
    position += t.size();
  }
  return true;
}

void Mesh2Fils::ecrit_tete(std::unique_lock<std::mutex>& v) {
  // Projetée, la scène reçoit plusieurs articles à la fois, chacun à sa
  // place, prise ici dans l'ordre ; sinon un seul fil écrit.
  if (!projection_) ecriture_ = true;
  while (!faute_ && !arret_ && !file_.empty() && file_.front()->pret) {
    Article* a = file_.front();
    file_.pop_front();
    const std::uint64_t n = a->brut ? a->octets.size() : a->texte.octets;
    const std::uint64_t position = position_;
    position_ += n;
    if (projection_) {
      if (a->brut && n)
        dernier_ = a->octets.back();
      else if (!a->brut && !a->texte.tranches.empty() && !a->texte.tranches.back().empty())
        dernier_ = a->texte.tranches.back().back();
      ++en_copie_;
    }
    v.unlock();
    std::exception_ptr e;
    bool ratee = false;
    try {
      if (projection_) {
        ratee = !copie(*a, position);
      } else if (a->brut) {
        scene_.texte(a->octets);
      } else {
        // Ses tranches telles quelles, sans copie par le tampon du flux.
        scene_.direct(a->texte.tranches.data(), a->texte.tranches.size());
      }
    } catch (...) {
      e = std::current_exception();
    }
    v.lock();
    if (projection_) --en_copie_;
    if (ratee) {
      // L'erreur d'écriture d'un seul fil, levée par le flux de la scène
      // (sous le verrou : un seul fil à la fois y touche).
      try {
        scene_.faute_ailleurs();
      } catch (...) {
        e = std::current_exception();
      }
    }
    if (e && !faute_) faute_ = e;
    ecrits_.fetch_add(a->brut ? a->octets.size() : a->texte.octets, std::memory_order_relaxed);
    a->morceau.sommets.clear();
    a->morceau.normales.clear();
    a->morceau.faces.clear();
    a->morceau.uv.clear();
    a->morceau.anneaux.clear();
    a->morceau.groupes.clear();
    a->matieres.reset();
    a->brut = a->pret = false;
    libres_.push_back(a);
  }
  ecriture_ = false;
  place_.notify_all();
}

void Mesh2Fils::travaille() {
  std::unique_lock<std::mutex> v(verrou_);
  while (!arret_) {
    if (!aide(v)) travail_.wait(v);
  }
}

void Mesh2Fils::prend(MorceauMaillage& m, const std::vector<Matiere>& matieres, bool unique) {
  // L'arrêt tombe ici, au même symbole qu'avec un seul fil.
  verifie_mesh2(m, matieres, cercle_);
  // Ce que le dessin a écrit avant ce morceau passe avant lui.
  if (fil_)
    fil_->avant_morceau();
  else
    dessin_.vide();
  if (matieres.size() != matieres_->size())
    matieres_ = std::make_shared<const std::vector<Matiere>>(matieres);
  std::unique_lock<std::mutex> v(verrou_);
  Article& a = neuf(v);
  std::swap(a.morceau.sommets, m.sommets);
  std::swap(a.morceau.normales, m.normales);
  std::swap(a.morceau.faces, m.faces);
  std::swap(a.morceau.uv, m.uv);
  std::swap(a.morceau.anneaux, m.anneaux);
  std::swap(a.morceau.groupes, m.groupes);
  a.matieres = matieres_;
  a.unique = unique;
  range(v, a);
}

void Mesh2Fils::octets(std::string& s) {
  std::unique_lock<std::mutex> v(verrou_);
  Article& a = neuf(v);
  a.brut = true;
  a.pret = true;
  a.octets.swap(s);
  s.clear();
  range(v, a);
}

void Mesh2Fils::morceau(const MorceauMaillage& m, const std::vector<Matiere>& matieres,
                        bool unique) {
  MorceauMaillage copie = m;
  prend(copie, matieres, unique);
}

void Mesh2Fils::acheve() {
  dessin_.vide();
  {
    std::unique_lock<std::mutex> v(verrou_);
    for (;;) {
      if (faute_) break;
      if (file_.empty() && !ecriture_ && en_copie_ == 0) break;
      if (!aide(v)) place_.wait(v);
    }
  }
  arrete();
  if (faute_) std::rethrow_exception(faute_);
  if (projection_) {
    if (!projection_->termine(position_)) scene_.faute_ailleurs();
    scene_.compte_ailleurs(position_ - debut_, dernier_);
  }
}
