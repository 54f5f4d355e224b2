// Le compilateur et la machine : ce que la lecture écrit (noms des
// instructions, cibles des sauts, taille du cadre), ce que deux écritures
// d'un même calcul partagent, ce que les programmes valent, leurs fautes.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "base/flux.hpp"
#include "langage/compilateur.hpp"
#include "langage/listing.hpp"
#include "langage/machine.hpp"

namespace {

const std::vector<std::string> FORMELS = {"x", "y"};
const std::vector<std::pair<std::string, double>> CONSTANTES = {{"r1", 0.9}, {"d", 137.5}};

// Des globales : g, et un tableau t de trois places.
Globales globales() {
  Globales g;
  g.noms = {{"g", 0, 0}, {"t", 1, 3}};
  g.places = 4;
  return g;
}

// Un texte compilé : une expression, ou des énoncés s'il finit par ; ou }.
Programme compile(const std::string& source, Globales* g = nullptr) {
  Globales locales_g = globales();
  Noms n{&FORMELS, &CONSTANTES, g ? g : &locales_g};
  Programme p;
  const char b = source.empty() ? ' ' : source.back();
  if (b == ';' || b == '}')
    compile_enonces(source, n, p);
  else
    EXPECT_EQ(compile_expression(source, 0, n, p), source.size()) << source;
  return p;
}

// L'instruction et son opérande, une par ligne : "SAUT -> 9".
std::string projection(const Programme& p) {
  std::string r;
  for (const Instruction& k : p.code) {
    r += decrit(k.op).nom;
    const std::string o = operande(p, k);
    if (!o.empty()) r += " " + o;
    r += "\n";
  }
  return r;
}

struct Cas {
  const char* source;
  const char* noms;
};
// Les noms des instructions de chaque texte ; ensemble, ils passent par
// chaque ligne de la table (vérifié plus bas).
const Cas LISTINGS[] = {
    {"x*2", "FORMEL CONST MUL"},
    {"r1*d+x", "CONST FORMEL ADD"},  // les constantes pliées
    {"-x^2", "FORMEL CONST POW NEG"},
    {"x-y/x%y", "FORMEL FORMEL FORMEL DIV FORMEL MOD SUB"},
    {"x<=y==(x>=y)!=(x>y)", "FORMEL FORMEL LE FORMEL FORMEL GE EQ FORMEL FORMEL GT NE"},
    {"x<y", "FORMEL FORMEL LT"},
    {"!x", "FORMEL NON"},
    {"x && y", "FORMEL SAUT_SI_FAUX FORMEL VRAI SAUT CONST"},
    {"x || y", "FORMEL SAUT_SI_VRAI FORMEL VRAI SAUT CONST"},
    {"x ? 1 : 2", "FORMEL SAUT_SI_FAUX CONST SAUT CONST"},
    {"atan2(x, 1)", "FORMEL CONST APPEL"},
    {"ran(2*3) + nran(x, 1)", "CONST RAN FORMEL CONST NRAN ADD"},  // un tirage n'est jamais plié
    {"a = x; b = a + 1;", "FORMEL RANGE_L LOCALE CONST ADD RANGE_L"},
    {"g = 2; t[1] = g; a = t[x];", "CONST RANGE_G CONST GLOBALE RANGE_E FORMEL ELEMENT RANGE_L"},
    {"printf(\"%g\\n\", x);", "FORMEL PRINTF RETIRE"},
};

}  // namespace

// Ceux des listings du dialecte cpfg (test_langage_cpfg).
std::set<std::string> noms_vus_cpfg();

TEST(Compilateur, NomsDesInstructions) {
  std::set<std::string> vus;
  for (const Cas& c : LISTINGS) {
    const Programme p = compile(c.source);
    EXPECT_EQ(noms_instructions(p), c.noms) << c.source;
    for (const Instruction& k : p.code) vus.insert(decrit(k.op).nom);
  }
  vus.merge(noms_vus_cpfg());
  // Chaque instruction de la table paraît dans au moins un listing.
  for (const Ligne_instruction& l : INSTRUCTIONS) EXPECT_TRUE(vus.count(l.nom)) << l.nom;
}

