// Le langage des fichiers de cpfg : ses valeurs (priorités, %, / par 0,
// degrés, trunc, atan à deux arguments, 1e3, \), sa portée (globales des
// blocs, locales des productions qui durent, paramètres affectés), ses
// tableaux bornés, ses tirages contre les générateurs de 48 bits, son hôte.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "base/flux.hpp"
#include "langage/compilateur.hpp"
#include "langage/listing.hpp"
#include "langage/machine.hpp"

namespace {

// Une lecture cpfg : les globales du L-système, les locales d'une
// production, les avertissements de la lecture.
struct Lecture {
  Globales globales;
  std::vector<std::string> locales;
  std::vector<Echec> avertissements;
  std::vector<std::string> formels;
  Noms noms(bool bloc) {
    Noms n;
    n.formels = &formels;
    n.globales = &globales;
    n.locales = bloc ? nullptr : &locales;
    n.cree_globales = bloc;
    n.avertissements = &avertissements;
    return n;
  }
  Programme expression(const std::string& s, bool bloc = false) {
    Programme p;
    EXPECT_EQ(compile_expression(s, 0, noms(bloc), p, DIALECTE_CPFG), s.size()) << s;
    return p;
  }
  Programme enonces(const std::string& s, bool bloc = false) {
    Programme p;
    compile_enonces(s, noms(bloc), p, DIALECTE_CPFG);
    return p;
  }
};

double vaut(const std::string& s) {
  Lecture l;
  const Programme p = l.expression(s);
  Etat e;
  return execute(p, e);
}

std::string faute(const std::string& s) {
  Lecture l;
  try {
    l.enonces(s);
  } catch (const Echec& f) {
    return std::to_string(f.position.colonne) + " " + f.lignes;
  }
  return "";
}

}  // namespace

TEST(LangageCpfg, Valeurs) {
  struct Cas {
    const char* source;
    double valeur;
  };
  const Cas cas[] = {
      {"2^3^2", 64},          // ^ à gauche
      {"-2^2", 4},            // le moins unaire serre plus que ^
      {"2*3^2", 18},          // ^ serre plus que *
      {"7 % 3", 1},           // les parties entières
      {"7.9 % 3.9", 1},       // 7 % 3
      {"-7 % 3", -1},         // le reste de C
      {"5 / 0", 5},           // divisé par 1
      {"5 % 0", 0},           //
      {"1 <> 2", 1},          //
      {"2 <> 2", 0},          //
      {"!0 + !3", 1},         //
      {"1 ? 2 : 3", 2},       //
      {"0 || 0 ? 4 : 5", 5},  //
      {"1 < 2 == 1", 1},      //
      {"sin(30)", std::sin(30 * RADIANS_PAR_DEGRE)},
      {"asin(1)", 90},                                     // des degrés
      {"trunc(2.5) + trunc(-2.5) * 10", 3 - 20},           // au plus proche : floor(x + 0.5)
      {"atan(1, 2)", std::atan(2.0) / RADIANS_PAR_DEGRE},  // le dernier argument
      {"atan2(0, 1)", 90},                                 // l'angle du vecteur (0, 1)
      {"sign(-3) + floor(1.5) + ceil(1.5) + fabs(-1)", -1 + 1 + 2 + 1},
      {"1.5e1", 15},   // l'exposant d'un nombre à point
      {"2 \\* 3", 6},  // le \ égaré est sauté
      {"sqrt(16) + exp(0) + log(1)", 5},
  };
  for (const Cas& c : cas) EXPECT_DOUBLE_EQ(vaut(c.source), c.valeur) << c.source;
}

TEST(LangageCpfg, Fautes) {
  struct Cas {
    const char* source;
    const char* attendu;
  };
  const Cas cas[] = {
      {"x = +1;", "4 expression attendue"},  // pas de + unaire
      {"x = sin();", "8 argument attendu"},
      {"if (1) x = 1;", "7 '{' attendue"},
      {"while (0) x = 1;", "10 '{' attendue"},
      {"x = 1e3;", "5 ';' attendu"},  // 1 puis le nom e3
      {"x = _a;", "4 expression attendue"},
      {"t[1] = 2;", "0 tableau inconnu : t"},
      {"x = 1", "5 ';' attendu"},
      {"printf(\"%s\", 1);",
       "7 conversion de format non prise en charge (seuls %e %f %g %a %d %i le sont)"},
      {"fprintf(f, \"%*g\", 1, 2);",
       "11 conversion de format non prise en charge (seuls %e %f %g %a %d %i le sont)"},
  };
  for (const Cas& c : cas) EXPECT_EQ(faute(c.source), c.attendu) << c.source;
}

