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
    if (n < LONGUEUR_MAX) tampon[n++] = *p;
    ++p;
  }
  tampon[n] = 0;
  v = conversion_decimale(tampon);
  return p;
}

}  // namespace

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
  if (*p == ' ' && p[1] != 0) erreur_parametre(2, ligne);
}

double conversion_decimale(const char* s) {
  const char* p = s;
  while (*p == ' ' || *p == '\t') ++p;
  bool negatif = false;
  if (*p == '+' || *p == '-') {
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
  if (n_chiffres == 0) return 0;
  // Exposant : seulement s'il a au moins un chiffre.
  if (*p == 'E' || *p == 'e') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (est_chiffre(*q)) {
      while (est_chiffre(*q)) ++q;
      p = q;
    }
  }
  double v = 0;
  auto r = std::from_chars(chiffres, p, v, std::chars_format::general);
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

std::int32_t conversion_entiere(const char* s) {
  const char* p = s;
  bool negatif = false;
  if (*p == '+' || *p == '-') {
    negatif = *p == '-';
    ++p;
  }
  long long v = 0;
  while (est_chiffre(*p)) {
    if (v <= 2147483648LL) v = v * 10 + (*p - '0');
    ++p;
  }
  if (negatif) v = -v;
  if (v > 2147483647LL) return 2147483647;
  if (v < -2147483648LL) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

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

void lis_param_pos(const char* ligne, Pos& p) {
  char t[LONGUEUR_MAX + 1];
  lis_param_chaine(ligne, t);
  analyse_vect(p.x, p.y, p.z, t);
}

void lis_param_dir(const char* ligne, Dir& d) {
  char t[LONGUEUR_MAX + 1];
  lis_param_chaine(ligne, t);
  analyse_vect(d.x, d.y, d.z, t);
}

void lis_param_nb(const char* ligne, std::int32_t& n) {
  char t[LONGUEUR_MAX + 1];
  lis_param_chaine(ligne, t);
  n = conversion_entiere(t);
}

void lis_param_qual(const char* ligne, std::int32_t& n) { lis_param_nb(ligne, n); }

void lis_param_float(const char* ligne, double& v) {
  char t[LONGUEUR_MAX + 1];
  lis_param_chaine(ligne, t);
  v = static_cast<float>(conversion_decimale(t));
}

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
  };
  for (const auto& e : table)
    if (std::strcmp(mot, e.mot) == 0) return e.code;
  return 255;
}

namespace {

// Réglage numérique : lecture, écho "%f", puis rangement.
void reglage_nombre(const char* ligne, const char* echo, double& champ) {
  double v;
  lis_param_float(ligne, v);
  Flux& out = console();
  out.texte(echo);
  out.nombre(v);
  out.car('\n');
  champ = v;
}

}  // namespace

void modif_config(const char* brut, const char* mot, const char* ligne, int code,
                  Config& conf) {
  Flux& out = console();
  std::int32_t n;
  switch (code) {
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
      std::memcpy(conf.axiome, t, std::strlen(t) + 1);
      break;
    }
    case 8:
      reglage_nombre(ligne, "Angle de rotation d\xE9" "fini \xE0 ", conf.angle1);
      break;
    case 9:
      reglage_nombre(ligne, "Angle de rotation d\xE9" "fini \xE0 ", conf.angle2);
      break;
    case 10:
      reglage_nombre(ligne, "Angle de rotation d\xE9" "fini \xE0 ", conf.angle3);
      break;
    case 11:
      reglage_nombre(ligne, "Facteur d'allongement d\xE9" "fini \xE0 ", conf.allongement);
      break;
    case 12:
      reglage_nombre(ligne, "Facteur de dilatation d\xE9" "fini ", conf.dilatation);
      break;
    case 13:
      reglage_nombre(ligne, "diametre d\xE9" "fini ", conf.diametre);
      break;
    case 255:
      echec(std::string("Ligne : ") + brut + "Motif " + mot + " non reconnu\n");
    default:
      echec(std::string("Cas normalement inaccessible - defaillance du code\n") +
            "Code de mot : " + std::to_string(code) + "\nLigne ||" + brut + "motif : " +
            mot + "\n");
  }
}