TEST(Compilateur, CiblesDesSauts) {
  struct Sauts {
    const char* source;
    const char* attendu;
  };
  const Sauts cas[] = {
      // Deux if/else imbriqués : le saut du else intérieur mène au saut du
      // else extérieur, qui mène à la fin.
      {"if (x) { if (y) { a = 1; } else { a = 2; } } else { a = 3; }",
       "FORMEL 0\nSAUT_SI_FAUX -> 10\nFORMEL 1\nSAUT_SI_FAUX -> 7\nCONST 1\nRANGE_L 0\n"
       "SAUT -> 9\nCONST 2\nRANGE_L 0\nSAUT -> 12\nCONST 3\nRANGE_L 0\n"},
      // && dans la condition d'un while : les deux sauts à la sortie, la
      // boucle en tête de la condition.
      {"i = 0; while (i < 3 && x) { i = i + 1; }",
       "CONST 0\nRANGE_L 0\nLOCALE 0\nCONST 3\nLT\nSAUT_SI_FAUX -> 13\nFORMEL 0\n"
       "SAUT_SI_FAUX -> 13\nLOCALE 0\nCONST 1\nADD\nRANGE_L 0\nSAUT -> 2\n"},
      // do-while : le saut en arrière va au début du corps.
      {"i = 0; do { i = i + 1; } while (i < 3);",
       "CONST 0\nRANGE_L 0\nLOCALE 0\nCONST 1\nADD\nRANGE_L 0\nLOCALE 0\nCONST 3\nLT\n"
       "SAUT_SI_VRAI -> 2\n"},
      // || dans un if : le premier vrai saute au corps.
      {"if (x || y) { a = 1; }",
       "FORMEL 0\nSAUT_SI_VRAI -> 4\nFORMEL 1\nSAUT_SI_FAUX -> 6\nCONST 1\nRANGE_L 0\n"},
  };
  for (const Sauts& c : cas) EXPECT_EQ(projection(compile(c.source)), c.attendu) << c.source;
}

TEST(Compilateur, DeuxEcrituresMemeCode) {
  const std::pair<const char*, const char*> cas[] = {
      {"2*3+x", "6+x"},       {"x*(1+1)", "x*2"},
      {"sqrt(16)*x", "4*x"},  {"-(2)*x", "-2*x"},
      {"ran(1+1)", "ran(2)"}, {"if (!(x && y)) { a = 1; }", "if (!x || !y) { a = 1; }"},
  };
  for (const auto& [a, b] : cas) EXPECT_EQ(projection(compile(a)), projection(compile(b))) << a;
  // Le pli fait la même opération que la machine, au bit près.
  struct Pli {
    const char* plie;
    const char* calcule;
    double x, y;
  };
  for (const Pli& c : {Pli{"0.1+0.2", "x+y", 0.1, 0.2}, Pli{"2^0.5", "x^y", 2, 0.5},
                       Pli{"sin(30)", "sin(x)", 30, 0}, Pli{"7%2.5", "x%y", 7, 2.5},
                       Pli{"1/3", "x/y", 1, 3}, Pli{"atan2(1, 3)", "atan2(x, y)", 1, 3}}) {
    const Programme p = compile(c.plie);
    ASSERT_EQ(noms_instructions(p), "CONST") << c.plie;
    const double v[2] = {c.x, c.y};
    Etat e{v};
    const double a = p.code[0].valeur, b = execute(compile(c.calcule), e);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << c.plie;
  }
}

TEST(Compilateur, TailleDuCadre) {
  const Programme p = compile("a = x; b = a * (x + (x * (x + 1)));");
  EXPECT_EQ(p.pile, 5u);
  EXPECT_EQ(p.locales, 2u);
  EXPECT_EQ(listing(p).substr(0, listing(p).find('\n')), "cadre : pile 5, locales 2");
  // Les branches d'un ?: ne s'empilent pas l'une sur l'autre.
  EXPECT_EQ(compile("x ? (x+(y+1)) : (x+(y+(x+1)))").pile, 4u);
}

