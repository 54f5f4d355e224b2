/*
 * Turns raw lines into cleaned lines, words, numbers and vectors. nettoie prepares a line; the
 * lis_param functions then extract its single parameter through lis_param_chaine and convert it,
 * relying on words being separated by one space. The decimal and integer conversions are lenient:
 * they stop at the first character that does not fit and still return a value. est_nombre,
 * analyse_vect_entier and lis_entier_borne instead answer false unless the whole text fits.
 */
#include "definition/lecteurs.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/erreur.hpp"

namespace {

[[noreturn]] void erreur_parametre(int type, const char* ligne) {
  std::string m =
      type == 1 ? "Pas de param\xE8tres de donn\xE9s sur un axiome \xE0 param\xE8tres type 1\n"
                : "Trop de param\xE8tres de donn\xE9s sur un axiome \xE0 param\xE8tres type 2\n";
  echec(m + "zone fautive : " + Saisie{ligne} + "\n");
}

[[noreturn]] void erreur_vecteur(const char* quoi, const char* texte) {
  echec(std::string(quoi) + "chaine presente : " + Saisie{texte} + "\n");
}

// Lit un nombre de vecteur : la plus longue suite de chiffres, '.' et '-'.
const char* lis_composante(const char* p, double& v) {
  char tampon[LONGUEUR_MAX + 1];
  std::size_t n = 0;
  // Signs are accepted anywhere but exponents are not: "1-2" is consumed whole and converts to 1,
  // while "1E5" stops at E and fails the caller's separator test. An empty component gives 0.
  while (est_chiffre(*p) || *p == '.' || *p == '-') {
    if (n < LONGUEUR_MAX) tampon[n++] = *p;
    ++p;
  }
  tampon[n] = 0;
  v = conversion_decimale(tampon);
  return p;
}

}  // namespace

// Runs of blanks become one space and leading ones vanish, but one trailing space can remain: "
// pos\t 3 # x" gives "POS 3 ". Only ASCII letters change case.
void nettoie(const char* brut, std::string& propre) {
  propre.clear();
  bool blanc = false;
  for (const char* p = brut; *p; ++p) {
    char c = *p;
    if (c == ' ' || c == '\t') {
      if (!propre.empty() && !blanc) {
        propre += ' ';
        blanc = true;
      }
    } else if (c == '\n' || c == '\r' || c == '#' || c == '%') {
      break;
    } else {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      propre += c;
      blanc = false;
    }
  }
}

// mot must have room for LONGUEUR_MAX + 1 characters; a longer word is cut there.
void lis_mot(const char* ligne, char* mot) {
  std::size_t n = 0;
  while (ligne[n] && ligne[n] != ' ' && n < LONGUEUR_MAX) {
    mot[n] = ligne[n];
    ++n;
  }
  mot[n] = 0;
}

void lis_param_chaine(const char* ligne, char* sortie) {
  const char* b = std::strchr(ligne, ' ');
  if (!b || b[1] == 0) erreur_parametre(1, ligne);
  const char* p = b + 1;
  std::size_t n = 0;
  while (*p && *p != ' ') {
    if (n < LONGUEUR_MAX) sortie[n++] = *p;
    ++p;
  }
  sortie[n] = 0;
  // A lone space at the end, which nettoie can leave, is accepted; anything after it counts as a
  // second parameter.
  if (*p == ' ' && p[1] != 0) erreur_parametre(2, ligne);
}

