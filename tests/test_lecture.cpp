// Lecture : nettoyage des lignes et conversions de nombres, au bit près.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "definition/chargement.hpp"
#include "definition/directives.hpp"
#include "definition/lecteurs.hpp"
#include "definition/regles.hpp"

namespace {

// Gives nettoie a fresh string at each call, so nothing left from an earlier line can reach the
// result.
std::string propre(const char* brut) {
  std::string s;
  nettoie(brut, s);
  return s;
}

// The line needs a first word before the number, hence the "X " of the cases below: the reader
// looks for its parameter after that word. v has no starting value, so an expected 0 has to be
// stored by the reader itself.
double nombre(const char* ligne) {
  double v;
  lis_param_float(ligne, v);
  return v;
}

// Une ligne de directive, comme la lit le chargement ; rend l'écho.
std::string directive(const std::string& brut, Config& c) {
  // Follows the steps of a load for one line: clean it, take its first word, find the code of that
  // word, apply it. modif_config gets the raw line as well as the cleaned one, because cleaning
  // puts letters in capitals and a name such as Ecorce must come out as it was written.
  const std::string p = propre(brut.c_str());
  char mot[80];
  lis_mot(p.c_str(), mot);
  Flux echo;
  modif_config(brut.c_str(), mot, p.c_str(), analyze_clef(mot), c, echo);
  return echo.contenu();
}

// Captures the summary as one string, so that a test can compare it whole with the default one or
// look for a single line in it.
std::string resume(const Config& c) {
  Flux f;
  resume_conf(f, c);
  return f.contenu();
}

// Le texte sans ses lignes qui commencent par debut.
std::string sans_lignes(const std::string& t, const std::string& debut) {
  // fin is one past the newline, so a dropped line takes its newline with it, and a last line
  // without one ends at the size of the text. With debut "B", "A\nB1\nC" is cut at 0, 2 and 5 and
  // gives "A\nC".
  std::string r;
  for (std::size_t i = 0; i < t.size();) {
    std::size_t fin = t.find('\n', i);
    fin = fin == std::string::npos ? t.size() : fin + 1;
    if (t.compare(i, debut.size(), debut) != 0) r.append(t, i, fin - i);
    i = fin;
  }
  return r;
}

// L'écho du chargement d'un texte entier.
std::string charge_texte(std::string texte) {
  // The text is taken by value because fmemopen wants a buffer it may write to. The stream reads
  // straight from that buffer, so texte has to live until fclose.
  std::FILE* f = fmemopen(texte.data(), texte.size(), "r");
  Config c;
  ListeRegles l;
  Flux echo;
  charge_flux(f, c, l.tete, echo);
  std::fclose(f);
  return echo.contenu();
}

}  // namespace

// Leading blanks go and a run of blanks or tabs shrinks to one space, so a trailing comment can
// leave one space behind: "NIVEAU 3 ". A comment sign cuts even inside a word, as in a%b. \v and
// \f are not blanks here, and accented bytes keep their case since capitals are made for ASCII
// letters alone.
TEST(Nettoie, Exemples) {
  const std::pair<const char*, const char*> cas[] = {
      {"  niveau\t3  % profondeur\n", "NIVEAU 3 "},
      {"a f[+f]f\r\n", "A F[+F]F"},
      {"\t  \n", ""},
      {"axiome a%b\n", "AXIOME A"},
      {"# tout un commentaire\n", ""},
      {"x\vy\fz  w", "X\vY\fZ W"},
      {"\xE9t\xE9 \xE0", "\xE9T\xE9 \xE0"},
  };
  for (auto& [brut, attendu] : cas) EXPECT_EQ(propre(brut), attendu) << brut;
}

