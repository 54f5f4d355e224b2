/*
 * Parses the arguments of view-file lines through a cursor holding the line and a position. Small
 * readers skip separators, read one item and advance; each line reader combines them, stores its
 * result in the view and returns null, or returns an error message and leaves the cursor near the
 * place at fault. Results are stored at the end, once the line's arguments have been accepted, so
 * a refused line adds no entry.
 */
#include "definition/arguments_vue_cpfg.hpp"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Les parties de light:, tropism: et torque: : une lettre, puis ses nombres,
// séparés par des blancs, des deux-points ou des virgules.
constexpr std::string_view SEPARATEURS = " \t:,";

bool est_blanc(char x) { return x == ' ' || x == '\t'; }

// Les n nombres d'une partie, séparateurs permis devant chacun.
bool lis_partie(CurseurVue& c, double* v, int n) {
  for (int k = 0; k < n; ++k) {
    saute(c, SEPARATEURS);
    if (!lis_nombre(c, v[k])) return false;
  }
  return true;
}

// La lettre d'une partie (nul au bout de la ligne), à condition qu'aucune
// autre lettre ne la suive : « V: », « V5 », « D 1 », pas « Vue ».
char lis_lettre(CurseurVue& c) {
  saute(c, SEPARATEURS);
  if (c.pos >= c.ligne.size()) return 0;
  const char l = c.ligne[c.pos];
  const char suite = c.pos + 1 < c.ligne.size() ? c.ligne[c.pos + 1] : ' ';
  // '?' belongs to neither caller's set of letters, so a whole word falls into their error branch.
  if ((suite >= 'a' && suite <= 'z') || (suite >= 'A' && suite <= 'Z')) return '?';
  ++c.pos;
  return l;
}

Dir unitaire(Pos p) {
  const double n = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  // A null vector is returned as it is, since dividing by its length would give NaN.
  return n == 0 ? Dir{p.x, p.y, p.z} : Dir{p.x / n, p.y / n, p.z / n};
}

}  // namespace

void saute(CurseurVue& c, std::string_view separateurs) {
  while (c.pos < c.ligne.size() && separateurs.find(c.ligne[c.pos]) != std::string_view::npos)
    ++c.pos;
}

bool au_bout(CurseurVue& c) {
  saute(c);
  return c.pos >= c.ligne.size();
}

bool lis_nombre(CurseurVue& c, double& v) {
  saute(c);
  // Keeps where the item starts, so that a caller refusing it can put the cursor back there.
  c.debut = c.pos;
  const char* debut = c.ligne.c_str() + c.pos;
  char* fin = nullptr;
  const double x = std::strtod(debut, &fin);
  // strtod also accepts "inf" and "nan" and overflows to infinity; the finiteness test refuses all
  // three. On failure v is untouched.
  if (fin == debut || !std::isfinite(x)) return false;
  v = x;
  c.pos += static_cast<std::size_t>(fin - debut);
  return true;
}

bool lis_entier(CurseurVue& c, std::int32_t& v) {
  saute(c);
  c.debut = c.pos;
  const char* debut = c.ligne.c_str() + c.pos;
  char* fin = nullptr;
  // strtol sets errno on overflow but never clears it, so an old ERANGE would refuse a good
  // number. The explicit bounds matter where long is wider than 32 bits.
  errno = 0;
  const long x = std::strtol(debut, &fin, 10);
  if (fin == debut || errno == ERANGE || x < INT32_MIN || x > INT32_MAX) return false;
  v = static_cast<std::int32_t>(x);
  c.pos += static_cast<std::size_t>(fin - debut);
  return true;
}

std::string_view lis_mot(CurseurVue& c) {
  saute(c);
  const std::size_t debut = c.debut = c.pos;
  while (c.pos < c.ligne.size() && !est_blanc(c.ligne[c.pos])) ++c.pos;
  return std::string_view(c.ligne).substr(debut, c.pos - debut);
}

bool lis_virgules(CurseurVue& c, double* v, int n) {
  for (int k = 0; k < n; ++k) {
    // A comma is required between numbers, not before the first; blanks around it are skipped, so
    // "1 , 2" reads as 1 and 2.
    if (k > 0) {
      saute(c);
      if (c.pos >= c.ligne.size() || c.ligne[c.pos] != ',') return false;
      ++c.pos;
    }
    if (!lis_nombre(c, v[k])) return false;
  }
  return true;
}

