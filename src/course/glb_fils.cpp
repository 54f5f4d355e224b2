#include "course/glb_fils.hpp"

#include <algorithm>
#include <utility>

#include "scene/texture_cpfg.hpp"

namespace {

constexpr std::size_t TAMPON_RECUEIL = 64 << 10;
constexpr std::size_t RECUEIL_AU_PLUS = 1 << 20;
// En deçà, un sommet d'un anneau est fini en simple précision.
constexpr double FINI_EN_FLOAT = 1e37;

bool morceau_borne(const MorceauMaillage& m) {
  for (const AnneauAFaire& a : m.anneaux)
    if (!anneau_borne(a, FINI_EN_FLOAT)) return false;
  return true;
}

// Les octets que le morceau m ajoute au fichier, au plus : sommets et
// normales, trois indices par face (un tube en a le plus), les textes de
// ses vues, accesseurs et primitives (trois de chaque par matière).
std::uint64_t octets_au_plus(const MorceauMaillage& m, std::uint32_t cotes) {
  std::uint64_t n = 0;
  std::vector<std::uint32_t> textures;
  for (const AnneauAFaire& a : m.anneaux) n += a.n == 1 ? 1 : cotes;
  for (const FacesAFaire& f : m.groupes)
    if (std::find(textures.begin(), textures.end(), f.texture) == textures.end())
      textures.push_back(f.texture);
  return 24 * n + 24 * std::uint64_t{cotes} * m.groupes.size() + 1024 + 512 * textures.size();
}

}  // namespace

// Un recueil : les octets que le flux de la partie p du Glb a reçus depuis
// le dernier article ; au-delà de RECUEIL_AU_PLUS, hors d'un morceau qu'on
// place, ils partent seuls : la mémoire reste bornée sans morceau (un
// modèle fait de polygones).
struct GlbFils::Recueil final : Relais {
  Recueil(GlbFils& g, int p) : glb(g), partie(p) {}
  GlbFils& glb;
  const int partie;
  std::string octets;
  std::vector<char> tampon = std::vector<char>(TAMPON_RECUEIL);
  Flux flux{*this, TAMPON_RECUEIL};
  char* echange(char* plein, std::size_t n) override {
    if (plein && n) octets.append(plein, n);
    if (octets.size() >= RECUEIL_AU_PLUS && !glb.en_place_) glb.recueille(partie);
    return tampon.data();
  }
  void rend(char*) override {}
};

// Un article de la file : ce que les flux du Glb ont reçu (recu), puis un
// morceau à faire ou fait (s'il y en a un).
struct GlbFils::Article {
  std::string recu[PARTIES_GLB];
  bool morceau = false, pret = false;
  MorceauMaillage differe, developpe;
  MorceauGlb glb;
};

GlbFils::GlbFils(Flux* const (&passages)[PARTIES_GLB], unsigned fils, std::uint32_t cotes)
    : cercle_(cotes), cotes_(cotes), limite_(2 * std::size_t{fils} + 2) {
  for (int p = 0; p < PARTIES_GLB; ++p) {
    passages_[p] = passages[p];
    recueil_.push_back(std::make_unique<Recueil>(*this, p));
    recueils_[p] = &recueil_.back()->flux;
  }
  nes_ = equipe_.lance(
      fils > 1 ? fils - 1 : 1,
      [](void* a) -> void* {
        static_cast<GlbFils*>(a)->travaille();
        return nullptr;
      },
      this);
}

GlbFils::~GlbFils() { arrete(); }

void GlbFils::arrete() {
  {
    std::lock_guard<std::mutex> v(verrou_);
    arret_ = true;
  }
  travail_.notify_all();
  equipe_.rejoint();
}