// Reads the longest numeric prefix, independently of the locale: "-1.5E2x" gives -150, and text
// without digits gives 0.
double conversion_decimale(const char* s) {
  const char* p = s;
  while (*p == ' ' || *p == '\t') ++p;
  bool negatif = false;
  if (*p == '+' || *p == '-') {
    negatif = *p == '-';
    ++p;
  }
  // The sign is left out because from_chars refuses a leading '+'; it is applied again on return.
  const char* chiffres = p;
  int n_chiffres = 0;
  while (est_chiffre(*p)) ++p, ++n_chiffres;
  if (*p == '.') {
    ++p;
    while (est_chiffre(*p)) ++p, ++n_chiffres;
  }
  if (n_chiffres == 0) return 0;
  // Exposant : seulement s'il a au moins un chiffre.
  if (*p == 'E' || *p == 'e') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    // Without a digit after E, p stays before the E, so "1E+" is read as 1.
    if (est_chiffre(*q)) {
      while (est_chiffre(*q)) ++q;
      p = q;
    }
  }
  double v = 0;
  auto r = std::from_chars(chiffres, p, v, std::chars_format::general);
  // from_chars leaves v unchanged in this case, so the result is rebuilt here. ordre becomes the
  // power of ten of the first nonzero digit: 2 for "123", -3 for "0.005". Added to the written
  // exponent, it gives 400 for "1E400", hence infinity, and -403 for "0.001E-400", hence zero.
  if (r.ec == std::errc::result_out_of_range) {
    // Hors des doubles : l'infini si le nombre est immense, zéro s'il est
    // infime, comme strtod ; si loin des bornes, l'ordre de grandeur décide.
    long long ordre = 0;
    bool point = false, vu = false;
    const char* e = chiffres;
    for (; e < p && *e != 'E' && *e != 'e'; ++e) {
      if (*e == '.') {
        point = true;
      } else if (!vu && *e != '0') {
        vu = true;
        if (point) --ordre;
      } else if (vu && !point) {
        ++ordre;
      } else if (!vu && point) {
        --ordre;
      }
    }
    long long exposant = 0;
    if (e < p) {
      const char* q = e + 1;
      bool moins = *q == '-';
      if (*q == '+' || *q == '-') ++q;
      for (; q < p; ++q)
        if (exposant < 1000000000) exposant = exposant * 10 + (*q - '0');
      if (moins) exposant = -exposant;
    }
    v = ordre + exposant > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negatif ? -v : v;
}