// Des noms jamais vus : globales dans un bloc, locales dans une production ;
// lus avant d'être affectés, ils valent 0 et la lecture avertit.
TEST(LangageCpfg, Portee) {
  Lecture l;
  const Programme debut = l.enonces("n = 2; m = k + n;", true);
  ASSERT_EQ(l.globales.noms.size(), 3u);
  EXPECT_EQ(l.globales.noms[1].nom, "m");
  EXPECT_EQ(l.globales.noms[2].nom, "k");
  ASSERT_EQ(l.avertissements.size(), 1u);
  EXPECT_EQ(l.avertissements[0].lignes, "nom inconnu : k (vaut 0)");
  EXPECT_EQ(l.avertissements[0].position.colonne, 11u);

  // Une production : n est globale, compte une locale qui garde sa valeur
  // d'un usage à l'autre, x un paramètre formel qu'elle peut changer.
  l.formels = {"x"};
  const Programme pre = l.enonces("{compte = compte + 1; n = n + x; x = x * 10;}");
  const Programme suc = l.expression("compte * 100 + x");
  EXPECT_EQ(l.locales, std::vector<std::string>{"compte"});
  EXPECT_EQ(l.avertissements.size(), 1u);
  double globales[3] = {};
  double locales[1] = {};
  Etat e;
  e.globales = globales;
  e.locales = locales;
  execute(debut, e);
  EXPECT_EQ(globales[0], 2);
  for (int fois = 1; fois <= 2; ++fois) {
    double x = 3;
    e.parametres = &x;
    execute(pre, e);
    EXPECT_EQ(execute(suc, e), fois * 100 + 30);
  }
  EXPECT_EQ(globales[0], 8);
}

// Deux dimensions : la place (int)(i * colonnes + j) ; hors du tableau,
// bornée avec un avertissement.
TEST(LangageCpfg, Tableaux) {
  Lecture l;
  const Programme def = l.enonces("{array a[2][3] = {{1, 2, 3}, {4, 5, 6}}; array b[2];}", true);
  ASSERT_EQ(l.globales.noms.size(), 2u);
  EXPECT_EQ(l.globales.noms[0].colonnes, 3u);
  EXPECT_EQ(l.globales.noms[1].place, 6u);
  const Programme lit = l.expression("a[1.5][0]*100 + a[0][2]*10 + a[5][5]");
  const Programme ecrit = l.enonces("b[-1] = 7; b[1.9] = a[1][1];");
  double g[8] = {};
  Flux avert;
  Hote hote;
  hote.avertissements = &avert;
  Etat e;
  e.globales = g;
  e.hote = &hote;
  execute(def, e);
  EXPECT_EQ(execute(lit, e), 500 + 30 + 6);
  execute(ecrit, e);
  EXPECT_EQ(g[6], 7);
  EXPECT_EQ(g[7], 5);
  EXPECT_EQ(avert.contenu(),
            "Ligne 1, colonne 30 : indice 20 hors du tableau (0 \xE0 5), born\xE9\n"
            "Ligne 1, colonne 7 : indice -1 hors du tableau (0 \xE0 1), born\xE9\n");
  EXPECT_EQ(faute("{array c[2] = {1, 2, 3};}"), "21 array : trop de valeurs pour c");
}

// ran, nran, srand, bran, biran : les tirages du générateur de 48 bits ; le
// premier nran avant tout srand rend sa moyenne.
TEST(LangageCpfg, Tirages) {
  Lecture l;
  const Programme p = l.enonces(
      "{a = nran(5, 2); b = ran(10); c = srand(7); d = nran(1, 3); "
      "f = biran(20, 0.5); g = bran(2, 3);}",
      true);
  double v[6] = {};
  Hasard48 h;
  Etat e;
  e.globales = v;
  e.hasard48 = &h;
  execute(p, e);
  Hasard48 r;
  EXPECT_EQ(v[0], 5 + 2 * normal48(r));
  EXPECT_EQ(v[0], 5);
  EXPECT_EQ(v[1], 10 * tire48(r));
  EXPECT_EQ(v[2], 0);
  seme48(r, 7);
  EXPECT_EQ(v[3], 1 + 3 * normal48(r));
  double succes = 0;
  for (int k = 0; k < 20; ++k) succes += tire48(r) < 0.5;
  EXPECT_EQ(v[4], succes);
  EXPECT_GT(v[5], 0);
  EXPECT_LT(v[5], 1);
}