GlbFils::Article& GlbFils::neuf(std::unique_lock<std::mutex>& v) {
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

void GlbFils::range(std::unique_lock<std::mutex>& v, Article& a) {
  file_.push_back(&a);
  if (!a.pret) a_faire_.push_back(&a);
  if (nes_ > 0) {
    travail_.notify_one();
    return;
  }
  while (aide(v)) {
  }
  if (faute_) std::rethrow_exception(faute_);
}

// Ce que les flux du Glb ont reçu part à son tour, en un article.
void GlbFils::recueille(std::unique_lock<std::mutex>& v) {
  bool rien = true;
  for (auto& r : recueil_) {
    r->flux.vide();
    rien = rien && r->octets.empty();
  }
  if (rien) return;
  Article& a = neuf(v);
  for (int p = 0; p < PARTIES_GLB; ++p) a.recu[p].swap(recueil_[p]->octets);
  a.pret = true;
  range(v, a);
}

void GlbFils::recueille(int p) {
  std::unique_lock<std::mutex> v(verrou_);
  Article& a = neuf(v);
  a.recu[p].swap(recueil_[p]->octets);
  a.pret = true;
  range(v, a);
}

bool GlbFils::aide(std::unique_lock<std::mutex>& v) {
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

void GlbFils::fais(std::unique_lock<std::mutex>& v, Article& a) {
  v.unlock();
  std::exception_ptr e;
  try {
    developpe(a.differe, cercle_, a.developpe);
    convertit_morceau_glb(a.developpe, a.glb);
  } catch (...) {
    e = std::current_exception();
  }
  v.lock();
  if (e && !faute_) faute_ = e;
  a.pret = true;
  if (faute_) place_.notify_all();
}

// Les octets d'un article, chacun dans le passage de sa partie : ce que le
// Glb a reçu, puis le tampon du morceau et le texte de ses positions avant
// ses autres accesseurs.
void GlbFils::ecrit(const Article& a) {
  if (a.morceau) {
    const MorceauGlb& m = a.glb;
    Flux& bin = *passages_[bin_glb];
    bin.texte({reinterpret_cast<const char*>(m.p.data()), 4 * m.p.size()});
    bin.texte({reinterpret_cast<const char*>(m.q.data()), 4 * m.q.size()});
    for (const auto& j : m.jeux) bin.texte({reinterpret_cast<const char*>(j.data()), 4 * j.size()});
    passages_[accesseurs_glb]->texte(m.position);
    g_->corrige(static_cast<std::int64_t>(m.position.size()) - static_cast<std::int64_t>(m.borne));
  }
  for (int p = 0; p < PARTIES_GLB; ++p) passages_[p]->texte(a.recu[p]);
}

void GlbFils::ecrit_tete(std::unique_lock<std::mutex>& v) {
  ecriture_ = true;
  while (!faute_ && !arret_ && !file_.empty() && file_.front()->pret) {
    Article* a = file_.front();
    file_.pop_front();
    v.unlock();
    std::exception_ptr e;
    try {
      ecrit(*a);
    } catch (...) {
      e = std::current_exception();
    }
    v.lock();
    if (e && !faute_) faute_ = e;
    for (std::string& s : a->recu) s.clear();
    a->differe.anneaux.clear();
    a->differe.groupes.clear();
    a->morceau = a->pret = false;
    libres_.push_back(a);
  }
  ecriture_ = false;
  place_.notify_all();
}

void GlbFils::travaille() {
  std::unique_lock<std::mutex> v(verrou_);
  while (!arret_) {
    if (!aide(v)) travail_.wait(v);
  }
}

void GlbFils::prend(MorceauMaillage& m, const std::vector<Matiere>& matieres, bool unique) {
  std::unique_lock<std::mutex> v(verrou_);
  if (a_une_image(matieres) || !morceau_borne(m) || g_->proche(octets_au_plus(m, cotes_))) {
    // Ici même, comme sur un seul fil : l'arrêt tombe à ce morceau.
    v.unlock();
    MorceauMaillage d;
    developpe(m, cercle_, d);
    d.uv = m.uv;
    g_->morceau(d, matieres, unique);
    return;
  }
  recueille(v);
  Article& a = neuf(v);
  v.unlock();
  en_place_ = true;
  try {
    g_->place(m, matieres, cotes_, a.glb);
  } catch (...) {
    en_place_ = false;
    throw;
  }
  en_place_ = false;
  v.lock();
  for (int p = 0; p < PARTIES_GLB; ++p) {
    recueil_[p]->flux.vide();
    a.recu[p].swap(recueil_[p]->octets);
  }
  std::swap(a.differe.anneaux, m.anneaux);
  std::swap(a.differe.groupes, m.groupes);
  a.morceau = true;
  range(v, a);
}

void GlbFils::morceau(const MorceauMaillage& m, const std::vector<Matiere>& matieres, bool unique) {
  MorceauMaillage copie = m;
  prend(copie, matieres, unique);
}

void GlbFils::attend_tout(std::unique_lock<std::mutex>& v) {
  for (;;) {
    if (faute_) std::rethrow_exception(faute_);
    if (file_.empty() && !ecriture_) return;
    if (!aide(v)) place_.wait(v);
  }
}

void GlbFils::rattrape() {
  std::unique_lock<std::mutex> v(verrou_);
  attend_tout(v);
}

void GlbFils::acheve() {
  {
    std::unique_lock<std::mutex> v(verrou_);
    recueille(v);
    attend_tout(v);
  }
  arrete();
}