// One space after the parameter is accepted, since cleaning can leave it there. Type 1 means
// nothing follows the word, with or without that space; type 2 means a second parameter follows.
TEST(Parametres, ChaineEtErreurs) {
  char t[80];
  lis_param_chaine("AXIOME F+F", t);
  EXPECT_STREQ(t, "F+F");
  lis_param_chaine("AXIOME F+F ", t);
  EXPECT_STREQ(t, "F+F");
  const std::pair<const char*, int> fautes[] = {
      {"AXIOME", 1}, {"AXIOME ", 1}, {"AXIOME A B", 2}, {"AXIOME A B ", 2}};
  for (auto& [ligne, type] : fautes) {
    try {
      lis_param_chaine(ligne, t);
      // Reached when no exception came. The failure is not fatal, so the remaining lines are still
      // tried.
      ADD_FAILURE() << ligne;
    } catch (const Echec& e) {
      std::string attendu =
          type == 1
              ? "Pas de param\xE8tres de donn\xE9s sur un axiome \xE0 param\xE8tres type 1\n"
              : "Trop de param\xE8tres de donn\xE9s sur un axiome \xE0 param\xE8tres type 2\n";
      EXPECT_EQ(e.lignes, attendu + "zone fautive : " + ligne + "\n");
    }
  }
}

// The expected values are those of a float widened back to double: 1.1 comes back as
// 1.10000002384185791015625. Exponents are written with a capital E, the form a line has after
// cleaning.
TEST(Parametres, Nombres) {
  EXPECT_EQ(nombre("X 1E2"), 100.0);
  EXPECT_EQ(nombre("X 1.1"), 1.10000002384185791015625);
  EXPECT_EQ(nombre("X 0.1"), 0.100000001490116119384765625);
  EXPECT_EQ(nombre("X 0.2"), 0.20000000298023224);
  // Reading stops at the first character that cannot continue the number, and what was read before
  // it counts: -2.5E-1, then ABC is left aside.
  EXPECT_EQ(nombre("X -2.5E-1ABC"), -0.25);
  EXPECT_EQ(nombre("X 5."), 5.0);
  EXPECT_EQ(nombre("X .5"), 0.5);
  // An exponent without digits is dropped and the mantissa stands.
  EXPECT_EQ(nombre("X 3E"), 3.0);
  EXPECT_EQ(nombre("X 3E+"), 3.0);
  EXPECT_EQ(nombre("X +7"), 7.0);
  // Ni infini, ni NaN, ni hexadécimal.
  EXPECT_EQ(nombre("X INF"), 0.0);
  EXPECT_EQ(nombre("X NAN"), 0.0);
  // strtod would read this as hexadecimal and give 8; here the 0 is read and the X ends the
  // number.
  EXPECT_EQ(nombre("X 0X1P3"), 0.0);
  EXPECT_EQ(nombre("X -"), 0.0);
  EXPECT_EQ(nombre("X ."), 0.0);
  // Au-delà des doubles : comme strtod, l'infini ou zéro.
  EXPECT_EQ(nombre("X 1E400"), INFINITY);
  EXPECT_EQ(nombre("X -1E400"), -INFINITY);
  // This is worth 1E307, which a double can hold; the infinity comes from the rounding to float,
  // as for 1E39 below.
  EXPECT_EQ(nombre("X 0.00001E312"), INFINITY);
  EXPECT_EQ(nombre("X 1E-400"), 0.0);
  // -0.0 equals 0.0 in a comparison, so the sign needs its own check.
  EXPECT_TRUE(std::signbit(nombre("X -1E-400")));
  // Au-delà des floats seulement : infini après l'arrondi.
  EXPECT_EQ(nombre("X 1E39"), INFINITY);
}

TEST(Parametres, ConversionCommeStrtod) {
  // Sur des textes valides tirés au hasard, la conversion égale strtod.
  std::mt19937_64 g(12345);
  auto chiffres = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + g() % 10);
    return s;
  };
  for (int i = 0; i < 200000; ++i) {
    std::string s;
    if (g() % 3 == 0) s += g() % 2 ? '-' : '+';
    s += chiffres(static_cast<int>(g() % 20));
    if (g() % 2) s += "." + chiffres(static_cast<int>(g() % 25));
    // Both digit runs can be empty, which leaves texts such as "-" or "+." that are not numbers.
    // The added 7 makes them valid: "+." becomes "+.7".
    if (s.find_first_of("0123456789") == std::string::npos) s += "7";
    // Exponents go up to 329 with either sign, so the draw also reaches infinity, zero and the
    // subnormal doubles.
    if (g() % 2) s += "E" + std::string(g() % 2 ? "-" : "") + std::to_string(g() % 330);
    double attendu = std::strtod(s.c_str(), nullptr);
    double obtenu = conversion_decimale(s.c_str());
    // Compared first because the equality tests below cannot tell -0 from 0.
    ASSERT_EQ(std::signbit(obtenu), std::signbit(attendu)) << s;
    // The bound is the smallest normal double. From there up, and for zero and infinity, the
    // result must equal strtod exactly. Subnormal values are compared after rounding to float,
    // where they become 0, so a difference in their last bits is accepted.
    if (std::isinf(attendu) || attendu == 0 || std::fabs(attendu) >= 2.2250738585072014e-308)
      ASSERT_EQ(obtenu, attendu) << s;
    else
      ASSERT_EQ(static_cast<float>(obtenu), static_cast<float>(attendu)) << s;
  }
}

