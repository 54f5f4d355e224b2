#include "scene/maillage.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/erreur.hpp"
#include "base/nombre.hpp"
#include "scene/pov.hpp"
#include "scene/texture_cpfg.hpp"

namespace {

constexpr std::size_t CHIFFRES_MAX_POVRAY = 255;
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

// "%f" sans les zéros de fin (POV-Ray lit la même valeur) : 1.5, 2, 0.
char* court(char* p, double v) {
  if (!std::isfinite(v)) echec(MESSAGE_NON_FINI);
  char* debut = p;
  char* fin = ecris_f(p, v);
  if (static_cast<std::size_t>(fin - debut) - (*debut == '-') > CHIFFRES_MAX_POVRAY)
    echec("Valeur trop grande pour POV-Ray dans la scene : arret du programme\n");
  while (fin[-1] == '0') --fin;
  if (fin[-1] == '.') --fin;
  if (fin - debut == 2 && debut[0] == '-' && debut[1] == '0') {
    debut[0] = '0';
    fin = debut + 1;
  }
  return fin;
}

char* entier(char* p, std::uint64_t v);

// Une composante de normale, à trois décimales : assez pour l'ombrage.
// Arrondie au plus près (la moitié loin de zéro), sans appel de libm.
char* normale_courte(char* p, double v) {
  const bool negatif = v < 0;
  // NOLINTNEXTLINE(bugprone-incorrect-roundings) : positif, la moitié vers le haut voulue
  const auto n = static_cast<std::uint64_t>((negatif ? -v : v) * 1000 + 0.5);
  if (negatif && n) *p++ = '-';
  p = n < 1000 ? (*p = '0', p + 1) : entier(p, n / 1000);
  if (const std::uint64_t f = n % 1000) {
    *p++ = '.';
    *p++ = static_cast<char>('0' + f / 100);
    if (f % 100) {
      *p++ = static_cast<char>('0' + f / 10 % 10);
      if (f % 10) *p++ = static_cast<char>('0' + f % 10);
    }
  }
  return p;
}

char* entier(char* p, std::uint64_t v) {
  char t[24];
  int n = 0;
  do {
    t[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  while (n) *p++ = t[--n];
  return p;
}

}  // namespace

Maillage::Maillage(std::uint32_t cotes, std::uint32_t qualite, SortieMaillage& sortie,
                   SortieTiges* tiges)
    : cotes_(cotes), qualite_(qualite), sortie_(sortie), tiges_(tiges) {
  for (std::uint32_t k = 0; k < cotes_; ++k) {
    cos_.push_back(std::cos(2 * PI * k / cotes_));
    sin_.push_back(std::sin(2 * PI * k / cotes_));
  }
}

std::uint32_t Maillage::sommet(Pos p, Dir n) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) echec(MESSAGE_NON_FINI);
  MorceauMaillage& m = morceau_en_cours_;
  m.sommets.push_back(p);
  m.normales.push_back(n);
  return static_cast<std::uint32_t>(m.sommets.size() - 1);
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

std::uint32_t Maillage::anneau(Pos centre, Dir axe, Dir repere, double rayon, double pente,
                               Dir penche) {
  const Dir b = vect(axe, repere);
  const double cp = std::cos(pente), sp = std::sin(pente);
  const auto premier = static_cast<std::uint32_t>(morceau_en_cours_.sommets.size());
  for (std::uint32_t k = 0; k < cotes_; ++k) {
    const Dir r = plus(fois(repere, cos_[k]), fois(b, sin_[k]));
    sommet(avance(centre, fois(r, rayon)), plus(fois(r, cp), fois(penche, sp)));
  }
  return premier;
}

void Maillage::face(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t texture) {
  morceau_en_cours_.faces.push_back({a, b, c, texture});
  ++total_faces_;
}

// Le tube entre deux anneaux : deux triangles par côté.
void Maillage::tube(std::uint32_t a, std::uint32_t b, std::uint32_t texture) {
  for (std::uint32_t k = 0; k < cotes_; ++k) {
    const std::uint32_t s = k + 1 == cotes_ ? 0 : k + 1;
    face(a + k, a + s, b + s, texture);
    face(a + k, b + s, b + k, texture);
  }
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
  for (std::uint32_t k = 0; k < cotes_; ++k)
    face(a + k, a + (k + 1 == cotes_ ? 0 : k + 1), pointe, texture);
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
  for (std::uint32_t k = 1; k + 1 < cotes_; ++k) face(b, b + k, b + k + 1, br.texture);
}

// Le morceau part ; le suivant commence.
void Maillage::vide(bool unique) {
  sortie_.morceau(morceau_en_cours_, matieres_, unique);
  morceau_en_cours_.sommets.clear();
  morceau_en_cours_.normales.clear();
  morceau_en_cours_.faces.clear();
  ++morceau_;
}

void Maillage::tige(const Tige& t, const Matiere& matiere) {
  Dir cap = ecart(t.fin, t.debut);
  if (!std::isfinite(cap.x) || !std::isfinite(cap.y) || !std::isfinite(cap.z) ||
      !std::isfinite(t.rayon))
    echec(MESSAGE_NON_FINI);
  if (!unitaire(cap)) return;
  if (tiges_) return tiges_->tige(t, cap, matiere);
  if (morceau_en_cours_.faces.size() >= FACES_PAR_MESH2) vide(false);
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
  attente_.push_back(courante_);
  courante_.active = false;
}

void Maillage::ferme() {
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
  if (morceau_en_cours_.faces.empty()) return;
  vide(seul && morceau_ == 0);
}

void Mesh2Pov::morceau(const MorceauMaillage& m, const std::vector<Matiere>& matieres,
                       bool unique) {
  char t[3 * (TAILLE_MAX_F + 1) + 8];
  sommets_.clear();
  normales_.clear();
  faces_.clear();
  uv_.clear();
  if (a_une_image(matieres)) texte_uv(uv_, m.uv);
  for (std::size_t i = 0; i < m.sommets.size(); ++i) {
    char* q = t;
    if (i) {
      *q++ = ',';
      *q++ = '\n';
    }
    *q++ = '<';
    q = court(q, m.sommets[i].x);
    *q++ = ',';
    q = court(q, m.sommets[i].y);
    *q++ = ',';
    q = court(q, m.sommets[i].z);
    *q++ = '>';
    sommets_.append(t, static_cast<std::size_t>(q - t));
    q = t;
    if (i) {
      *q++ = ',';
      *q++ = '\n';
    }
    *q++ = '<';
    q = normale_courte(q, m.normales[i].x);
    *q++ = ',';
    q = normale_courte(q, m.normales[i].y);
    *q++ = ',';
    q = normale_courte(q, m.normales[i].z);
    *q++ = '>';
    normales_.append(t, static_cast<std::size_t>(q - t));
  }
  for (std::size_t i = 0; i < m.faces.size(); ++i) {
    const FaceMaillage& f = m.faces[i];
    char* q = t;
    if (i) {
      *q++ = ',';
      *q++ = '\n';
    }
    *q++ = '<';
    q = entier(q, f.a);
    *q++ = ',';
    q = entier(q, f.b);
    *q++ = ',';
    q = entier(q, f.c);
    *q++ = '>';
    if (f.texture) {
      *q++ = ',';
      q = entier(q, f.texture - 1);
    }
    faces_.append(t, static_cast<std::size_t>(q - t));
  }
  if (!unique || m.faces.size() < 2) {
    ecris(m, matieres, faces_, m.faces.size());
    return;
  }
  // Seul dans l'union : deux mesh2, les mêmes sommets, les faces partagées.
  std::size_t milieu = faces_.find('\n', faces_.size() / 2);
  if (milieu == std::string::npos) milieu = faces_.rfind('\n');
  const std::string_view f(faces_);
  const std::string_view a = f.substr(0, milieu - 1), b = f.substr(milieu + 1);
  const auto n = static_cast<std::size_t>(std::count(a.begin(), a.end(), '\n')) + 1;
  ecris(m, matieres, a, n);
  ecris(m, matieres, b, m.faces.size() - n);
}

void Mesh2Pov::ecris(const MorceauMaillage& m, const std::vector<Matiere>& matieres,
                     std::string_view faces, std::size_t n) {
  const std::uint64_t avant = out_.octets();
  out_.texte("\tmesh2 {\n\t\tvertex_vectors { ");
  out_.texte(std::to_string(m.sommets.size()));
  out_.texte(",\n");
  out_.texte(sommets_);
  out_.texte("\n\t\t}\n\t\tnormal_vectors { ");
  out_.texte(std::to_string(m.sommets.size()));
  out_.texte(",\n");
  out_.texte(normales_);
  out_.texte("\n\t\t}\n");
  if (!uv_.empty()) {
    out_.texte("\t\tuv_vectors { ");
    out_.texte(std::to_string(m.uv.size()));  // les uv d'un morceau texturé seulement
    out_.texte(",\n");
    out_.texte(uv_);
    out_.texte("\n\t\t}\n");
  }
  if (!matieres.empty()) {
    out_.texte("\t\ttexture_list { ");
    out_.texte(std::to_string(matieres.size()));
    for (const Matiere& t : matieres) {
      out_.car(',');
      out_.texte(texte_texture(t));
    }
    out_.texte(" }\n");
  }
  out_.texte("\t\tface_indices { ");
  out_.texte(std::to_string(n));
  out_.texte(",\n");
  out_.texte(faces);
  out_.texte("\n\t\t}\n\t}\n");
  octets_ += out_.octets() - avant;
  ++mesh2_;
}