// Un programme d'énoncés exécuté : ses globales à la fin.
TEST(Machine, ValeursDesProgrammes) {
  struct Cas {
    const char* source;
    double x;
    double g;  // la globale g à la fin
  };
  const Cas cas[] = {
      {"i = 0; g = 0; while (i < 5) { g = g + i; i = i + 1; }", 0, 10},
      {"i = 0; do { i = i + 1; } while (i < x); g = i;", 0, 1},  // le corps une fois
      {"i = 0; do { i = i + 1; } while (i < x); g = i;", 4, 4},
      {"if (x > 1) { g = 1; } else if (x > 0) { g = 2; } else { g = 3; }", 0.5, 2},
      {"if (x > 1) { g = 1; } else if (x > 0) { g = 2; } else { g = 3; }", -1, 3},
      {"if (!(x && 0)) { g = 7; }", 1, 7},
      {"t[0] = 1; t[1] = 2; t[2] = t[0] + t[1] * 10; g = t[2.9];", 0, 21},
      {"g = x > 2 ? 100 : x < 0 || x == 1 ? 200 : 300;", 1, 200},
      {"a = 3; { a = a * a; { a = a + x; } } g = a;", 0.5, 9.5},
  };
  for (const Cas& c : cas) {
    Globales noms = globales();
    const Programme p = compile(c.source, &noms);
    double v[2] = {c.x, 0}, gl[4] = {0, 0, 0, 0};
    Etat e{v};
    e.globales = gl;
    execute(p, e);
    EXPECT_EQ(gl[0], c.g) << c.source << " x=" << c.x;
  }
}

TEST(Machine, PrintfALaSortieDonnee) {
  const Programme p = compile("printf(\"x=%g, %5.2f%%\\n\", x, y * 2); printf(\"fin\\n\");");
  const double v[2] = {1.5, 3.25};
  Flux sortie;
  Etat e{v};
  e.sortie = &sortie;
  execute(p, e);
  EXPECT_EQ(sortie.contenu(), "x=1.5,  6.50%\nfin\n");
  Etat muet{v};  // sans sortie : rien n'est écrit, rien ne casse
  EXPECT_EQ(execute(p, muet), 0);
  // %d prend la partie entière, bornée : ni NaN ni 1e300 ne la font déborder.
  const Programme d = compile("printf(\"%d %i %d\\n\", x, y, x * x - x * x);");
  const double grands[2] = {1e300, -1e300};
  Flux s2;
  Etat e2{grands};
  e2.sortie = &s2;
  execute(d, e2);
  EXPECT_EQ(s2.contenu(), "9223372036854775807 -9223372036854775808 0\n");
}

TEST(Machine, FautesALExecution) {
  struct Cas {
    const char* source;
    const char* message;
    std::uint32_t ligne, colonne;
  };
  const Cas cas[] = {
      {"a = 0;\nwhile (1) { a = a + 1; }",
       "boucle arr\xEAt\xE9"
       "e : plus de 10000000 tours",
       2, 0},
      {"do { } while (1);",
       "boucle arr\xEAt\xE9"
       "e : plus de 10000000 tours",
       1, 7},
      {"t[3] = 1;", "indice 3 hors du tableau (0 \xE0 2)", 1, 5},
      {"g = t[-1];", "indice -1 hors du tableau (0 \xE0 2)", 1, 4},
  };
  for (const Cas& c : cas) {
    Globales noms = globales();
    const Programme p = compile(c.source, &noms);
    double v[2] = {0, 0}, gl[4] = {};
    Etat e{v};
    e.globales = gl;
    try {
      execute(p, e);
      ADD_FAILURE() << c.source << " : aucune faute";
    } catch (const Echec& f) {
      EXPECT_EQ(f.lignes, c.message) << c.source;
      EXPECT_EQ(f.position.ligne, c.ligne) << c.source;
      EXPECT_EQ(f.position.colonne, c.colonne) << c.source;
    }
  }
}

