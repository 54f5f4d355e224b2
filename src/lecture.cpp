/*
 * Turns a definition file into a filled Config and a list of rules. charge opens the file and
 * charge_flux reads it line by line; each line is cleaned by nettoie, checked for length, skipped
 * when it repeats the one before, then handed to traite. There a one-letter first word leads to
 * modif_regle, and another word goes through analyze_clef to modif_config. The lis_param_* readers
 * share lis_param_chaine, which expects the cleaned form: capitals, single blanks, no leading
 * blank. Accepted lines are echoed to the Flux, and bad input ends in echec.
 */
#include "lecture.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "ecriture.hpp"

namespace {

bool est_chiffre(char c) { return c >= '0' && c <= '9'; }

bool est_lettre(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Type 1 is a missing parameter, the other value a surplus one. Accents are written as single
// Latin-1 bytes.
[[noreturn]] void erreur_parametre(int type, const char* ligne) {
  std::string m = type == 1
                      ? "Pas de param\xE8tres de donn\xE9s sur un axiome \xE0 param\xE8tres type 1\n"
                      : "Trop de param\xE8tres de donn\xE9s sur un axiome \xE0 param\xE8tres type 2\n";
  m += "zone fautive : ";
  m += ligne;
  m += "\n";
  echec(m);
}

[[noreturn]] void erreur_vecteur(const char* quoi, const char* texte) {
  echec(std::string(quoi) + "chaine presente : " + texte + "\n");
}

// Lit un nombre de vecteur : la plus longue suite de chiffres, '.' et '-'.
const char* lis_composante(const char* p, double& v) {
  char tampon[LONGUEUR_MAX + 1];
  std::size_t n = 0;
  while (est_chiffre(*p) || *p == '.' || *p == '-') {
    // Characters beyond the buffer are skipped but still consumed, so the returned pointer stands
    // on the first character after the number, where analyse_vect looks for its separator.
    if (n < LONGUEUR_MAX) tampon[n++] = *p;
    ++p;
  }
  tampon[n] = 0;
  v = conversion_decimale(tampon);
  return p;
}

}  // namespace

void nettoie(const char* brut, std::string& propre) {
  // The caller reuses the same string for each line, so the previous content must go first.
  propre.clear();
  bool blanc = false;
  for (const char* p = brut; *p; ++p) {
    char c = *p;
    if (c == ' ' || c == '\t') {
      // A blank is kept only after a word and only once, so leading blanks vanish. One trailing
      // blank can remain: "f  f+f  # note" gives "F F+F ". Readers further on have to accept it.
      if (!propre.empty() && !blanc) {
        propre += ' ';
        blanc = true;
      }
    } else if (c == '\n' || c == '\r' || c == '#' || c == '%') {
      // Stopping on '\r' as well makes files with CRLF line ends read the same.
      break;
    } else {
      // Only ASCII letters change, whatever the locale; accented bytes pass through untouched.
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      propre += c;
      blanc = false;
    }
  }
}

void lis_mot(const char* ligne, char* mot) {
  std::size_t n = 0;
  // The bound leaves room for the final zero in the 80 bytes of mot; a longer word is cut.
  while (ligne[n] && ligne[n] != ' ' && n < LONGUEUR_MAX) {
    mot[n] = ligne[n];
    ++n;
  }
  mot[n] = 0;
}

void lis_param_chaine(const char* ligne, char* sortie) {
  const char* b = std::strchr(ligne, ' ');
  // Both "AXIOME" and "AXIOME " count as a missing parameter, the second because of the trailing
  // blank nettoie may leave.
  if (!b || b[1] == 0) erreur_parametre(1, ligne);
  const char* p = b + 1;
  std::size_t n = 0;
  while (*p && *p != ' ') {
    if (n < LONGUEUR_MAX) sortie[n++] = *p;
    ++p;
  }
  sortie[n] = 0;
  // A blank followed by the end of the line is accepted; a blank followed by text is a second
  // parameter. "AXIOME F+F " passes, "AXIOME F F" stops, and so does a vector written with inner
  // blanks such as <1, 2, 3>.
  if (*p == ' ' && p[1] != 0) erreur_parametre(2, ligne);
}

// Marks out the number by hand, then gives exactly that range to from_chars. The result does not
// depend on the locale, and words such as INF or NAN never reach the conversion because a digit is
// required first.
double conversion_decimale(const char* s) {
  const char* p = s;
  while (*p == ' ' || *p == '\t') ++p;
  bool negatif = false;
  if (*p == '+' || *p == '-') {
    // The sign is set aside here and applied on return, since from_chars rejects a leading '+'.
    // "-0" therefore gives negative zero.
    negatif = *p == '-';
    ++p;
  }
  const char* chiffres = p;
  int n_chiffres = 0;
  while (est_chiffre(*p)) ++p, ++n_chiffres;
  if (*p == '.') {
    ++p;
    while (est_chiffre(*p)) ++p, ++n_chiffres;
  }
  // Covers "", "-" and ".": without a digit there is nothing to convert.
  if (n_chiffres == 0) return 0;
  // Exposant : seulement s'il a au moins un chiffre.
  if (*p == 'E' || *p == 'e') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (est_chiffre(*q)) {
      while (est_chiffre(*q)) ++q;
      // p moves past the exponent only once a digit is confirmed: "2E" and "2E+" are both read as
      // 2.
      p = q;
    }
  }
  double v = 0;
  auto r = std::from_chars(chiffres, p, v, std::chars_format::general);
  // from_chars leaves v untouched in this case and does not say whether the number was too large
  // or too small, so the order of magnitude is worked out from the text.
  if (r.ec == std::errc::result_out_of_range) {
    // Hors des doubles : l'infini si le nombre est immense, zéro s'il est
    // infime, comme strtod ; si loin des bornes, l'ordre de grandeur décide.
    long long ordre = 0;
    bool point = false, vu = false;
    const char* e = chiffres;
    // ordre becomes the power of ten of the first non-zero digit: 123 gives 2, 0.001 gives -3.
    // Zeros ahead of the point count for nothing; zeros after it lower the order until a non-zero
    // digit appears.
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
    // Accumulation stops once the value reaches a thousand million, so an exponent of any length
    // cannot overflow the long long.
    long long exposant = 0;
    if (e < p) {
      const char* q = e + 1;
      bool moins = *q == '-';
      if (*q == '+' || *q == '-') ++q;
      for (; q < p; ++q)
        if (exposant < 1000000000) exposant = exposant * 10 + (*q - '0');
      if (moins) exposant = -exposant;
    }
    // 1E400 gives 0 + 400, hence infinity; 0.001E-400 gives -3 - 400, hence zero.
    v = ordre + exposant > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negatif ? -v : v;
}

std::int32_t conversion_entiere(const char* s) {
  const char* p = s;
  bool negatif = false;
  if (*p == '+' || *p == '-') {
    negatif = *p == '-';
    ++p;
  }
  long long v = 0;
  while (est_chiffre(*p)) {
    // Digits stop being added once v exceeds 2147483648. The largest value ever multiplied is thus
    // 2147483648, whose product fits in a long long, while v stays beyond the bound so that
    // saturation below still triggers: 99999999999 gives 2147483647.
    if (v <= 2147483648LL) v = v * 10 + (*p - '0');
    ++p;
  }
  if (negatif) v = -v;
  if (v > 2147483647LL) return 2147483647;
  if (v < -2147483648LL) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// Each component is read up to the first character that cannot belong to it, and that character
// must be the expected separator. An empty component is worth 0, so <1,,2> gives 1, 0, 2.
// Exponents are not accepted: <1E3,0,0> stops at the E with message (1).
void analyse_vect(double& x, double& y, double& z, const char* texte) {
  const char* p = texte;
  if (*p != '<') erreur_vecteur("Vecteur attendu - devrait commencer par <\n", texte);
  p = lis_composante(p + 1, x);
  if (*p != ',' && *p != ';')
    erreur_vecteur("Vecteur attendu - s\xE9parateur , ou ; (1)\n", texte);
  p = lis_composante(p + 1, y);
  if (*p != ',' && *p != ';')
    erreur_vecteur("Vecteur attendu - s\xE9parateur , ou ; (2)\n", texte);
  p = lis_composante(p + 1, z);
  if (*p != '>') erreur_vecteur("Vecteur attendu - devrait finir par >\n", texte);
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
  // Rounding to single precision happens before storage, so the double kept is the float's value:
  // 0.1 becomes about 0.1000000015.
  v = static_cast<float>(conversion_decimale(t));
}

// The match is exact and in capitals, so the word must come from a cleaned line. Each code has to
// match a case of modif_config; a keyword added here without one ends in its default branch.
int analyze_clef(const char* mot) {
  static const struct {
    const char* mot;
    int code;
  } table[] = {
      {"NIVEAU", 1},       {"ORIGINE", 2},
      {"DIRECTION", 3},    {"NORMALE", 4},
      {"QUALITE", 5},      {"AXIOME", 6},
      {"ANGLE1", 8},       {"ANGLE2", 9},
      {"ANGLE3", 10},      {"FACTEUR_ALLONGEMENT", 11},
      {"FACTEUR_DILATATION", 12}, {"DIAMETRE", 13},
      {"ITERATIONS", 7},
      // Les arbres naturels.
      {"GRAINE", 14},      {"HASARD_ANGLE", 15},
      {"HASARD_PAS", 16},  {"VARIANTE", 17},
      {"TROPISME", 18},
      // L'aspect des lettres.
      {"TEXTURE", 19},     {"OBJET", 20},
  };
  for (const auto& e : table)
    if (std::strcmp(mot, e.mot) == 0) return e.code;
  return 255;
}

namespace {

// Réglage numérique : lecture, écho "%f", puis rangement.
void reglage_nombre(const char* ligne, const char* echo, double& champ, Flux& out) {
  double v;
  lis_param_float(ligne, v);
  out.texte(echo);
  out.nombre(v);
  out.car('\n');
  // The field receives the very value that was echoed, already rounded by lis_param_float.
  champ = v;
}

[[noreturn]] void valeur_refusee(const char* quoi, const char* ligne) {
  echec(std::string(quoi) + "\nzone fautive : " + ligne + "\n");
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
    v = v * 10 + static_cast<std::uint64_t>(*s - '0');
    // Testing after each digit keeps v at or below maximum before the next multiplication, so the
    // 64 bits cannot overflow with the bounds used here, however long the text.
    if (v > maximum) return false;
  }
  return *s == 0;
}

void reglage_graine(const char* ligne, Nature& n, Flux& out) {
  char t[LONGUEUR_MAX + 1];
  lis_param_chaine(ligne, t);
  std::uint64_t v;
  if (!lis_entier_borne(t, 4294967295u, v))
    valeur_refusee("Graine incorrecte : un entier de 0 \xE0 4294967295 est attendu", ligne);
  // The literal is cut after \xE9 because a hexadecimal escape swallows every hex digit that
  // follows, and the f of "finie" is one. The other messages cut this way have the same need.
  out.texte("Graine du hasard d\xE9" "finie \xE0 ");
  out.entier(static_cast<std::uint32_t>(v));
  out.car('\n');
  n.graine = static_cast<std::uint32_t>(v);
  // 0 is a valid seed, so the value alone could not show that a GRAINE line was read.
  n.graine_lue = true;
}

void reglage_pourcentage(const char* ligne, const char* echo, double& champ, bool& lu,
                         Flux& out) {
  char t[LONGUEUR_MAX + 1];
  lis_param_chaine(ligne, t);
  double v = static_cast<float>(conversion_decimale(t));
  // The range is tested on the value already rounded to single precision: 100.000001 rounds to 100
  // and is accepted. Writing the test as a negation also refuses a value that is not a number.
  if (!est_nombre(t) || !(v >= 0 && v <= 100))
    valeur_refusee("Pourcentage incorrect : un nombre de 0 \xE0 100 est attendu", ligne);
  out.texte(echo);
  out.nombre(v);
  out.texte(" %\n");
  champ = v;
  lu = true;
}

void reglage_tropisme(const char* ligne, Nature& n, Flux& out) {
  Dir d;
  // 77 chiffres au plus par composante : toujours fini.
  lis_param_dir(ligne, d);
  out.texte("Nouveau tropisme : ");
  affiche_Dir(out, d);
  out.car('\n');
  n.tropisme = d;
  n.tropisme_lu = true;
}

// LETTRE:PRODUCTION, ou LETTRE suivie de son poids : F:F[-F]F, F3:F[-F]F.
void reglage_variante(const char* ligne, Nature& n, Flux& out) {
  char t[LONGUEUR_MAX + 1];
  lis_param_chaine(ligne, t);
  // The first colon separates; later ones stay in the production.
  const char* deux_points = std::strchr(t, ':');
  if (!est_lettre(t[0]) || !deux_points)
    valeur_refusee("Variante incorrecte : la forme est LETTRE:PRODUCTION, ou la lettre "
                   "suivie de son poids (F:F[-F]F, F3:F[-F]F)",
                   ligne);
  Variante v{t[0], 1, {}};
  // The text between the letter and the colon is the weight. For F3:F[-F]F it is "3"; for F:F[-F]F
  // it is empty and the weight stays 1. The cast gives both iterators the same type, as the
  // constructor requires.
  std::string poids(static_cast<const char*>(t + 1), deux_points);
  std::uint64_t p = 1;
  // lis_entier_borne accepts 0, so a zero weight has to be refused separately.
  if (!poids.empty() && (!lis_entier_borne(poids.c_str(), 1000000, p) || p == 0))
    valeur_refusee("Poids de variante incorrect : un entier de 1 \xE0 1000000 est attendu",
                   ligne);
  if (deux_points[1] == 0) valeur_refusee("Variante sans production", ligne);
  v.poids = static_cast<std::uint32_t>(p);
  std::memcpy(v.production, deux_points + 1, std::strlen(deux_points + 1) + 1);
  n.variantes.push_back(v);
  out.texte("Variante de ");
  out.car(v.motif);
  out.texte(" (poids ");
  out.entier(v.poids);
  out.texte(") => ");
  out.texte(v.production);
  out.car('\n');
}

// Le deuxième mot de la ligne brute, dans la casse écrite : les blancs et
// tabulations séparent, un commentaire ou la fin de ligne arrête.
std::string parametre_brut(const char* brut) {
  std::string mots[2];
  int n = 0;
  bool dans_mot = false;
  for (const char* p = brut; *p && *p != '\n' && *p != '\r' && *p != '#' && *p != '%'; ++p) {
    if (*p == ' ' || *p == '\t') {
      // Only a blank that ends a word advances n, so leading or repeated blanks do not count.
      // Leaving at 2 keeps the index inside mots.
      if (dans_mot) ++n;
      dans_mot = false;
      if (n == 2) break;
    } else {
      dans_mot = true;
      mots[n] += *p;
    }
  }
  return mots[1];
}

// Un identifiant POV-Ray sûr : lettres, chiffres et soulignés, une lettre
// d'abord, 40 caractères au plus, et au moins une majuscule (les mots de
// POV-Ray sont tous en minuscules : aucun ne peut être pris).
bool identifiant_valide(const std::string& s) {
  if (s.empty() || s.size() > 40 || !est_lettre(s[0])) return false;
  bool majuscule = false;
  for (char c : s) {
    if (!est_lettre(c) && !est_chiffre(c) && c != '_') return false;
    if (c >= 'A' && c <= 'Z') majuscule = true;
  }
  return majuscule;
}

// LETTRE:Identifiant, la casse de l'identifiant gardée telle qu'écrite.
void reglage_aspect(const char* brut, const char* ligne, bool objet, Aspect& a, Flux& out) {
  char t[LONGUEUR_MAX + 1];
  lis_param_chaine(ligne, t);
  if (!(t[0] >= 'A' && t[0] <= 'Z') || t[1] != ':' || t[0] == 'G' || t[0] == 'T')
    valeur_refusee(objet ? "Objet incorrect : la forme est LETTRE:Identifiant (L:Feuille), "
                           "pour une lettre de A \xE0 Z qui trace (ni G ni T)"
                         : "Texture incorrecte : la forme est LETTRE:Identifiant (F:Ecorce), "
                           "pour une lettre de A \xE0 Z qui trace (ni G ni T)",
                   ligne);
  // The name is taken from the raw line because ligne is in capitals. Both words match apart from
  // case, and the test above established a letter and a colon, so substr(2) stays within the
  // string. "F:" gives an empty name, refused next.
  const std::string nom = parametre_brut(brut).substr(2);
  if (!identifiant_valide(nom))
    valeur_refusee("Identifiant POV-Ray incorrect : lettres, chiffres et _, une lettre "
                   "d'abord, au moins une majuscule, 40 caract\xE8res au plus",
                   ligne);
  // t[0] was checked to lie between A and Z, so i runs from 0 to 25.
  const int i = t[0] - 'A';
  (objet ? a.objet[i] : a.texture[i]) = nom;
  a.utilise = true;
  out.texte(objet ? "Objet d\xE9" "fini pour " : "Texture d\xE9" "finie pour ");
  out.car(t[0]);
  out.texte(" : ");
  out.texte(nom);
  out.car('\n');
}

}  // namespace

// Each case reads, echoes, then stores, so a refused parameter leaves its field unchanged. brut
// serves the aspect lines, which need the original case, and the error messages.
void modif_config(const char* brut, const char* mot, const char* ligne, int code,
                  Config& conf, Flux& out) {
  std::int32_t n;
  switch (code) {
    // NIVEAU and ITERATIONS set the same field; the later line in the file wins.
    case 1:
    case 7:
      lis_param_nb(ligne, n);
      out.texte("Niveau de recurrence defini \xE0 ");
      out.entier(static_cast<std::uint32_t>(n));
      out.car('\n');
      conf.niveau = static_cast<std::uint32_t>(n);
      break;
    case 2: {
      Pos p;
      lis_param_pos(ligne, p);
      out.texte("Nouvelle origine : ");
      affiche_Pos(out, p);
      out.car('\n');
      conf.origine = p;
      break;
    }
    case 3:
    case 4: {
      Dir d;
      lis_param_dir(ligne, d);
      out.texte(code == 3 ? "Nouvelle direction : " : "Nouvelle normale : ");
      affiche_Dir(out, d);
      out.car('\n');
      (code == 3 ? conf.direction : conf.normale) = d;
      break;
    }
    case 5:
      lis_param_qual(ligne, n);
      out.texte("Niveau de qualit\xE9 defini \xE0 ");
      out.entier(static_cast<std::uint32_t>(n));
      out.car('\n');
      conf.qualite = static_cast<std::uint32_t>(n);
      break;
    case 6: {
      char t[LONGUEUR_MAX + 1];
      lis_param_chaine(ligne, t);
      out.texte("inscription de l'axiome ");
      out.texte(t);
      out.car('\n');
      // The final zero is copied too, so conf.axiome must hold LONGUEUR_MAX + 1 bytes.
      std::memcpy(conf.axiome, t, std::strlen(t) + 1);
      break;
    }
    case 8:
      reglage_nombre(ligne, "Angle de rotation d\xE9" "fini \xE0 ", conf.angle1, out);
      break;
    case 9:
      reglage_nombre(ligne, "Angle de rotation d\xE9" "fini \xE0 ", conf.angle2, out);
      break;
    case 10:
      reglage_nombre(ligne, "Angle de rotation d\xE9" "fini \xE0 ", conf.angle3, out);
      break;
    case 11:
      reglage_nombre(ligne, "Facteur d'allongement d\xE9" "fini \xE0 ", conf.allongement, out);
      break;
    case 12:
      reglage_nombre(ligne, "Facteur de dilatation d\xE9" "fini ", conf.dilatation, out);
      break;
    case 13:
      reglage_nombre(ligne, "diametre d\xE9" "fini ", conf.diametre, out);
      break;
    case 14:
      reglage_graine(ligne, conf.nature, out);
      break;
    case 15:
      reglage_pourcentage(ligne, "Variation des angles d\xE9" "finie \xE0 ",
                          conf.nature.hasard_angle, conf.nature.hasard_angle_lu, out);
      break;
    case 16:
      reglage_pourcentage(ligne, "Variation des pas d\xE9" "finie \xE0 ",
                          conf.nature.hasard_pas, conf.nature.hasard_pas_lu, out);
      break;
    case 17:
      reglage_variante(ligne, conf.nature, out);
      break;
    case 18:
      reglage_tropisme(ligne, conf.nature, out);
      break;
    case 19:
    case 20:
      reglage_aspect(brut, ligne, code == 20, conf.aspect, out);
      break;
    case 255:
      // No break is needed, since echec does not return.
      echec(std::string("Ligne : ") + brut + "Motif " + mot + " non reconnu\n");
    default:
      echec(std::string("Cas normalement inaccessible - defaillance du code\n") +
            "Code de mot : " + std::to_string(code) + "\nLigne ||" + brut + "motif : " +
            mot + "\n");
  }
}

void modif_regle(const char* brut, const char* ligne, const char* mot, Regle*& list,
                 Flux& out) {
  if (std::strlen(mot) != 1)
    echec(std::string("Le motif doit \xEAtre de longueur 1\n") + "Motif trop long (" + mot +
          ") dans " + ligne + "\nErreur sur la ligne ||" + brut + "\n");
  char c = mot[0];
  if (!est_lettre(c))
    echec(std::string("Le motif doit \xEAtre une lettre\n") + "Motif errone (" + mot +
          ") dans " + ligne + "\nErreur sur la ligne ||" + brut + "\n");
  // Must come before ajoute, so that a letter has at most one rule in the list. Alternative
  // productions go through VARIANTE lines instead.
  if (existe(c, list))
    echec(std::string("Double d\xE9" "finition de la regle ") + c + "\nErreur fatale!\n");
  char production[LONGUEUR_MAX + 1];
  lis_param_chaine(ligne, production);
  // ajoute returns the new head, which replaces the caller's list through the reference.
  list = ajoute(c, production, list);
  out.texte("Motif ");
  out.car(c);
  out.texte(" => ");
  // The echo ends without a newline; traite writes one ahead of each rule.
  out.texte(production);
}

void traite(const char* brut, const char* ligne, Config& conf, Regle*& list, Flux& echo) {
  if (ligne[0] == 0) return;
  char mot[LONGUEUR_MAX + 1];
  lis_mot(ligne, mot);
  // A second character that is a blank means a one-letter first word, hence a rule: "F F+F". A
  // lone "F" without a blank goes to modif_config and is refused as an unknown keyword.
  if (ligne[1] == ' ') {
    echo.car('\n');
    modif_regle(brut, ligne, mot, list, echo);
  } else {
    modif_config(brut, mot, ligne, analyze_clef(mot), conf, echo);
  }
}

namespace {

// Ce qui fait d'une ligne la répétition de la précédente : la ligne
// nettoyée, et pour texture et objet l'identifiant dans sa casse (Ecorce et
// ECORCE sont deux textures).
void cle_de_repetition(const char* brut, const std::string& propre, std::string& cle) {
  cle = propre;
  // The blank in each prefix demands the whole keyword, so a longer word starting the same way
  // does not match.
  if (propre.compare(0, 8, "TEXTURE ") == 0 || propre.compare(0, 6, "OBJET ") == 0) {
    // nettoie stops at a zero byte, so propre never contains one and this separator cannot be
    // confused with its text.
    cle += '\0';
    cle += parametre_brut(brut);
  }
}

}  // namespace

void charge_flux(std::FILE* f, Config& conf, Regle*& list, Flux& echo) {
  std::string precedente;
  std::string propre, cle;
  // A null pointer and a zero size let getline allocate the buffer and enlarge it as needed. The
  // guard below holds the address of brut, not its value, because getline may move the buffer.
  char* brut = nullptr;
  std::size_t taille = 0;
  // Le tampon de getline est rendu quelle que soit l'issue.
  std::unique_ptr<char*, void (*)(char**)> garde(&brut, [](char** b) { std::free(*b); });
  for (;;) {
    // A successful call does not reset errno, so an old ENOMEM could otherwise pass for a lack of
    // memory during this read.
    errno = 0;
    ssize_t n = getline(&brut, &taille, f);
    // Une erreur de lecture peut couper une ligne que getline rend quand
    // même : l'indicateur d'erreur est regardé après chaque lecture. Sans
    // fin de fichier ni erreur notée, getline a manqué de mémoire.
    if (std::ferror(f) || (n < 0 && !std::feof(f))) {
      if (errno == ENOMEM) throw std::bad_alloc();
      echec("Erreur de lecture pendant le chargement!\n");
    }
    // Errors were dealt with above, so a negative result here is the plain end of the file.
    if (n < 0) break;
    // Lue en entier, la ligne ne vaut que jusqu'à un éventuel octet nul.
    nettoie(brut, propre);
    // Le blanc final que laisse un commentaire ou une fin de ligne blanche
    // ne compte pas dans la limite.
    std::size_t longueur = propre.size();
    if (longueur > 0 && propre.back() == ' ') --longueur;
    // With this limit the LONGUEUR_MAX + 1 buffers of the readers hold any word of the line uncut.
    if (longueur > static_cast<std::size_t>(LONGUEUR_MAX))
      echec(std::string("Ligne trop longue : 79 caracteres au plus hors commentaires et "
                        "blancs\nErreur sur la ligne ||") +
            brut + "\n");
    cle_de_repetition(brut, propre, cle);
    // A rule written twice in a row is loaded once instead of stopping on a double definition.
    // Only adjacent lines count: an empty line between them becomes precedente, and the second
    // copy is processed.
    if (cle != precedente) traite(brut, propre.c_str(), conf, list, echo);
    // Swapping avoids a copy; cle is rebuilt on the next turn.
    precedente.swap(cle);
  }
}

void charge(const char* nom, Config& conf, Regle*& list, Flux& echo, struct stat* lu) {
  std::FILE* f = std::fopen(nom, "r");
  if (!f) echec("Impossible d'ouvrir le fichier!\n");
  try {
    // Identité du fichier réellement lu, pour refuser de l'écraser ensuite :
    // sans elle, la course s'arrête.
    if (lu && ::fstat(::fileno(f), lu) != 0) {
      if (errno == ENOMEM) throw std::bad_alloc();
      echec("Erreur de lecture pendant le chargement!\n");
    }
    charge_flux(f, conf, list, echo);
  } catch (...) {
    // An exception leaving the loading must not leave f open; it then continues unchanged to the
    // caller.
    std::fclose(f);
    throw;
  }
  // Kept outside the try block, so that a failed close does not lead to a second fclose on the
  // same file.
  if (std::fclose(f) != 0) echec("BEEEP : ERREUR DE CLOTURE\n");
}