// Values out of range stop at the nearest bound instead of wrapping: 2147483648 gives 2147483647.
// Reading ends at the first character that is not a digit, so 1E3 is 1. Unlike strtol, the
// conversion does not skip a leading \v, hence 0 for "\v5".
TEST(Parametres, Entiers) {
  const std::pair<const char*, std::int32_t> cas[] = {
      {"3", 3},
      {"3.7", 3},
      {"ABC", 0},
      {"-1", -1},
      {"+12", 12},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"99999999999999999999", 2147483647},
      {"-2147483648", INT32_MIN},
      {"-99999999999999999999", INT32_MIN},
      {"\v5", 0},
      {"1E3", 1},
  };
  for (auto& [texte, attendu] : cas) EXPECT_EQ(conversion_entiere(texte), attendu) << texte;
}

TEST(Parametres, Vecteurs) {
  struct Cas {
    const char* texte;
    double x, y, z;
  };
  // The two separators can be mixed, an empty component is 0 and text after > is ignored. A
  // component stops at the first character that does not fit: 1.5.2 gives 1.5, 1-2 gives 1, --1
  // gives 0. The last 0.1 is compared as a double, without the float rounding seen in
  // lis_param_float.
  const Cas bons[] = {
      {"<1,2,3>", 1, 2, 3},       {"<1;2;3>", 1, 2, 3},    {"<1,2;3>", 1, 2, 3},
      {"<,,>", 0, 0, 0},          {"<1,2,3>ABC", 1, 2, 3}, {"<1.5.2,1-2,-.5>", 1.5, 1, -0.5},
      {"<--1,.,0.1>", 0, 0, 0.1},
  };
  for (const Cas& c : bons) {
    double x, y, z;
    analyse_vect(x, y, z, c.texte);
    EXPECT_EQ(x, c.x) << c.texte;
    EXPECT_EQ(y, c.y) << c.texte;
    EXPECT_EQ(z, c.z) << c.texte;
  }
  // The number in brackets tells which separator was not found. A plus sign or an exponent is not
  // part of a component, so <+1,0,0> and <1E2,0,0> both fail at the first separator.
  const std::pair<const char*, const char*> mauvais[] = {
      {"(1,2,3)", "Vecteur attendu - devrait commencer par <\n"},
      {"<+1,0,0>", "Vecteur attendu - s\xE9parateur , ou ; (1)\n"},
      {"<1E2,0,0>", "Vecteur attendu - s\xE9parateur , ou ; (1)\n"},
      {"<1,2>", "Vecteur attendu - s\xE9parateur , ou ; (2)\n"},
      {"<1,2,3", "Vecteur attendu - devrait finir par >\n"},
  };
  for (auto& [texte, message] : mauvais) {
    double x, y, z;
    try {
      analyse_vect(x, y, z, texte);
      ADD_FAILURE() << texte;
    } catch (const Echec& e) {
      EXPECT_EQ(e.lignes, std::string(message) + "chaine presente : " + texte + "\n");
    }
  }
}