// Parts may come in any order and a repeated one replaces the earlier; O and V share the position,
// so the last of them also decides whether the light is directional.
const char* lis_lumiere(CurseurVue& c, VueCpfg& vue) {
  LumiereCpfg l;
  for (;;) {
    const std::size_t place = c.pos;
    const char lettre = lis_lettre(c);
    double v[5];
    if (lettre == 0) break;
    // P carries a direction, then the exponent and the cutoff: "P: 0 0 1 2 45" gives spot (0, 0,
    // 1), exposant 2 and coupure 45.
    const int n = lettre == 'P' ? 5 : 3;
    if (std::string_view("OVADSPT").find(lettre) == std::string_view::npos) {
      // lis_lettre may have stepped past the letter; going back and skipping separators again puts
      // the cursor exactly on it.
      c.pos = place;
      saute(c, SEPARATEURS);
      return "O:, V:, A:, D:, S:, P: ou T: est attendu";
    }
    if (!lis_partie(c, v, n))
      return n == 5 ? "cinq nombres sont attendus apr\xE8s P:" : "trois nombres sont attendus";
    if (lettre == 'O' || lettre == 'V') {
      l.directionnelle = lettre == 'V';
      l.position = {v[0], v[1], v[2]};
    } else if (lettre == 'A') {
      l.ambiant = {float(v[0]), float(v[1]), float(v[2])};
    } else if (lettre == 'D') {
      l.diffus = {float(v[0]), float(v[1]), float(v[2])};
    } else if (lettre == 'S') {
      l.speculaire = {float(v[0]), float(v[1]), float(v[2])};
    } else if (lettre == 'P') {
      l.spot = {v[0], v[1], v[2]};
      l.exposant = v[3];
      l.coupure = v[4];
    } else {
      l.attenuation[0] = v[0], l.attenuation[1] = v[1], l.attenuation[2] = v[2];
    }
  }
  // Only the first light sets the view's light direction, so this test must come before the push.
  if (vue.lumieres.empty()) vue.direction_lumiere = unitaire(l.position);
  vue.lumieres.push_back(l);
  return nullptr;
}

const char* lis_tropisme(CurseurVue& c, VueCpfg& vue, bool couple) {
  TropismeCpfg t;
  t.couple = couple;
  bool direction = false;
  for (;;) {
    const std::size_t place = c.pos;
    const char lettre = lis_lettre(c);
    double v[3];
    if (lettre == 0) break;
    if (std::string_view("TAIES").find(lettre) == std::string_view::npos) {
      c.pos = place;
      saute(c, SEPARATEURS);
      return "T:, A:, I:, E: ou S: est attendu";
    }
    if (!lis_partie(c, v, lettre == 'T' ? 3 : 1))
      return lettre == 'T' ? "trois nombres sont attendus apr\xE8s T:" : ATTENDU_NOMBRE;
    if (lettre == 'T') t.direction = {v[0], v[1], v[2]}, direction = true;
    if (lettre == 'A') t.angle = v[0];
    if (lettre == 'I') t.intensite = v[0];
    if (lettre == 'E') t.elasticite = v[0];
    if (lettre == 'S') t.pas = v[0];
  }
  // The other parts can keep their defaults, but a tropism without a direction is refused.
  if (!direction) return "la direction T: x y z est attendue";
  vue.tropismes.push_back(t);
  return nullptr;
}

const char* lis_surface(CurseurVue& c, VueCpfg& vue) {
  SurfaceVueCpfg s;
  const std::string_view id = lis_mot(c);
  if (id.size() != 1) {
    c.pos = c.debut;
    return "l'identifiant d'un caract\xE8re est attendu";
  }
  s.id = static_cast<unsigned char>(id[0]);
  s.fichier = std::string(lis_mot(c));
  if (s.fichier.empty()) return "le nom du fichier est attendu";
  if (!lis_nombre(c, s.taille)) return ATTENDU_NOMBRE;
  // Zéro, un (la texture), deux (s t) ou trois entiers (s t texture).
  std::int32_t n[3];
  // The count read decides the meaning: "3" sets texture 3, "10 12" sets s = 10 and t = 12, "10 12
  // 3" sets all three. Reading stops at the first item that is not an integer, without an error
  // here.
  int k = 0;
  while (k < 3 && lis_entier(c, n[k])) ++k;
  if (k == 1) s.texture = n[0];
  if (k >= 2) {
    if (n[0] < 0 || n[1] < 0) return c.pos = c.debut, "des subdivisions positives sont attendues";
    s.s = static_cast<std::uint32_t>(n[0]), s.t = static_cast<std::uint32_t>(n[1]);
  }
  if (k == 3) s.texture = n[2];
  // The fourteenth surface passes and the fifteenth is refused. The whole line is at fault, so the
  // cursor returns to its first non-blank character.
  if (vue.surfaces.size() >= 14) {
    c.pos = 0;
    saute(c);
    return "au plus 14 surfaces sont permises";
  }
  vue.surfaces.push_back(std::move(s));
  return nullptr;
}

