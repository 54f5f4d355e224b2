#include "course/partage.hpp"

#include <malloc.h>
#include <pthread.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "base/erreur.hpp"
#include "course/dessin.hpp"
#include "derivation/independance.hpp"
#include "derivation/moulinette.hpp"

namespace {

// Taille d'un tampon de morceau.
constexpr std::size_t TAILLE_BLOC = 64 << 10;
// Un morceau qui n'est pas en tête attend au-delà de ce qu'il tient en file.
constexpr std::size_t PLAFOND_MORCEAU = 4 << 20;
// Au-delà de ces octets de tampons tenus, aucun morceau hors tête ne démarre.
constexpr std::size_t LIMITE_MEMOIRE = 40 << 20;

struct Bloc {
  char* octets;
  std::size_t n;
  std::uint64_t tiges;  // tiges du morceau tracées quand le bloc est parti
};

// Ce qu'il faut pour reprendre une dérivation : les cadres, l'état de la
// tortue et sa pile.
struct Tache {
  std::vector<CadreExact> exacts;  // sans les arbres naturels
  std::vector<CadreLieu> lieux;    // avec
  Tortue tortue;
  Pile pile;
};

struct Morceau {
  enum Etat { EN_ATTENTE, EN_COURS, FINI, ERREUR };
  Etat etat = EN_ATTENTE;
  Morceau* suivant = nullptr;
  std::unique_ptr<Tache> tache;  // tant qu'il attend
  std::deque<Bloc> scene, echo;  // à écrire, dans l'ordre
  std::size_t tenu = 0;          // octets de tampons en file
  Boite boite{};
  bool vide = true;  // aucune position : rien à fondre dans la boîte
  std::uint64_t tiges = 0;
  std::exception_ptr erreur;
};

// Les cadres d'une tâche, selon qu'elle suit les lieux des symboles.
template <bool Lieux>
std::vector<Cadre<Lieux>>& cadres_de(Tache& t) {
  if constexpr (Lieux)
    return t.lieux;
  else
    return t.exacts;
}

// La course s'arrête (erreur plus tôt dans le flux) : le morceau se défait.
struct Abandon {};

class Atelier {
 public:
  Atelier(const Partage& p, Flux& console, Flux& scene, Progres* progres)
      : p_(p), console_(console), scene_(scene), progres_(progres),
        independance_(p.g, p.conf.niveau) {}
  ~Atelier();
  Atelier(const Atelier&) = delete;
  Atelier& operator=(const Atelier&) = delete;

  void lance(Boite& boite);

 private:
  class Relais_morceau;
  friend class Relais_morceau;

  void travaille();
  void execute(Morceau* m, std::unique_ptr<Tache> t, bool ecrivain);
  template <bool Nature, bool Aspect>
  void trace(Morceau* m, Tache& t, bool ecrivain);
  template <bool Lieux>
  bool coupe(Morceau* m, Tache& t, std::vector<Cadre<Lieux>>& cadres);
  char* echange(Morceau* m, bool echo, char* plein, std::size_t n, std::uint64_t tiges,
                bool ecrivain);
  void rend(char* b);
  char* nouveau_bloc();
  Morceau* premier_en_attente();
  std::unique_ptr<Tache> prend(Morceau* m);
  void ecrit_tete(std::unique_lock<std::mutex>& verrou);
  void avance_tete(Boite& boite);
  void reveille();
  void joint();

  const Partage& p_;
  Flux& console_;
  Flux& scene_;
  Progres* progres_;
  const Independance independance_;

  std::mutex verrou_;
  std::condition_variable travail_;   // les fils sans morceau
  std::condition_variable tour_;      // les fils dont le morceau attend la tête
  std::condition_variable ecrivain_;  // le fil principal
  unsigned oisifs_ = 0;               // fils qui attendent sur travail_
  unsigned en_tour_ = 0;              // fils qui attendent sur tour_
  Morceau* tete_ = nullptr;
  std::vector<char*> libres_;
  std::size_t tenu_ = 0;        // octets de tampons en file, tous morceaux
  std::size_t en_attente_ = 0;  // morceaux pas encore commencés
  bool abandon_ = false;
  bool fini_ = false;
  std::vector<pthread_t> fils_;
  std::uint64_t tiges_ecrites_ = 0;  // morceaux écrits en entier
  std::uint64_t tiges_tete_ = 0;     // du morceau de tête, déjà écrites
};

// Le relais des tampons d'un flux de morceau (l'écho ou la scène).
class Atelier::Relais_morceau final : public Relais {
 public:
  Relais_morceau(Atelier& a, Morceau* m, bool echo, bool ecrivain)
      : a_(a), m_(m), echo_(echo), ecrivain_(ecrivain) {}
  char* echange(char* plein, std::size_t n) override {
    if (!plein) {
      std::lock_guard<std::mutex> v(a_.verrou_);
      return a_.nouveau_bloc();
    }
    return a_.echange(m_, echo_, plein, n, tiges ? *tiges : 0, ecrivain_);
  }
  void rend(char* tampon) override { a_.rend(tampon); }
  const std::uint64_t* tiges = nullptr;  // le compte du traceur du morceau