// Ce que les lecteurs font d'un mot qu'ils ne lisent pas en entier : la
// valeur dite est celle qu'ils rangent, le conseil ce que l'auteur voulait
// sans doute.
TEST(Parametres, LecturesCoupees) {
  struct Cas {
    Sorte sorte;
    const char* texte;
    // True when the value kept does not account for the whole text. This can go with an empty
    // conseil, as for 3x, where no likely intention is proposed.
    bool coupee;
    // The value as printf writes it, so it can be compared with the reader's own result below;
    // empty for a vector that its reader refuses.
    const char* valeur;
    const char* conseil;
  };
  // The messages are split into several literals because a hexadecimal escape takes every hex
  // digit that follows: in one piece, the c of "cimale" would be swallowed by \xE9.
  const Cas cas[] = {
      {Sorte::nombre, "0,04", true, "0",
       "virgule d\xE9"
       "cimale ? \xE9"
       "crire 0.04"},
      {Sorte::nombre, "-1,5", true, "-1",
       "virgule d\xE9"
       "cimale ? \xE9"
       "crire -1.5"},
      {Sorte::nombre, "2O", true, "2",
       "lettre O ? \xE9"
       "crire 20"},
      {Sorte::nombre, "1o.5", true, "1",
       "lettre O ? \xE9"
       "crire 10.5"},
      {Sorte::nombre, "1.5.2", true, "1.5",
       "un seul point d\xE9"
       "cimal"},
      {Sorte::nombre, "abc", true, "0", "pas un nombre"},
      {Sorte::nombre, "inf", true, "0", "pas un nombre"},
      {Sorte::nombre, "1,5,2", true, "1", ""},
      {Sorte::nombre, "3x", true, "3", ""},
      {Sorte::nombre, "1e5", false, "100000", ""},
      {Sorte::nombre, "+.5", false, "0.5", ""},
      {Sorte::nombre, "-0", false, "-0", ""},
      {Sorte::nombre, "0.1", false, "0.1", ""},
      {Sorte::entier, "2.5", true, "2", "un entier est attendu"},
      {Sorte::entier, "2,5", true, "2", "un entier est attendu"},
      {Sorte::entier, "1O", true, "1",
       "lettre O ? \xE9"
       "crire 10"},
      {Sorte::entier, "1e3", true, "1", "un entier est attendu"},
      {Sorte::entier, "x", true, "0", "pas un nombre"},
      {Sorte::entier, "+", true, "0", "pas un nombre"},
      {Sorte::entier, "-1", false, "4294967295", ""},
      {Sorte::entier, "+12", false, "12", ""},
      {Sorte::vecteur, "<0,1.5.2,0>", true, "<0,1.5,0>",
       "un seul point d\xE9"
       "cimal"},
      {Sorte::vecteur, "<--1;1-2;.>", true, "<0,1,0>", "un seul signe, devant"},
      {Sorte::vecteur, "<,1,0>", true, "<0,1,0>", "composante sans chiffre"},
      {Sorte::vecteur, "<0,1,0>x", true, "<0,1,0>", "rien apr\xE8s >"},
      {Sorte::vecteur, "<0,-.5,5.>", false, "<0,-0.5,5>", ""},
      // Un vecteur que son lecteur refuse : rien à dire ici.
      {Sorte::vecteur, "<1e2,0,0>", false, "", ""},
      {Sorte::vecteur, "(0,1,0)", false, "", ""},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.texte);
    const Lecture l = lecture(c.sorte, c.texte);
    EXPECT_EQ(l.coupee, c.coupee);
    EXPECT_EQ(l.valeur, c.valeur);
    EXPECT_EQ(l.conseil, c.conseil);
    // An empty value marks a vector that lis_param_dir would reject, so there is nothing to
    // compare.
    if (l.valeur.empty()) continue;
    // La valeur dite est bien celle du lecteur.
    std::string ligne = std::string("X ") + c.texte;
    // lecture receives the text as written, while the readers work on cleaned lines, in capitals.
    // The same change is made here so that the e of 1e5 is read as an exponent.
    for (char& ch : ligne)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    char g[80];
    if (c.sorte == Sorte::nombre) {
      // %g keeps six significant digits, which hides the float rounding: 0.1 read as 0.10000000149
      // is still written 0.1.
      std::snprintf(g, sizeof g, "%g", nombre(ligne.c_str()));
    } else if (c.sorte == Sorte::entier) {
      std::int32_t n;
      lis_param_nb(ligne.c_str(), n);
      // Written as unsigned, so -1 appears as 4294967295, the text expected in the table.
      std::snprintf(g, sizeof g, "%u", static_cast<std::uint32_t>(n));
    } else {
      Dir d;
      lis_param_dir(ligne.c_str(), d);
      std::snprintf(g, sizeof g, "<%g,%g,%g>", d.x, d.y, d.z);
    }
    EXPECT_EQ(l.valeur, g);
  }
  // Trop long pour le lecteur, qui coupe à 79 octets : coupé.
  EXPECT_TRUE(lecture(Sorte::nombre, "1" + std::string(80, '0')).coupee);
  // The largest float is about 3.4e38: 1e39 passes it, 1e38 does not.
  EXPECT_TRUE(lecture(Sorte::nombre, "1e39").infinie);
  EXPECT_FALSE(lecture(Sorte::nombre, "1e38").infinie);
}

