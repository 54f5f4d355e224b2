#include "scene/maillage.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/erreur.hpp"
#include "base/nombre.hpp"
#include "scene/mesh2.hpp"

namespace {

constexpr double PI = 3.14159265358979323846;

Dir plus(Dir a, Dir b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Dir fois(Dir a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double scal(Dir a, Dir b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Dir vect(Dir a, Dir b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Dir ecart(Pos a, Pos b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Pos avance(Pos p, Dir d) { return {p.x + d.x, p.y + d.y, p.z + d.z}; }

// Rendue unitaire ; faux si elle est (presque) nulle.
bool unitaire(Dir& d) {
  const double l = std::sqrt(scal(d, d));
  if (!(l > 1e-12)) return false;
  d = fois(d, 1 / l);
  return true;
}

// Un rayon de l'anneau d'axe a : v projeté sur le plan de l'anneau, ou à
// défaut un vecteur quelconque de ce plan.
Dir perpendiculaire(Dir a, Dir v) {
  Dir p = plus(v, fois(a, -scal(v, a)));
  if (unitaire(p)) return p;
  p = vect(a, std::fabs(a.x) < 0.9 ? Dir{1, 0, 0} : Dir{0, 1, 0});
  unitaire(p);
  return p;
}

}  // namespace

Cercle::Cercle(std::uint32_t cotes) : cotes(cotes) {
  for (std::uint32_t k = 0; k < cotes; ++k) {
    cos.push_back(std::cos(2 * PI * k / cotes));
    sin.push_back(std::sin(2 * PI * k / cotes));
  }
}

void developpe_anneau(const AnneauAFaire& a, const Cercle& c, MorceauMaillage& m) {
  if (a.n == 1) {
    m.sommets.push_back(a.centre);
    m.normales.push_back(a.penche);
    return;
  }
  const Dir b = vect(a.axe, a.repere);
  const double cp = std::cos(a.pente), sp = std::sin(a.pente);
  for (std::uint32_t k = 0; k < c.cotes; ++k) {
    const Dir r = plus(fois(a.repere, c.cos[k]), fois(b, c.sin[k]));
    m.sommets.push_back(avance(a.centre, fois(r, a.rayon)));
    m.normales.push_back(plus(fois(r, cp), fois(a.penche, sp)));
  }
}

// Un sommet s'écarte du centre d'au plus deux rayons en chaque coordonnée
// (l'axe et le repère sont unitaires) : huit laissent de la marge.
bool anneau_borne(const AnneauAFaire& a, double borne) {
  const double r = 8 * std::fabs(a.rayon);
  return std::fabs(a.centre.x) + r < borne && std::fabs(a.centre.y) + r < borne &&
         std::fabs(a.centre.z) + r < borne;
}

namespace {

// Les faces d'un groupe, dans l'ordre où le maillage les pose.
void ajoute_faces(const FacesAFaire& f, std::uint32_t cotes, std::vector<FaceMaillage>& faces) {
  const std::uint32_t a = f.a, b = f.b, t = f.texture;
  switch (f.genre) {
    case FacesAFaire::tube:
      // Deux triangles par côté.
      for (std::uint32_t k = 0; k < cotes; ++k) {
        const std::uint32_t s = k + 1 == cotes ? 0 : k + 1;
        faces.push_back({a + k, a + s, b + s, t});
        faces.push_back({a + k, b + s, b + k, t});
      }
      break;
    case FacesAFaire::disque:
      for (std::uint32_t k = 1; k + 1 < cotes; ++k) faces.push_back({a, a + k, a + k + 1, t});
      break;
    case FacesAFaire::pointe:
      for (std::uint32_t k = 0; k < cotes; ++k)
        faces.push_back({a + k, a + (k + 1 == cotes ? 0 : k + 1), b, t});
      break;
  }
}

// Au-delà, un sommet pourrait ne pas être fini : on le calcule pour le
// savoir.
constexpr double SUREMENT_FINI = 1e300;

void verifie_finis(const std::vector<Pos>& s, std::size_t depuis) {
  for (std::size_t i = depuis; i < s.size(); ++i)
    if (!std::isfinite(s[i].x) || !std::isfinite(s[i].y) || !std::isfinite(s[i].z))
      echec(MESSAGE_NON_FINI);
}

}  // namespace

void developpe(const MorceauMaillage& d, const Cercle& c, MorceauMaillage& m) {
  m.sommets.clear();
  m.normales.clear();
  m.faces.clear();
  for (const AnneauAFaire& a : d.anneaux) developpe_anneau(a, c, m);
  for (const FacesAFaire& f : d.groupes) ajoute_faces(f, c.cotes, m.faces);
}

Maillage::Maillage(std::uint32_t cotes, std::uint32_t qualite, SortieMaillage& sortie,
                   SortieTiges* tiges)
    : cotes_(cotes),
      qualite_(qualite),
      sortie_(sortie),
      tiges_(tiges),
      cercle_(cotes),
      differe_(sortie.differe()) {}

// La pointe d'un bout arrondi.
std::uint32_t Maillage::sommet(Pos p, Dir n) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) echec(MESSAGE_NON_FINI);
  MorceauMaillage& m = morceau_en_cours_;
  if (differe_) {
    m.anneaux.push_back({p, {}, {}, n, 0, 0, 1});
  } else {
    m.sommets.push_back(p);
    m.normales.push_back(n);
  }
  return sommets_++;
}

void Maillage::pose(Anneau& a) {
  a.premier = anneau(a.centre, a.axe, a.repere, a.rayon, 0, a.axe);
  a.morceau = morceau_;
}

// Un anneau posé dans un morceau déjà écrit est refait dans celui-ci, au
// moment où une tige s'en sert : une branche qui attend longtemps ne coûte
// rien aux morceaux qu'elle traverse.
void Maillage::assure(Anneau& a) {
  if (a.morceau != morceau_) pose(a);
}

// Différé, l'anneau n'est calculé ici que si un sommet risque de ne pas
// être fini : l'arrêt tombe à la même tige.
std::uint32_t Maillage::anneau(Pos centre, Dir axe, Dir repere, double rayon, double pente,
                               Dir penche) {
  const AnneauAFaire a{centre, axe, repere, penche, rayon, pente, cotes_};
  MorceauMaillage& m = morceau_en_cours_;
  if (differe_) {
    if (!anneau_borne(a, SUREMENT_FINI)) {
      MorceauMaillage essai;
      developpe_anneau(a, cercle_, essai);
      verifie_finis(essai.sommets, 0);
    }
    m.anneaux.push_back(a);
  } else {
    const std::size_t avant = m.sommets.size();
    developpe_anneau(a, cercle_, m);
    verifie_finis(m.sommets, avant);
  }
  const std::uint32_t premier = sommets_;
  sommets_ += cotes_;
  return premier;
}

void Maillage::groupe(FacesAFaire f, std::uint32_t faces) {
  if (differe_)
    morceau_en_cours_.groupes.push_back(f);
  else
    ajoute_faces(f, cotes_, morceau_en_cours_.faces);
  faces_ += faces;
  total_faces_ += faces;
}

void Maillage::tube(std::uint32_t a, std::uint32_t b, std::uint32_t texture) {
  groupe({FacesAFaire::tube, a, b, texture}, 2 * cotes_);
}

// Un bout arrondi sur l'anneau a (d'axe axe) : deux anneaux qui se
// resserrent, puis la pointe, vers sens (axe ou son opposé, au départ).
void Maillage::bout_rond(Pos centre, Dir axe, Dir sens, Dir repere, double rayon, std::uint32_t a,
                         std::uint32_t texture) {
  for (double pente : {PI / 6, PI / 3}) {
    const std::uint32_t b = anneau(avance(centre, fois(sens, rayon * std::sin(pente))), axe, repere,
                                   rayon * std::cos(pente), pente, sens);
    tube(a, b, texture);
    a = b;
  }
  const std::uint32_t pointe = sommet(avance(centre, fois(sens, rayon)), sens);
  groupe({FacesAFaire::pointe, a, pointe, texture}, cotes_);
}

std::uint32_t Maillage::rang_matiere(const Matiere& matiere) {
  if (matiere.vide()) return 0;
  for (std::size_t i = 0; i < matieres_.size(); ++i)
    if (matieres_[i] == matiere) return static_cast<std::uint32_t>(i + 1);
  matieres_.push_back(matiere);
  return static_cast<std::uint32_t>(matieres_.size());
}

// La branche finit : l'anneau de son bout, le tube de sa dernière tige, et
// le bout fermé (un disque, ou arrondi selon la qualité).
void Maillage::termine(Branche& br) {
  if (!br.active) return;
  br.active = false;
  assure(br.depart);
  const Dir repere = perpendiculaire(br.cap, br.depart.repere);
  const std::uint32_t b = anneau(br.bout, br.cap, repere, br.rayon, 0, br.cap);
  tube(br.depart.premier, b, br.texture);
  if (qualite_ == 2 || qualite_ == 3) {
    bout_rond(br.bout, br.cap, br.cap, repere, br.rayon, b, br.texture);
    return;
  }
  // Un disque en éventail sur l'anneau même : ni sommet ni normale de plus,
  // et deux triangles de moins qu'autour d'un centre.
  groupe({FacesAFaire::disque, b, 0, br.texture}, cotes_ - 2);
}

// Le morceau part ; le suivant commence.
void Maillage::vide(bool unique) {
  sortie_.prend(morceau_en_cours_, matieres_, unique);
  morceau_en_cours_.sommets.clear();
  morceau_en_cours_.normales.clear();
  morceau_en_cours_.faces.clear();
  morceau_en_cours_.anneaux.clear();
  morceau_en_cours_.groupes.clear();
  sommets_ = faces_ = 0;
  ++morceau_;
}

void Maillage::tige(const Tige& t, const Matiere& matiere) {
  if (relais_) {
    relais_->tige(t, matiere);
    return;
  }
  Dir cap = ecart(t.fin, t.debut);
  if (!std::isfinite(cap.x) || !std::isfinite(cap.y) || !std::isfinite(cap.z) ||
      !std::isfinite(t.rayon))
    echec(MESSAGE_NON_FINI);
  if (!unitaire(cap)) return;
  if (tiges_) return tiges_->tige(t, cap, matiere);
  if (faces_ >= FACES_PAR_MESH2) vide(false);
  const std::uint32_t tex = rang_matiere(matiere);
  Branche& br = courante_;
  if (br.active && memes_bits(br.bout, t.debut)) {
    // La jointure : un anneau dans le plan bissecteur des deux tiges, du
    // rayon de celle qui part ; le repère suit la branche sans se tordre.
    Dir axe = plus(br.cap, cap);
    if (!unitaire(axe)) axe = cap;
    assure(br.depart);
    Anneau a{t.debut, axe, perpendiculaire(axe, br.depart.repere), t.rayon, 0, 0};
    pose(a);
    tube(br.depart.premier, a.premier, br.texture);
    br.depart = a;
  } else {
    termine(br);
    br.depart = {t.debut, cap, perpendiculaire(cap, t.normale), t.rayon, 0, 0};
    pose(br.depart);
    if (qualite_ == 3)
      bout_rond(t.debut, cap, fois(cap, -1), br.depart.repere, t.rayon, br.depart.premier, tex);
    br.active = true;
  }
  br.bout = t.fin;
  br.cap = cap;
  br.rayon = t.rayon;
  br.texture = tex;
}

void Maillage::ouvre() {
  if (relais_) {
    relais_->crochet(true);
    return;
  }
  attente_.push_back(courante_);
  courante_.active = false;
}

void Maillage::ferme() {
  if (relais_) {
    relais_->crochet(false);
    return;
  }
  termine(courante_);
  if (attente_.empty()) return;
  courante_ = attente_.back();
  attente_.pop_back();
}

void Maillage::finit(bool seul) {
  termine(courante_);
  while (!attente_.empty()) {
    courante_ = attente_.back();
    attente_.pop_back();
    termine(courante_);
  }
  if (faces_ == 0) return;
  vide(seul && morceau_ == 0);
}

Mesh2Pov::Mesh2Pov(Flux& out) : out_(out), texte_(std::make_unique<TexteMesh2>()) {}
Mesh2Pov::~Mesh2Pov() = default;

void Mesh2Pov::morceau(const MorceauMaillage& m, const std::vector<Matiere>& matieres,
                       bool unique) {
  texte_mesh2(m, matieres, unique, *texte_);
  for (const std::string_view t : texte_->tranches) out_.texte(t);
  octets_ += texte_->octets;
  mesh2_ += texte_->mesh2;
}