const char* lis_ligne_surface(CurseurVue& c, VueCpfg& vue) {
  const char* f = lis_surface(c, vue);
  // back() is the surface just read only because lis_surface appends on success; after an error it
  // could be an older one, or none.
  if (!f) vue.surfaces.back().genre = 1;
  return f;
}

const char* lis_tsurface(CurseurVue& c, VueCpfg& vue) {
  const char* f = lis_surface(c, vue);
  if (!f) vue.surfaces.back().genre = 2;
  return f;
}

const char* lis_boite(CurseurVue& c, VueCpfg& vue) {
  double v[3][2];
  static constexpr std::string_view AXES[3] = {"x:", "y:", "z:"};
  for (int a = 0; a < 3; ++a) {
    saute(c);
    if (std::string_view(c.ligne).substr(c.pos, 2) != AXES[a])
      return "box: x: a,b y: c,d z: e,f est attendu";
    c.pos += 2;
    if (!lis_virgules(c, v[a], 2))
      return "deux nombres s\xE9par\xE9s par une virgule sont attendus";
  }
  // Values are read by axis but stored by corner: "x: 0,1 y: 2,3 z: 4,5" gives (0, 2, 4) and (1,
  // 3, 5).
  vue.boite = std::array<Pos, 2>{Pos{v[0][0], v[1][0], v[2][0]}, Pos{v[0][1], v[1][1], v[2][1]}};
  return nullptr;
}

// Les fichiers : function: et curve: (fichier [n]), contour: (id fichier).
const char* lis_fonction(CurseurVue& c, VueCpfg& v) {
  const std::string nom(lis_mot(c));
  std::int32_t n = 0;
  if (nom.empty()) return "le nom du fichier est attendu";
  // The count is optional, so the end of the line is tested first: nothing leaves 0, while a
  // malformed or negative count is an error.
  if (!au_bout(c) && (!lis_entier(c, n) || n < 0))
    return "un nombre d'\xE9"
           "chantillons est attendu";
  v.fonctions.emplace_back(nom, static_cast<std::uint32_t>(n));
  return nullptr;
}
// Le jeu remplace les fonctions lues jusque-là.
const char* lis_jeu_de_fonctions(CurseurVue& c, VueCpfg& v) {
  const std::string_view nom = lis_mot(c);
  if (nom.empty()) return "le nom du fichier est attendu";
  v.jeu_de_fonctions = std::string(nom);
  // Functions read after this line are added to the emptied list, so the order of the lines
  // matters.
  v.fonctions.clear();
  return nullptr;
}
const char* lis_courbe(CurseurVue& c, VueCpfg& v) {
  const std::string nom(lis_mot(c));
  // Without a count a curve gets 100 samples; unlike for functions, an explicit 0 is refused.
  std::int32_t n = 100;
  if (nom.empty()) return "le nom du fichier est attendu";
  if (!au_bout(c) && (!lis_entier(c, n) || n < 1))
    return "un nombre d'\xE9"
           "chantillons est attendu";
  v.courbes.emplace_back(nom, static_cast<std::uint32_t>(n));
  return nullptr;
}
const char* lis_contour(CurseurVue& c, VueCpfg& v) {
  std::int32_t id;
  if (!lis_entier(c, id)) return "l'identifiant entier est attendu";
  const std::string_view nom = lis_mot(c);
  if (nom.empty()) return "le nom du fichier est attendu";
  v.contours.emplace_back(id, std::string(nom));
  return nullptr;
}
// La ligne telle qu'écrite, sans ses blancs de tête et de queue.
const char* lis_texture(CurseurVue& c, VueCpfg& v) {
  saute(c);
  std::string_view t = std::string_view(c.ligne).substr(c.pos);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  // Only the ends were trimmed, so blanks inside the text are kept.
  if (t.empty()) return "F: fichier est attendu";
  v.textures.emplace_back(t);
  return nullptr;
}
// Des noms séparés par des blancs, des virgules ou des points-virgules.
const char* lis_scenes_de_fond(CurseurVue& c, VueCpfg& v) {
  std::vector<std::string> noms;
  // Separators are skipped before the first name and after each one, so runs of them yield no
  // empty name: "a, b;;c" gives a, b and c.
  for (saute(c, " \t,;"); c.pos < c.ligne.size(); saute(c, " \t,;")) {
    const std::size_t debut = c.pos;
    while (c.pos < c.ligne.size() &&
           std::string_view(" \t,;").find(c.ligne[c.pos]) == std::string_view::npos)
      ++c.pos;
    noms.push_back(c.ligne.substr(debut, c.pos - debut));
  }
  if (noms.empty()) return "le nom du fichier est attendu";
  // Replaces the list instead of extending it: the last valid line wins, and an empty one leaves
  // the earlier names in place.
  v.scenes_de_fond = std::move(noms);
  return nullptr;
}