// Avec une sortie d'avertissements (la sortie d'erreur au terminal), une
// valeur lue en partie y est dite, au numéro de sa ligne dans le fichier
// (les lignes d'attente comprises) ; une ligne répétée, sautée, ne dit
// rien ; l'écho ne change pas.
TEST(Chargement, AvertissementDesLecturesCoupees) {
  std::string texte =
      "% commentaire\n\naxiome F\ndiametre 0,04\ndiametre 0,04\nangle1 30\n"
      "DIRECTION <0;1.5.2;0>  # commentaire\nniveau 2O\nF F[+F]F\n";
  std::FILE* f = fmemopen(texte.data(), texte.size(), "r");
  Config c;
  ListeRegles l;
  Flux echo, avertissements;
  charge_flux(f, c, l.tete, echo, nullptr, &avertissements);
  std::fclose(f);
  EXPECT_EQ(avertissements.contenu(),
            "ligne 4 : \xAB 0,04 \xBB lu comme 0 (virgule d\xE9"
            "cimale ? \xE9"
            "crire 0.04)\n"
            "ligne 7 : \xAB <0;1.5.2;0> \xBB lu comme <0,1.5,0> (un seul point d\xE9"
            "cimal)\n"
            "ligne 8 : \xAB 2O \xBB lu comme 2 (lettre O ? \xE9"
            "crire 20)\n");
  // The same text loaded without a warnings output must give the same echo.
  EXPECT_EQ(echo.contenu(), charge_texte(texte));
}

// 255 is the answer for an unknown word; the table test below checks that no directive uses it as
// its code.
TEST(Directives, MotsInconnus) {
  // Le mot entier, en majuscules : ni préfixe, ni extension, ni minuscules.
  for (const char* mot : {"ANGLE", "NIVEAUX", "niveau", "A", "ANGLE12", ""})
    EXPECT_EQ(analyze_clef(mot), 255) << mot;
}

// The code is passed by hand, without analyze_clef, to reach two separate refusals: 255 reports an
// unknown word, while 0, a code with no directive behind it, reports an internal failure.
TEST(Directives, CodesHorsTable) {
  Config c;
  Flux echo;
  try {
    modif_config("angle 3\n", "ANGLE", "ANGLE 3", 255, c, echo);
    ADD_FAILURE();
  } catch (const Echec& e) {
    EXPECT_EQ(e.lignes, "Ligne : angle 3\nMotif ANGLE non reconnu\n");
  }
  try {
    modif_config("angle 3\n", "ANGLE", "ANGLE 3", 0, c, echo);
    ADD_FAILURE();
  } catch (const Echec& e) {
    EXPECT_EQ(e.lignes,
              "Cas normalement inaccessible - defaillance du code\nCode de mot : 0\n"
              "Ligne ||angle 3\nmotif : ANGLE\n");
  }
}