// func et curve* appellent l'hôte ; sans lui, 0. Un mauvais nombre
// d'arguments avertit ; printf écrit à la sortie avec les conversions de C.
TEST(LangageCpfg, HoteEtSortie) {
  Lecture l;
  const Programme p = l.expression("func(2, 0.5) + curveY(1, 0.25) + curveGAL(3)");
  Hote hote;
  hote.fonction = [](const void*, double id, double x) { return id * 10 + x; };
  hote.courbe = [](const void*, int axe, double id, double t) { return axe * 1000 + id + t; };
  Etat e;
  EXPECT_EQ(execute(p, e), 0);
  e.hote = &hote;
  EXPECT_EQ(execute(p, e), 20.5 + 1001.25 + 3003);

  const Programme q = l.enonces("printf(\"%g et %.2f\\n\", 1.5, 2); stop(3); sin(1, 2, 3);");
  Flux sortie;
  e.sortie = &sortie;
  execute(q, e);
  EXPECT_EQ(sortie.contenu(), "1.5 et 2.00\n");
  EXPECT_TRUE(e.stop);
  EXPECT_EQ(e.valeur_stop, 3);
  ASSERT_EQ(l.avertissements.size(), 1u);
  EXPECT_EQ(l.avertissements[0].lignes, "sin prend 1 argument, 3 donn\xE9s");
}

// fopen, fprintf, fflush, fclose : l'hôte ouvre, écrit et ferme ; sans
// lui, rien et 0.
TEST(LangageCpfg, Fichiers) {
  Lecture l;
  const Programme p = l.enonces(
      "{f = fopen(\"sortie.txt\", \"w\"); fprintf(f, \"%.1f %g\\n\", 1, 2.5); "
      "fprintf(f, \"%g,%g\\n\", 3); fflush(f); fclose(f);}",
      true);
  ASSERT_EQ(l.avertissements.size(), 1u);
  EXPECT_EQ(l.avertissements[0].lignes, "fprintf : 2 conversions pour 1 valeurs");
  std::string journal;
  Hote hote;
  hote.fichiers = &journal;
  hote.ouvre = [](void* j, const std::string& nom, const std::string& mode) {
    *static_cast<std::string*>(j) += "ouvre " + nom + " " + mode + "\n";
    return 7.0;
  };
  hote.ecrit = [](void* j, double n, const std::string& t) {
    *static_cast<std::string*>(j) += std::to_string(static_cast<int>(n)) + " : " + t;
  };
  hote.ferme = [](void* j, double n, bool vide) {
    *static_cast<std::string*>(j) +=
        std::string(vide ? "vide " : "ferme ") + std::to_string(static_cast<int>(n)) + "\n";
  };
  double g[1] = {};
  Etat e;
  e.globales = g;
  execute(p, e);
  EXPECT_EQ(g[0], 0);
  e.hote = &hote;
  execute(p, e);
  EXPECT_EQ(journal, "ouvre sortie.txt w\n7 : 1.0 2.5\n7 : 3,0\nvide 7\nferme 7\n");
}

// Le code que la lecture écrit pour ce que seul cpfg a.
const struct {
  const char* source;
  const char* noms;
} LISTINGS_CPFG[] = {
    {"x = x / 2 % 3;", "FORMEL CONST DIV_C CONST MOD_C RANGE_F"},
    {"t[x][1] = t[0][x];",
     "FORMEL CONST MUL CONST ADD CONST CONST MUL FORMEL ADD ELEMENT_B RANGE_EB"},
    {"sin(x, 1);", "FORMEL CONST ECARTE APPEL RETIRE"},
    {"srand(1); bran(1, x); biran(3, 0.5);",
     "CONST SRAND RETIRE CONST FORMEL BRAN RETIRE CONST CONST BIRAN RETIRE"},
    {"func(1, x) + curveX(1, x) + stop(1);",
     "CONST FORMEL FUNC CONST FORMEL COURBE ADD CONST STOP ADD RETIRE"},
    {"y = 4 / 0;", "CONST CONST DIV_C RANGE_L"},  // averti à chaque fois : pas plié
    {"f = fopen(\"o.txt\", \"w\"); fprintf(f, \"%g\", 2); fflush(f); fclose(f);",
     "FOPEN RANGE_L LOCALE CONST FPRINTF RETIRE LOCALE FFLUSH RETIRE LOCALE FCLOSE RETIRE"},
};

// Les noms des instructions que ces listings font paraître (le test de
// couverture de la table, dans test_langage, les compte avec les siens).
std::set<std::string> noms_vus_cpfg() {
  std::set<std::string> vus;
  for (const auto& c : LISTINGS_CPFG) {
    Lecture l;
    l.formels = {"x"};
    l.globales.noms = {{"t", 0, 6, 3}};
    l.globales.places = 6;
    const Programme p = l.enonces(c.source);
    for (const Instruction& k : p.code) vus.insert(decrit(k.op).nom);
  }
  return vus;
}

TEST(LangageCpfg, Listings) {
  for (const auto& c : LISTINGS_CPFG) {
    Lecture l;
    l.formels = {"x"};
    l.globales.noms = {{"t", 0, 6, 3}};
    l.globales.places = 6;
    EXPECT_EQ(noms_instructions(l.enonces(c.source)), c.noms) << c.source;
  }
}