TEST(Compilateur, Fautes) {
  struct Cas {
    const char* source;
    const char* message;
    std::uint32_t ligne, colonne;
  };
  const Cas cas[] = {
      {"a = ;", "expression attendue", 1, 4},
      {"{ a = 1 }", "';' attendu", 1, 8},
      {"a = 1;\n  b = (a;", "')' attendue", 2, 8},
      {"if (x) { a = 1;",
       "accolade jamais ferm\xE9"
       "e",
       1, 7},
      {"if x { }", "'(' attendu", 1, 3},
      {"do { } (x);", "while attendu", 1, 7},
      {"x = 1;", "un param\xE8tre formel ne s'affecte pas : x", 1, 0},
      {"r1 = 1;", "une constante ne s'affecte pas : r1", 1, 0},
      {"a = b;", "nom inconnu : b", 1, 4},
      {"printf(\"%g %g\", x);", "printf : 2 conversions pour 1 valeurs", 1, 0},
      {"printf(\"abc);",
       "cha\xEEne jamais ferm\xE9"
       "e",
       1, 7},
      {"printf(x);", "printf : une cha\xEEne est attendue", 1, 7},
      // Une conversion qui ne prend pas un nombre lirait ce qui n'est pas passé.
      {"printf(\"%s\", x);",
       "conversion de format non prise en charge (seuls %e %f %g %a %d %i le sont)", 1, 7},
      {"printf(\"%n\", x);",
       "conversion de format non prise en charge (seuls %e %f %g %a %d %i le sont)", 1, 7},
      {"printf(\"%*d\", x);",
       "conversion de format non prise en charge (seuls %e %f %g %a %d %i le sont)", 1, 7},
      {"array u[0];", "array : une taille enti\xE8re de 1 \xE0 1000000 est attendue", 1, 8},
      {"array t[2];", "array : nom d\xE9j\xE0 pris : t", 1, 6},
  };
  for (const Cas& c : cas) {
    try {
      compile(c.source);
      ADD_FAILURE() << c.source << " : accepté";
    } catch (const Echec& f) {
      EXPECT_EQ(f.lignes, c.message) << c.source;
      EXPECT_EQ(f.position.ligne, c.ligne) << c.source;
      EXPECT_EQ(f.position.colonne, c.colonne) << c.source;
    }
  }
  // Les blocs comptent leurs niveaux avec les expressions.
  std::string t(IMBRICATION_MAX + 1, '{');
  t += std::string(IMBRICATION_MAX + 1, '}');
  try {
    compile(t);
    ADD_FAILURE() << "accept\xE9";
  } catch (const Echec& f) {
    EXPECT_EQ(f.position.colonne, IMBRICATION_MAX);
  }
}

// Un array ajoute ses places aux globales ; l'autre grammaire lit ^ à
// gauche sous le moins unaire et <> pour !=.
TEST(Compilateur, ArrayEtAutreGrammaire) {
  Globales g = globales();
  compile("array u[5]; u[4] = 2;", &g);
  ASSERT_EQ(g.noms.size(), 3u);
  EXPECT_EQ(g.noms[2].place, 4u);
  EXPECT_EQ(g.places, 9u);
  const auto vaut = [](const char* t, Dialecte gr) {
    Noms n{&FORMELS, &CONSTANTES, nullptr};
    Programme p;
    compile_expression(t, 0, n, p, gr);
    const double v[2] = {3, 0};
    Etat e{v};
    return execute(p, e);
  };
  const Dialecte livres, autre{true, true};
  EXPECT_EQ(vaut("2^3^2", livres), 512);
  EXPECT_EQ(vaut("2^3^2", autre), 64);
  EXPECT_EQ(vaut("-x^2", livres), -9);
  EXPECT_EQ(vaut("-x^2", autre), 9);
  EXPECT_EQ(vaut("x <> 3", autre), 0);
  EXPECT_EQ(vaut("x <> 2", autre), 1);
}