TEST(Directives, ChaqueLigneDeLaTableSuffit) {
  // Une ligne d'exemple par mot, et la valeur telle que l'écho et le résumé
  // l'écrivent. Les facultatives prennent leur valeur par défaut : lues,
  // elles sont résumées quand même.
  struct Exemple {
    const char* mot;
    const char* ligne;
    const char* echo;
    // Compared when the directive has its own summary line (resume_ligne); ITERATIONS and OBJET
    // leave it empty.
    const char* resume;
  };
  // The table keeps pointers into this string, so it must outlive exemplars and stay unchanged.
  const std::string xyz = "<1.000000,2.000000,3.000000>";
  const Exemple exemples[] = {
      {"ORIGINE", "origine <1,2,3>", xyz.c_str(), xyz.c_str()},
      {"DIRECTION", "direction <1,2,3>", xyz.c_str(), xyz.c_str()},
      {"NORMALE", "normale <1,2,3>", xyz.c_str(), xyz.c_str()},
      {"QUALITE", "qualite 3", "3", "3"},
      {"NIVEAU", "niveau 7", "7", "7"},
      {"ITERATIONS", "iterations 7", "7", ""},
      {"AXIOME", "axiome f+f", "F+F", "F+F"},
      {"ANGLE1", "angle1 25", "25.000000", "25.000000"},
      {"ANGLE2", "angle2 25", "25.000000", "25.000000"},
      {"ANGLE3", "angle3 25", "25.000000", "25.000000"},
      {"FACTEUR_ALLONGEMENT", "facteur_allongement 2", "2.000000", "2.000000"},
      {"FACTEUR_DILATATION", "facteur_dilatation 2", "2.000000", "2.000000"},
      {"DIAMETRE", "diametre 0.5", "0.500000", "0.500000"},
      {"GRAINE", "graine 1", "1", "1"},
      {"MAILLAGE", "maillage 6", "6", "6"},
      {"HASARD_ANGLE", "hasard_angle 0", "0.000000", "0.000000"},
      {"HASARD_PAS", "hasard_pas 12.5", "12.500000", "12.500000"},
      {"TROPISME", "tropisme <0,0,0>", "<0.000000,0.000000,0.000000>",
       "<0.000000,0.000000,0.000000>"},
      {"VARIANTE", "variante f2:ff", "F (poids 2) => FF", "F (poids 2) : FF"},
      {"TEXTURE", "texture f:Ecorce", "F : Ecorce", "F : Ecorce"},
      {"OBJET", "objet l:Feuille", "L : Feuille", ""},
  };
  // The summary of an untouched Config, against which the effect of each directive is measured.
  const std::string defaut = resume(Config{});
  std::set<std::string> mots;
  std::set<int> codes;
  for (const Directive& d : directives()) {
    SCOPED_TRACE(d.mot);
    // analyze_clef is given words already put in capitals, so a lower-case letter in the table
    // would make its directive unreachable.
    for (const char* p = d.mot; *p; ++p)
      EXPECT_TRUE((*p >= 'A' && *p <= 'Z') || est_chiffre(*p) || *p == '_');
    // insert reports false for a value already present, which catches a word or a code used twice.
    EXPECT_TRUE(mots.insert(d.mot).second);
    EXPECT_TRUE(codes.insert(d.code).second);
    EXPECT_NE(d.code, 255);
    EXPECT_EQ(analyze_clef(d.mot), d.code);
    const Exemple* ex = nullptr;
    for (const Exemple& e : exemples)
      if (std::string(e.mot) == d.mot) ex = &e;
    // A directive added to the table needs a row in exemples, or the test fails here; the loop
    // then goes on with the others.
    if (!ex) {
      ADD_FAILURE() << "pas d'exemple";
      continue;
    }
    Config c;
    const std::string echo = directive(ex->ligne, c);
    EXPECT_EQ(echo, std::string(d.echo) + ex->echo + d.unite + "\n");
    // Toute directive se voit dans le résumé ; si elle y a sa ligne, rien
    // d'autre n'y change.
    const std::string r = resume(c);
    EXPECT_NE(r, defaut);
    if (d.resume_ligne) {
      // The leading newline ties the match to the start of a line, so the label cannot be found in
      // the middle of another one.
      EXPECT_NE(r.find(std::string("\n") + d.resume + ex->resume + d.unite + "\n"),
                std::string::npos)
          << r;
      // With the directive's own line removed from both, the two summaries must be identical.
      EXPECT_EQ(sans_lignes(r, d.resume), sans_lignes(defaut, d.resume));
    }
    // Répétée en majuscules, la ligne n'est relue que si la directive garde
    // la casse écrite.
    std::string majuscules = ex->ligne;
    for (char& ch : majuscules)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    // A second Config keeps the echo of the capital line free of what the first line set.
    Config c2;
    const std::string echo2 = directive(majuscules, c2);
    // Both lines are loaded one after the other. They are equal once cleaned, so the second is
    // skipped and the echo appears once, unless the directive keeps the written case: then Ecorce
    // and ECORCE differ and both echoes are expected.
    EXPECT_EQ(charge_texte(std::string(ex->ligne) + "\n" + majuscules + "\n"),
              d.casse_ecrite ? echo + echo2 : echo);
  }
}