// Leading blanks are not skipped, "12.7" gives 12 and an empty text 0. Values beyond 32 bits are
// clamped to the nearest bound.
std::int32_t conversion_entiere(const char* s) {
  const char* p = s;
  bool negatif = false;
  if (*p == '+' || *p == '-') {
    negatif = *p == '-';
    ++p;
  }
  long long v = 0;
  while (est_chiffre(*p)) {
    // Once past 2147483648 the value stops growing, so it cannot overflow 64 bits, yet it is
    // already large enough for the clamping below.
    if (v <= 2147483648LL) v = v * 10 + (*p - '0');
    ++p;
  }
  if (negatif) v = -v;
  if (v > 2147483647LL) return 2147483647;
  if (v < -2147483648LL) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// Text after '>' is ignored here, unlike in analyse_vect_entier. Components are stored as they are
// read, so x and y may be set before an error is raised.
void analyse_vect(double& x, double& y, double& z, const char* texte) {
  const char* p = texte;
  if (*p != '<') erreur_vecteur("Vecteur attendu - devrait commencer par <\n", texte);
  p = lis_composante(p + 1, x);
  if (*p != ',' && *p != ';') erreur_vecteur("Vecteur attendu - s\xE9parateur , ou ; (1)\n", texte);
  p = lis_composante(p + 1, y);
  if (*p != ',' && *p != ';') erreur_vecteur("Vecteur attendu - s\xE9parateur , ou ; (2)\n", texte);
  p = lis_composante(p + 1, z);
  if (*p != '>') erreur_vecteur("Vecteur attendu - devrait finir par >\n", texte);
}

bool analyse_vect_entier(const char* texte, double& x, double& y, double& z) {
  const char* p = texte;
  if (*p++ != '<') return false;
  double* v[3] = {&x, &y, &z};
  for (int k = 0; k < 3; ++k) {
    const char* fin = p;
    while (*fin && *fin != ',' && *fin != ';' && *fin != '>') ++fin;
    // The first two components end with ',' or ';' and the last with '>'. On false, earlier
    // components may already be written: "<1,2,x>" sets x and y.
    if (k < 2 ? *fin != ',' && *fin != ';' : *fin != '>') return false;
    const std::string c(p, fin);
    if (!est_nombre(c.c_str())) return false;
    *v[k] = conversion_decimale(c.c_str());
    p = fin + 1;
  }
  return *p == 0;
}

namespace {

void lis_param_vecteur(const char* ligne, double& x, double& y, double& z) {
  char t[LONGUEUR_MAX + 1];
  lis_param_chaine(ligne, t);
  analyse_vect(x, y, z, t);
}

}  // namespace

void lis_param_pos(const char* ligne, Pos& p) { lis_param_vecteur(ligne, p.x, p.y, p.z); }

void lis_param_dir(const char* ligne, Dir& d) { lis_param_vecteur(ligne, d.x, d.y, d.z); }

void lis_param_nb(const char* ligne, std::int32_t& n) {
  char t[LONGUEUR_MAX + 1];
  lis_param_chaine(ligne, t);
  n = conversion_entiere(t);
}

void lis_param_qual(const char* ligne, std::int32_t& n) { lis_param_nb(ligne, n); }

void lis_param_float(const char* ligne, double& v) {
  char t[LONGUEUR_MAX + 1];
  lis_param_chaine(ligne, t);
  // The value is rounded to single precision before being stored as a double, so 0.1 becomes about
  // 0.100000001.
  v = static_cast<float>(conversion_decimale(t));
}

// Vrai si tout le mot est un nombre décimal : signe, chiffres, point,
// exposant ; rien d'autre.
bool est_nombre(const char* s) {
  const char* p = s;
  if (*p == '+' || *p == '-') ++p;
  int chiffres = 0;
  while (est_chiffre(*p)) ++p, ++chiffres;
  if (*p == '.') {
    ++p;
    while (est_chiffre(*p)) ++p, ++chiffres;
  }
  if (chiffres == 0) return false;
  // Only a capital E is accepted, as in text passed through nettoie: "1e5" is refused here
  // although conversion_decimale would read it.
  if (*p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    if (!est_chiffre(*p)) return false;
    while (est_chiffre(*p)) ++p;
  }
  return *p == 0;
}

// Un entier non signé écrit en chiffres seuls, au plus maximum ; sinon faux.
bool lis_entier_borne(const char* s, std::uint64_t maximum, std::uint64_t& v) {
  v = 0;
  if (!est_chiffre(*s)) return false;
  for (; est_chiffre(*s); ++s) {
    // v is at most maximum before each multiplication, so this cannot wrap as long as maximum
    // stays under 1.8E18. On refusal v holds a partial value.
    v = v * 10 + static_cast<std::uint64_t>(*s - '0');
    if (v > maximum) return false;
  }
  return *s == 0;
}

// Le deuxième mot de la ligne brute, dans la casse écrite : les blancs et
// tabulations séparent, un commentaire ou la fin de ligne arrête.
std::string parametre_brut(const char* brut) {
  std::string mots[2];
  int n = 0;
  bool dans_mot = false;
  for (const char* p = brut; *p && *p != '\n' && *p != '\r' && *p != '#' && *p != '%'; ++p) {
    if (*p == ' ' || *p == '\t') {
      if (dans_mot) ++n;
      dans_mot = false;
      // Leaving once two words are complete keeps n within the array. With fewer than two words
      // the result is empty.
      if (n == 2) break;
    } else {
      dans_mot = true;
      mots[n] += *p;
    }
  }
  return mots[1];
}

// POV-Ray's own keywords are in lower case, so requiring a capital keeps the name from colliding
// with one of them.
bool identifiant_valide(const std::string& s) {
  if (s.empty() || s.size() > 40 || !est_lettre(s[0])) return false;
  bool majuscule = false;
  for (char c : s) {
    if (!est_lettre(c) && !est_chiffre(c) && c != '_') return false;
    if (c >= 'A' && c <= 'Z') majuscule = true;
  }
  return majuscule;
}

const char* const IDENTIFIANT_INCORRECT =
    "Identifiant POV-Ray incorrect : lettres, chiffres et _, une lettre d'abord, au moins une "
    "majuscule, 40 caract\xE8res au plus";