 private:
  Atelier& a_;
  Morceau* m_;
  bool echo_, ecrivain_;
};

Atelier::~Atelier() {
  {
    std::lock_guard<std::mutex> v(verrou_);
    abandon_ = true;
  }
  travail_.notify_all();
  tour_.notify_all();
  joint();
  while (tete_) {
    Morceau* m = tete_;
    tete_ = m->suivant;
    for (const Bloc& b : m->echo) delete[] b.octets;
    for (const Bloc& b : m->scene) delete[] b.octets;
    delete m;
  }
  for (char* b : libres_) delete[] b;
}

char* Atelier::nouveau_bloc() {
  if (!libres_.empty()) {
    char* b = libres_.back();
    libres_.pop_back();
    return b;
  }
  return new char[TAILLE_BLOC];
}

void Atelier::rend(char* b) {
  std::lock_guard<std::mutex> v(verrou_);
  try {
    libres_.push_back(b);
  } catch (...) {
    delete[] b;
  }
}

char* Atelier::echange(Morceau* m, bool echo, char* plein, std::size_t n, std::uint64_t tiges,
                       bool ecrivain) {
  std::unique_lock<std::mutex> v(verrou_);
  // Hors tête, un morceau qui tient déjà assez attend son tour.
  auto libre = [&] {
    return abandon_ || m == tete_ || (m->tenu < PLAFOND_MORCEAU && tenu_ < LIMITE_MEMOIRE);
  };
  if (!ecrivain && !libre()) {
    ++en_tour_;
    tour_.wait(v, libre);
    --en_tour_;
  }
  if (abandon_) throw Abandon{};
  // Si la mémoire manque, le tampon plein reste au flux : rien n'a changé.
  std::deque<Bloc>& file = echo ? m->echo : m->scene;
  file.push_back({plein, n, tiges});
  char* b;
  try {
    b = nouveau_bloc();
  } catch (...) {
    file.pop_back();
    throw;
  }
  m->tenu += TAILLE_BLOC;
  tenu_ += TAILLE_BLOC;
  if (m == tete_) {
    if (ecrivain)
      ecrit_tete(v);
    else
      ecrivain_.notify_one();
  }
  return b;
}

Morceau* Atelier::premier_en_attente() {
  if (en_attente_ == 0) return nullptr;
  for (Morceau* m = tete_; m; m = m->suivant)
    if (m->etat == Morceau::EN_ATTENTE) return m;
  return nullptr;
}

// Le morceau en attente passe en cours : sa tâche revient à qui le prend
// (verrou tenu).
std::unique_ptr<Tache> Atelier::prend(Morceau* m) {
  m->etat = Morceau::EN_COURS;
  --en_attente_;
  return std::move(m->tache);
}

void Atelier::ecrit_tete(std::unique_lock<std::mutex>& v) {
  Morceau* h = tete_;
  std::deque<Bloc> echo, scene;
  echo.swap(h->echo);
  scene.swap(h->scene);
  const std::size_t k = (echo.size() + scene.size()) * TAILLE_BLOC;
  h->tenu -= k;
  tenu_ -= k;
  const std::uint64_t tiges = scene.empty() ? tiges_tete_ : scene.back().tiges;
  v.unlock();
  std::vector<std::string_view> textes;
  textes.reserve(echo.size() > scene.size() ? echo.size() : scene.size());
  for (const Bloc& b : echo) textes.emplace_back(b.octets, b.n);
  console_.direct(textes.data(), textes.size());
  textes.clear();
  for (const Bloc& b : scene) textes.emplace_back(b.octets, b.n);
  scene_.direct(textes.data(), textes.size());
  if (progres_) progres_->montre(tiges_ecrites_ + tiges, scene_.octets());
  v.lock();
  tiges_tete_ = tiges;
  for (const Bloc& b : echo) libres_.push_back(b.octets);
  for (const Bloc& b : scene) libres_.push_back(b.octets);
  // De la mémoire rendue : ceux qu'arrêtait la limite peuvent repartir.
  if (tenu_ + k >= LIMITE_MEMOIRE && tenu_ < LIMITE_MEMOIRE) reveille();
}

void Atelier::avance_tete(Boite& boite) {
  Morceau* h = tete_;
  // Dans l'ordre du flux, comme le ferait le pli d'un seul fil : vectMax
  // garde la dernière de deux valeurs égales, vectMin la première.
  if (!h->vide) {
    fond(boite, h->boite);
  }
  tiges_ecrites_ += h->tiges;
  tiges_tete_ = 0;
  tete_ = h->suivant;
  delete h;
  reveille();
}

void Atelier::joint() {
  for (pthread_t f : fils_) ::pthread_join(f, nullptr);
  fils_.clear();
}

void Atelier::reveille() {
  if (oisifs_) travail_.notify_all();
  if (en_tour_) tour_.notify_all();
}

template <bool Lieux>
bool Atelier::coupe(Morceau* m, Tache& t, std::vector<Cadre<Lieux>>& cadres) {
  const Cadre<Lieux> f = cadres.back();
  const std::uint32_t r = p_.conf.niveau - f.profondeur;
  const std::size_t reste = f.reste;
  const char* const fin = f.p + f.reste;
  // Le plus souvent, le groupe ne peut pas atteindre le grain : rien à voir.
  if (static_cast<double>(reste) * independance_.plus_grand(r) <
      static_cast<double>(p_.grain))
    return false;
  // Copier beaucoup de cadres ou d'états pour chaque coupe ne paierait pas.
  if (cadres.size() > 4096 || t.pile.etats.size() > 4096) return false;
  int ouverts = 0;
  const char* q = f.p;
  double symboles = 0;
  for (; q != fin; ++q) {
    const unsigned char s = static_cast<unsigned char>(*q);
    const Crochet k = symbole(s).crochet;
    if (k == Crochet::ouvre) {
      ++ouverts;
    } else if (k == Crochet::ferme) {
      if (--ouverts == 0) break;
    } else if (!independance_.equilibre(s, r)) {
      return false;
    }
    symboles += independance_.symboles(s, r);
  }
  if (q == fin || symboles + 1 < static_cast<double>(p_.grain)) return false;
  auto suite = std::make_unique<Tache>();
  std::vector<Cadre<Lieux>>& c = cadres_de<Lieux>(*suite);
  c = cadres;
  // La suite reprend après le "]" du groupe.
  Cadre<Lieux>& apres = c.back();
  const auto saut = static_cast<std::uint8_t>(q + 1 - f.p);
  apres.p += saut;
  apres.reste = static_cast<std::uint8_t>(apres.reste - saut);
  apres.indice = static_cast<std::uint8_t>(apres.indice + saut);
  suite->tortue = t.tortue;
  suite->pile = t.pile;
  auto n = std::make_unique<Morceau>();
  {
    std::lock_guard<std::mutex> v(verrou_);
    if (en_attente_ >= 4 * p_.fils + 4) return false;
    n->tache = std::move(suite);
    n->suivant = m->suivant;
    m->suivant = n.release();
    ++en_attente_;
    if (oisifs_) travail_.notify_one();
  }
  // Ce fil continue dans le seul groupe, "[" et "]" compris.
  Cadre<Lieux> groupe = f;
  groupe.reste = static_cast<std::uint8_t>(q + 1 - f.p);
  cadres.assign(1, groupe);
  return true;
}

template <bool Nature, bool Aspect>
void Atelier::trace(Morceau* m, Tache& t, bool ecrivain) {
  Relais_morceau re(*this, m, true, ecrivain), rs(*this, m, false, ecrivain);
  Boite boite{};
  std::exception_ptr erreur;
  bool vide = true;
  std::uint64_t tiges = 0;
  {
    Flux echo(re, TAILLE_BLOC), scene(rs, TAILLE_BLOC);
    Dessin tr{p_.r, p_.habillage, p_.conf.qualite, echo, scene, t.tortue, t.pile, boite};
    tr.boite_vide = true;
    rs.tiges = &tr.tiges;
    try {
      auto rien = [](Dessin&) {};
      moulinette<Nature>(
          p_.g, p_.conf.niveau, cadres_de<Nature>(t),
          [&](char c, std::uint64_t lieu) { tr.symbole<Nature, Aspect, true>(c, lieu, rien); },
          [&](std::vector<Cadre<Nature>>& c) { return coupe<Nature>(m, t, c); });
      echo.vide();
      scene.vide();
    } catch (const Abandon&) {
      return;
    } catch (...) {
      // L'écho va jusqu'au symbole fautif compris, comme avec un seul fil.
      erreur = std::current_exception();
      try {
        echo.vide();
      } catch (const Abandon&) {
        return;
      }
    }
    vide = tr.boite_vide;
    tiges = tr.tiges;
  }
  std::lock_guard<std::mutex> v(verrou_);
  m->boite = boite;
  m->vide = vide;
  m->tiges = tiges;
  m->erreur = erreur;
  m->etat = erreur ? Morceau::ERREUR : Morceau::FINI;
  ecrivain_.notify_one();
}

void Atelier::execute(Morceau* m, std::unique_ptr<Tache> t, bool ecrivain) {
  try {
    const bool aspect = p_.conf.aspect.utilise;
    if (p_.r.nature) {
      aspect ? trace<true, true>(m, *t, ecrivain) : trace<true, false>(m, *t, ecrivain);
    } else {
      aspect ? trace<false, true>(m, *t, ecrivain) : trace<false, false>(m, *t, ecrivain);
    }
  } catch (const Abandon&) {
  } catch (...) {
    // Plus de mémoire pour les tampons du morceau, par exemple.
    std::lock_guard<std::mutex> v(verrou_);
    m->erreur = std::current_exception();
    m->etat = Morceau::ERREUR;
    ecrivain_.notify_one();
  }
}

void Atelier::travaille() {
  std::unique_lock<std::mutex> v(verrou_);
  for (;;) {
    if (fini_ || abandon_) return;
    Morceau* e = premier_en_attente();
    // Le morceau de tête démarre toujours ; un autre, si la mémoire le permet.
    if (e && (e == tete_ || tenu_ < LIMITE_MEMOIRE)) {
      std::unique_ptr<Tache> t = prend(e);
      v.unlock();
      execute(e, std::move(t), false);
      v.lock();
      continue;
    }
    ++oisifs_;
    travail_.wait(v);
    --oisifs_;
  }
}

void Atelier::lance(Boite& boite) {
  const Config& c = p_.conf;
  auto racine = std::make_unique<Morceau>();
  racine->tache = std::make_unique<Tache>();
  Tache& t = *racine->tache;
  const std::uint64_t racine_lieu = lieu_racine(c.nature.graine);
  if (p_.r.nature)
    t.lieux.push_back(cadre_de<true>(c.axiome, 0, racine_lieu));
  else
    t.exacts.push_back(cadre_de<false>(c.axiome, 0, racine_lieu));
  t.tortue = {initPos(0, 0, 0), c.direction, c.normale, c.diametre};
  tete_ = racine.release();
  en_attente_ = 1;
  // Des fils sobres en mémoire virtuelle (une limite ulimit -v doit rester
  // tenable) : une pile de 2 Mo, une seule arène de malloc pour tous. Un fil
  // qui ne peut naître n'arrête rien : le fil principal trace lui-même ce
  // que personne ne prend.
#ifdef M_ARENA_MAX
  ::mallopt(M_ARENA_MAX, 1);
#endif
  pthread_attr_t attributs;
  const bool attr = ::pthread_attr_init(&attributs) == 0;
  if (attr) ::pthread_attr_setstacksize(&attributs, 2 << 20);
  for (unsigned i = 0; i < p_.fils; ++i) {
    pthread_t f;
    auto lance_fil = [](void* a) -> void* {
      static_cast<Atelier*>(a)->travaille();
      return nullptr;
    };
    if (::pthread_create(&f, attr ? &attributs : nullptr, lance_fil, this) != 0) break;
    fils_.push_back(f);
  }
  if (attr) ::pthread_attr_destroy(&attributs);
  std::exception_ptr erreur;
  std::unique_lock<std::mutex> v(verrou_);
  for (;;) {
    Morceau* h = tete_;
    if (!h) break;
    if (!h->echo.empty() || !h->scene.empty()) {
      ecrit_tete(v);
    } else if (h->etat == Morceau::FINI) {
      avance_tete(boite);
    } else if (h->etat == Morceau::ERREUR) {
      erreur = h->erreur;
      break;
    } else if (h->etat == Morceau::EN_ATTENTE) {
      // Tous les fils sont pris : le fil principal trace lui-même la tête.
      std::unique_ptr<Tache> tache = prend(h);
      v.unlock();
      execute(h, std::move(tache), true);
      v.lock();
    } else {
      ecrivain_.wait(v);
    }
  }
  fini_ = true;
  abandon_ = erreur != nullptr;
  v.unlock();
  travail_.notify_all();
  tour_.notify_all();
  joint();
  if (erreur) std::rethrow_exception(erreur);
}

}  // namespace

void derive_partage(const Partage& p, Flux& console, Flux& scene, Progres* progres,
                    Boite& boite) {
  Atelier a(p, console, scene, progres);
  a.lance(boite);
}