// Le mot connu proposé pour un mot mal écrit : la distance (un échange de
// deux voisins vaut 1), les égalités, la casse, rien au-delà de 2.
TEST(Proches, Distance) {
  struct Cas {
    const char* a;
    const char* b;
    bool casse;
    std::size_t d;
  };
  // ANGEL1 against angle1 shows the role of casse: without case, one swap of E and L is enough;
  // with it, the five letters all differ and the 1 alone matches, hence 5.
  const Cas cas[] = {
      {"endlsystem", "endlsystem", true, 0},
      {"endlsytem", "endlsystem", true, 1},  // une lettre de moins
      {"lenght", "length", true, 1},         // deux voisins échangés
      {"derivaton length", "derivation length", true, 1},
      {"end lsystem", "endlsystem", true, 1},  // un blanc de trop
      {"Endlsystem", "endlsystem", true, 1},   // la casse compte
      {"Endlsystem", "endlsystem", false, 0},  // ou pas
      {"ANGEL1", "angle1", false, 1},
      {"ANGEL1", "angle1", true, 5},
      {"kitten", "sitting", true, 3},
      {"", "axiom", true, 5},
      {"axiom", "", true, 5},
      // Un caractère n'est changé qu'une fois : pas d'échange puis d'ajout.
      {"ca", "abc", true, 3},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(distance_mots(c.a, c.b, c.casse), c.d) << c.a << " / " << c.b;
    // The distance must be the same in both directions.
    EXPECT_EQ(distance_mots(c.b, c.a, c.casse), c.d) << c.b << " / " << c.a;
  }
}

TEST(Proches, Propositions) {
  using V = std::vector<std::string_view>;
  constexpr std::string_view ANGLES[] = {"angle1", "angle2", "angle3"};
  constexpr std::string_view ENONCES[] = {"seed", "axiom", "#ignore", "ignore", "endlsystem"};
  struct Cas {
    std::string_view mot;
    std::span<const std::string_view> connus;
    bool casse;
    // 3 stands for "nothing near enough" and is not a measured distance: with case, ANGLE is 6
    // away from angle1, and the empty word is 4 away from seed. The word se is 2 away from seed,
    // but that is its whole length, so it is refused too.
    std::size_t distance;
    V mots;
  };
  const Cas cas[] = {
      {"axiom", ENONCES, true, 0, {"axiom"}},  // le mot lui-même
      {"axim", ENONCES, true, 1, {"axiom"}},
      {"ignor", ENONCES, true, 1, {"ignore"}},                     // le plus proche seul
      {"angle", ANGLES, true, 1, {"angle1", "angle2", "angle3"}},  // égalité : tous, dans l'ordre
      {"angle4", ANGLES, true, 1, {"angle1", "angle2", "angle3"}},
      {"ANGLE", ANGLES, false, 1, {"angle1", "angle2", "angle3"}},
      {"ANGLE", ANGLES, true, 3, {}},     // la casse compte : trop loin
      {"endlstm", ENONCES, true, 3, {}},  // 3 : rien
      {"sed", ENONCES, true, 1, {"seed"}},
      {"se", ENONCES, true, 3, {}},  // tout réécrit : rien
      {"", ENONCES, true, 3, {}},
  };
  for (const Cas& c : cas) {
    const Proches p = mots_proches(c.mot, c.connus, c.casse);
    EXPECT_EQ(p.mots, c.mots) << c.mot;
    EXPECT_EQ(p.distance, c.distance) << c.mot;
  }
  // The names are joined by commas, with "ou" before the last; a single name gets neither.
  EXPECT_EQ(voulez_vous_dire({"angle1"}), "voulez-vous dire angle1 ?");
  EXPECT_EQ(voulez_vous_dire({"seed:", "axiom:"}), "voulez-vous dire seed: ou axiom: ?");
  EXPECT_EQ(voulez_vous_dire(V(ANGLES, ANGLES + 3)), "voulez-vous dire angle1, angle2 ou angle3 ?");
}