void modif_regle(const char* brut, const char* ligne, const char* mot, Regle*& list) {
  if (std::strlen(mot) != 1)
    echec(std::string("Le motif doit \xEAtre de longueur 1\n") + "Motif trop long (" + mot +
          ") dans " + ligne + "\nErreur sur la ligne ||" + brut + "\n");
  char c = mot[0];
  if (!est_lettre(c))
    echec(std::string("Le motif doit \xEAtre une lettre\n") + "Motif errone (" + mot +
          ") dans " + ligne + "\nErreur sur la ligne ||" + brut + "\n");
  if (existe(c, list))
    echec(std::string("Double d\xE9" "finition de la regle ") + c + "\nErreur fatale!\n");
  char production[LONGUEUR_MAX + 1];
  lis_param_chaine(ligne, production);
  list = ajoute(c, production, list);
  Flux& out = console();
  out.texte("Motif ");
  out.car(c);
  out.texte(" => ");
  out.texte(production);
}

void traite(const char* brut, const char* ligne, Config& conf, Regle*& list) {
  if (ligne[0] == 0) return;
  char mot[LONGUEUR_MAX + 1];
  lis_mot(ligne, mot);
  if (ligne[1] == ' ') {
    console().car('\n');
    modif_regle(brut, ligne, mot, list);
  } else {
    modif_config(brut, mot, ligne, analyze_clef(mot), conf);
  }
}

void charge_flux(std::FILE* f, Config& conf, Regle*& list) {
  std::string precedente;
  std::string propre;
  char* brut = nullptr;
  std::size_t taille = 0;
  // Le tampon de getline est rendu quelle que soit l'issue.
  std::unique_ptr<char*, void (*)(char**)> garde(&brut, [](char** b) { std::free(*b); });
  for (;;) {
    errno = 0;
    ssize_t n = getline(&brut, &taille, f);
    // Une erreur de lecture peut couper une ligne que getline rend quand
    // même : l'indicateur d'erreur est regardé après chaque lecture. Sans
    // fin de fichier ni erreur notée, getline a manqué de mémoire.
    if (std::ferror(f) || (n < 0 && !std::feof(f))) {
      if (errno == ENOMEM) throw std::bad_alloc();
      echec("Erreur de lecture pendant le chargement!\n");
    }
    if (n < 0) break;
    // Lue en entier, la ligne ne vaut que jusqu'à un éventuel octet nul.
    nettoie(brut, propre);
    // Le blanc final que laisse un commentaire ou une fin de ligne blanche
    // ne compte pas dans la limite.
    std::size_t longueur = propre.size();
    if (longueur > 0 && propre.back() == ' ') --longueur;
    if (longueur > static_cast<std::size_t>(LONGUEUR_MAX))
      echec(std::string("Ligne trop longue : 79 caracteres au plus hors commentaires et "
                        "blancs\nErreur sur la ligne ||") +
            brut + "\n");
    if (propre != precedente) traite(brut, propre.c_str(), conf, list);
    precedente.swap(propre);
  }
}

void charge(const char* nom, Config& conf, Regle*& list, struct stat* lu) {
  std::FILE* f = std::fopen(nom, "r");
  if (!f) echec("Impossible d'ouvrir le fichier!\n");
  try {
    // Identité du fichier réellement lu, pour refuser de l'écraser ensuite :
    // sans elle, la course s'arrête.
    if (lu && ::fstat(::fileno(f), lu) != 0) {
      if (errno == ENOMEM) throw std::bad_alloc();
      echec("Erreur de lecture pendant le chargement!\n");
    }
    charge_flux(f, conf, list);
  } catch (...) {
    std::fclose(f);
    throw;
  }
  if (std::fclose(f) != 0) echec("BEEEP : ERREUR DE CLOTURE\n");
}
