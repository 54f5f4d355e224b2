// La notation paramétrique : lecture (énoncés, fautes à leur ligne et leur
// colonne) et dérivation (contre les exemples du livre).
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "definition/lecture_lsysteme.hpp"
#include "derivation/coupe_parametrique.hpp"
#include "derivation/parametrique.hpp"
#include "modules_essai.hpp"

namespace {

std::vector<std::string> lignes(const std::string& texte) {
  std::vector<std::string> r;
  std::size_t i = 0;
  while (i <= texte.size()) {
    const std::size_t f = texte.find('\n', i);
    r.push_back(texte.substr(i, f == std::string::npos ? std::string::npos : f - i));
    if (f == std::string::npos) break;
    i = f + 1;
  }
  return r;
}

// Le dernier niveau, chaque module suivi d'un blanc, paramètres en %g.
std::string derive(const std::string& texte) {
  LSysteme l;
  Flux echo;
  lis_lsysteme(lignes(texte), l, echo);
  const Regles g = prepare_regles(l);
  std::string s;
  moulinette_parametrique(g, 1, [&](const ModuleLivre& m) { ecris_module_essai(s, m); });
  return s;
}

std::string refus(const std::string& texte) {
  try {
    derive(texte);
  } catch (const Echec& e) {
    return e.lignes;
  }
  return "(accept\xE9)";
}

const std::string LIVRE_P42 =
    "lsystem: 1\n"
    "derivation length: 5\n"
    "axiom: B(2)A(4,4)\n"
    "A(x,y) : y<=3 --> A(x*2,x+y)\n"
    "A(x,y) : y>3 --> B(x)A(x/y,0)\n"
    "B(x) : x<1 --> C\n"
    "B(x) : x>=1 --> B(x-1)\n"
    "endlsystem\n";

}  // namespace

TEST(Parametrique, LeLivrePage42) {
  EXPECT_EQ(derive(LIVRE_P42), "C B(0) B(8) A(1.14286,0) ");
  // Chaque pas, comme le livre l'écrit.
  const char* pas[] = {"B(2) A(4,4) ", "B(1) B(4) A(1,0) ", "B(0) B(3) A(2,1) ", "C B(2) A(4,3) ",
                       "C B(1) A(8,7) "};
  for (int n = 0; n < 5; ++n) {
    std::string t = LIVRE_P42;
    t.replace(t.find("length: 5"), 9, "length: " + std::to_string(n));
    EXPECT_EQ(derive(t), pas[n]) << n;
  }
}

TEST(Parametrique, DerivationsDeReference) {
  struct Cas {
    const char* texte;
    const char* attendu;
  };
  const Cas cas[] = {
      // Sans règle, un module passe inchangé ; * efface.
      {"lsystem: a\nderivation length: 3\naxiom: F(1)G\nF(x) --> F(x+1)\nendlsystem\n", "F(4) G "},
      {"lsystem: a\nderivation length: 1\naxiom: AB\nA --> *\nendlsystem\n", "B "},
      // Constantes, ^ et conditions ; # define avant le bloc.
      {"#define c 2\nlsystem: a\nderivation length: 2\naxiom: A(1)\n"
       "A(x) : x < 3 --> A(x*c)[+(x^2)]\nendlsystem\n",
       "A(4) [ +(4) ] [ +(1) ] "},
      // Un nombre de paramètres qui ne convient pas : inchangé.
      {"lsystem: a\nderivation length: 2\naxiom: A(1,2)A(3)\nA(x) --> B(x)\n"
       "A(x,y) --> A(y)\nendlsystem\n",
       "B(2) B(3) "},
      // Les modules @ et les symboles de la tortue.
      {"lsystem: a\nderivation length: 1\naxiom: @O(2)!(3)&|\n@O(r) --> @O(r/2)\nendlsystem\n",
       "@O(1) !(3) & | "},
      // Les noms de deux lettres après @ sont un seul module ; @Gx est @G puis x.
      {"lsystem: a\nderivation length: 1\naxiom: @Gs@Gx@Ts(1)@G\n@Gs --> F\n@G --> G\n"
       "@Ts(a) --> @Ts(a+1)\nendlsystem\n",
       "F G x @Ts(2) G "},
      // '*' collé à un module est un module ; seul, un contexte vide. Le nom
      // d'une constante peut suivre #define collé.
      {"lsystem: a\nderivation length: 1\naxiom: AB\nA --> *F\n*<B>* --> C*(2)\nendlsystem\n",
       "* F C *(2) "},
      {"#definec 2\nlsystem: a\nderivation length: 1\naxiom: A(c)\nendlsystem\n", "A(2) "},
      // Longue chaîne : la dérivation tient.
      {"lsystem: a\nderivation length: 20000\naxiom: A(0)\nA(n) --> A(n+1)\nendlsystem\n",
       "A(20000) "},
  };
  for (const Cas& c : cas) EXPECT_EQ(derive(c.texte), c.attendu) << c.texte;
}

TEST(Parametrique, ProbabilitesEtTiragesPurs) {
  // Tirées en proportion : sur 4000 modules, environ 1 sur 4.
  const std::string t = "lsystem: a\nderivation length: 1\naxiom: " + std::string(4000, 'A') +
                        "\nA --> B : 1\nA --> C : 3\nendlsystem\n";
  const std::string s = derive(t);
  std::size_t b = 0;
  for (char c : s) b += c == 'B';
  EXPECT_NEAR(b / 4000.0, 0.25, 0.03);
  // Les mêmes octets à chaque fois : tirages purs du lieu.
  EXPECT_EQ(derive(t), s);
  const std::string r =
      "lsystem: a\nderivation length: 2\naxiom: A(0)A(0)\n"
      "A(x) --> A(x+ran(1))\nendlsystem\n";
  EXPECT_EQ(derive(r), derive(r));
  EXPECT_NE(derive(r).substr(0, 10), derive(r).substr(11));
}

TEST(Parametrique, FautesALeurLigneEtColonne) {
  const std::string debut = "lsystem: a\n";
  struct Cas {
    std::string texte;
    const char* attendu;
  };
  const Cas cas[] = {
      {debut + "axiom: A(1\nendlsystem\n",
       "Ligne 2, colonne 9 : parenth\xE8se jamais ferm\xE9"
       "e\naxiom: A(1\n        ^\n"},
      {debut + "A(x) --> B(y)\nendlsystem\n",
       "Ligne 2, colonne 12 : nom inconnu : y\nA(x) --> B(y)\n           ^\n"},
      {debut + "A(x) B(x)\nendlsystem\n",
       "Ligne 2, colonne 6 : '-->' attendue\nA(x) B(x)\n     ^\n"},
      {debut + "A(x) : x > 1 B\nendlsystem\n",
       "Ligne 2, colonne 14 : '-->' attendue\nA(x) : x > 1 B\n             ^\n"},
      {debut + "A(x) : x > 1 - B --> C\nendlsystem\n",
       "Ligne 2, colonne 16 : nom inconnu : B\nA(x) : x > 1 - B --> C\n               ^\n"},
      {debut + "ring lsystem: 1\nendlsystem\n",
       "Ligne 2, colonne 1 : \xE9"
       "nonc\xE9 inconnu : ring lsystem:\nring lsystem: 1\n^\n"},
      {debut + "maximum depth: 3\nendlsystem\n",
       "Ligne 2, colonne 1 : maximum depth: ne vaut que dans l'homomorphisme\nmaximum depth: 3\n"
       "^\n"},
      {debut + "A(x --> C\nendlsystem\n",
       "Ligne 2, colonne 5 : ',' ou ')' attendue\nA(x --> C\n    ^\n"},
      {debut + "derivation length: -1\nendlsystem\n",
       "Ligne 2, colonne 20 : longueur de d\xE9rivation : un entier de 0 \xE0 4294967295 est "
       "attendu\nderivation length: -1\n                   ^\n"},
      {debut + "derivation length: 2.5\nendlsystem\n",
       "Ligne 2, colonne 20 : longueur de d\xE9rivation : un entier de 0 \xE0 4294967295 est "
       "attendu\nderivation length: 2.5\n                   ^\n"},
      {debut + "axiom: A(1)\nA(x,y) --> B\nendlsystem\n",
       "Ligne 2, colonne 8 : le module A de l'axiome a 1 param\xE8tre(s), aucune de ses "
       "productions ce nombre\naxiom: A(1)\n       ^\n"},
      {debut + "/* pas fini\nendlsystem\n",
       "Ligne 2, colonne 1 : commentaire /* jamais ferm\xE9\n/* pas fini\n^\n"},
      {debut + "[ < B --> C\nendlsystem\n",
       "Ligne 2, colonne 1 : pas de crochet dans le contexte gauche\n[ < B --> C\n^\n"},
      {debut + "A(x) < B(y) > C(x) --> D\nendlsystem\n",
       "Ligne 2, colonne 17 : param\xE8tre formel en double : x\nA(x) < B(y) > C(x) --> D\n"
       "                ^\n"},
      {debut + "homomorphism\nA < B --> C\nendlsystem\n",
       "Ligne 3, colonne 1 : pas de contexte dans l'homomorphisme\nA < B --> C\n^\n"},
      {debut + "ignore: +\nconsider: F\nendlsystem\n",
       "Ligne 3, colonne 1 : ignore: et consider: ne vont pas ensemble\nconsider: F\n^\n"},
      {debut + "endlsystem\nhasard_pas dix\n",
       "Ligne 3, colonne 12 : valeur refus\xE9"
       "e\nhasard_pas dix\n           ^\n"
       "Pourcentage incorrect : un nombre de 0 \xE0 100 est attendu\nzone fautive : "
       "HASARD_PAS DIX\n"},
      {debut + "endlsystem\nniveau 3\n",
       "Ligne 3, colonne 1 : directive inconnue apr\xE8s endlsystem : NIVEAU (angle1, diametre, "
       "qualite, direction, normale, origine, tropisme, graine, hasard_angle, hasard_pas, "
       "facteur_dilatation, texture, objet)\nniveau 3\n^\n"},
      // Les mots des énoncés : leur début compte, une seule espace entre deux.
      {debut + "homomorphisms\nendlsystem\n",
       "Ligne 2, colonne 13 : fin de ligne attendue\nhomomorphisms\n            ^\n"},
      {debut + "derivation  length: 1\nendlsystem\n",
       "Ligne 2, colonne 1 : \xE9"
       "nonc\xE9 inconnu : derivation  length: ; voulez-vous dire derivation length: ?\n"
       "derivation  length: 1\n^\n"},
      // Un '*' seul n'est suivi de rien ; des parenthèses collées au nom.
      {debut + "A --> * F\nendlsystem\n",
       "Ligne 2, colonne 9 : fin de ligne attendue\nA --> * F\n        ^\n"},
      {debut + "A (x) --> B\nendlsystem\n",
       "Ligne 2, colonne 3 : nom de module attendu\nA (x) --> B\n  ^\n"},
      {debut + "axiom: A\n", "Fichier sans 'endlsystem'\n"},
  };
  for (const Cas& c : cas) EXPECT_EQ(refus(c.texte), c.attendu) << c.texte;
}

namespace {

// L'écho d'une ligne de la vue, ou la première ligne de son refus.
std::string vue(const std::string& ligne) {
  LSysteme l;
  Flux echo;
  try {
    lis_lsysteme(lignes("lsystem: a\naxiom: F\nendlsystem\n" + ligne + "\n"), l, echo);
  } catch (const Echec& e) {
    return e.lignes.substr(0, e.lignes.find('\n'));
  }
  const std::string t = echo.contenu();
  return t.substr(t.rfind('\n', t.size() - 2) + 1);
}

}  // namespace

// Après endlsystem, un nombre s'écrit tout entier, dans les formes des
// nombres de la notation, ou se refuse à sa colonne (l'autre notation lit
// le plus long début : « 0,04 » y vaut 0).
TEST(Parametrique, VueNombresEcritsEnEntier) {
  const std::string refus =
      "valeur refus\xE9"
      "e";
  const std::pair<const char*, std::string> cas[] = {
      {"angle1 abc", "Ligne 4, colonne 8 : " + refus + " (pas un nombre)"},
      {"angle1 nan", "Ligne 4, colonne 8 : " + refus + " (pas un nombre)"},
      {"angle1 -inf", "Ligne 4, colonne 8 : " + refus + " (pas un nombre)"},
      {"angle1 0,04", "Ligne 4, colonne 8 : " + refus +
                          " (virgule d\xE9"
                          "cimale ? \xE9"
                          "crire 0.04)"},
      {"angle1 2O", "Ligne 4, colonne 8 : " + refus +
                        " (lettre O ? \xE9"
                        "crire 20)"},
      {"angle1 1.5.2", "Ligne 4, colonne 8 : " + refus +
                           " (un seul point d\xE9"
                           "cimal)"},
      {"angle1 1e", "Ligne 4, colonne 8 : " + refus},
      {"angle1 0x10", "Ligne 4, colonne 8 : " + refus},
      {"angle1 1e39", "Ligne 4, colonne 8 : " + refus +
                          " (trop grand, infini en simple pr\xE9"
                          "cision)"},
      {"facteur_dilatation 1,5", "Ligne 4, colonne 20 : " + refus +
                                     " (virgule d\xE9"
                                     "cimale ? \xE9"
                                     "crire 1.5)"},
      {"qualite 2.5", "Ligne 4, colonne 9 : " + refus + " (un entier est attendu)"},
      {"qualite 1O", "Ligne 4, colonne 9 : " + refus +
                         " (lettre O ? \xE9"
                         "crire 10)"},
      // Un vecteur : la colonne de la composante fautive.
      {"direction <0,1.5.2,0>", "Ligne 4, colonne 14 : " + refus +
                                    " (un seul point d\xE9"
                                    "cimal)"},
      {"normale <0,0,1>1", "Ligne 4, colonne 16 : " + refus + " (rien apr\xE8s >)"},
      {"origine <1,-,3>", "Ligne 4, colonne 12 : " + refus + " (composante sans chiffre)"},
      {"tropisme <0,1-2,0>", "Ligne 4, colonne 13 : " + refus + " (un seul signe, devant)"},
      {"direction <,1,0>", "Ligne 4, colonne 12 : " + refus + " (composante sans chiffre)"},
      {"normale <0,1e999,0>", "Ligne 4, colonne 12 : " + refus + " (trop grand, infini)"},
      {"normale <1e-3,0,0> x", "Ligne 4, colonne 9 : " + refus},
      // Les formes des nombres de la notation.
      {"angle1 1e-3",
       "Angle de rotation d\xE9"
       "fini \xE0 0.001000\n"},
      {"angle1 .5",
       "Angle de rotation d\xE9"
       "fini \xE0 0.500000\n"},
      {"angle1 5.",
       "Angle de rotation d\xE9"
       "fini \xE0 5.000000\n"},
      {"angle1 -0",
       "Angle de rotation d\xE9"
       "fini \xE0 -0.000000\n"},
      {"angle1 +2",
       "Angle de rotation d\xE9"
       "fini \xE0 2.000000\n"},
      {"diametre 1E-1 // commentaire",
       "diametre d\xE9"
       "fini 0.100000\n"},
      {"qualite +2", "Niveau de qualit\xE9 defini \xE0 2\n"},
      {"direction <1e-3,+1,.5>", "Nouvelle direction : <0.001000,1.000000,0.500000>\n"},
      {"origine <1;-2;3E1>", "Nouvelle origine : <1.000000,-2.000000,30.000000>\n"},
      {"tropisme <0,-.5,0>", "Nouveau tropisme : <0.000000,-0.500000,0.000000>\n"},
  };
  for (const auto& [ligne, attendu] : cas) EXPECT_EQ(vue(ligne), attendu) << ligne;
  // Un vecteur des formes de la notation est rangé comme l'autre lecteur
  // l'aurait rangé.
  LSysteme l;
  Flux echo;
  lis_lsysteme(lignes("lsystem: a\naxiom: F\nendlsystem\ndirection <1e-3,+1,.5>\n"
                      "tropisme <0,-1,0>\norigine <1,2,3>\nnormale <0,0,-1>\n"),
               l, echo);
  EXPECT_EQ(l.vue.direction.x, 1e-3);
  EXPECT_EQ(l.vue.direction.y, 1);
  EXPECT_EQ(l.vue.direction.z, 0.5);
  ASSERT_TRUE(l.vue.nature.tropisme);
  EXPECT_EQ(l.vue.nature.tropisme->y, -1);
  EXPECT_EQ(l.vue.origine.z, 3);
  EXPECT_EQ(l.vue.normale.z, -1);
}

// Une constante redéfinie prend sa dernière valeur ; ce qui a été calculé
// avec l'ancienne la garde ; l'avertissement ne vient que si la valeur change
// (au bit près : 0 puis -0 change).
TEST(Parametrique, ConstanteRedefinie) {
  LSysteme l;
  Flux echo, avertissements;
  lis_lsysteme(lignes("lsystem: a\n#define a 1\n#define b a+1\n  #define  a b+1\n"
                      "#define b 2.0\n#define z 0\n#define z -0\naxiom: F(a)F(b)\n"
                      "endlsystem\n"),
               l, echo, &avertissements);
  EXPECT_EQ(l.axiome.valeurs, (std::vector<double>{3, 2}));
  EXPECT_EQ(avertissements.contenu(),
            "Ligne 4, colonne 12 : constante a red\xE9"
            "finie, la derni\xE8re d\xE9"
            "finition "
            "l'emporte\n  #define  a b+1\n           ^\n"
            "Ligne 7, colonne 9 : constante z red\xE9"
            "finie, la derni\xE8re d\xE9"
            "finition "
            "l'emporte\n#define z -0\n        ^\n");
  ASSERT_EQ(l.constantes.size(), 3u);
  EXPECT_TRUE(std::signbit(l.constantes[2].second));
}

TEST(Parametrique, Detection) {
  struct Cas {
    std::vector<std::string> lignes;
    Detecteur::Verdict verdict;
  };
  const Cas cas[] = {
      {{"", "  # un commentaire", "% autre", "#define x 1", "lsystem: 1"}, Detecteur::lsysteme},
      {{"/* deux", " lignes */ lsystem: a"}, Detecteur::lsysteme},
      {{"// rien", "  lsystem:x"}, Detecteur::lsysteme},
      {{"axiome F"}, Detecteur::ancien},
      {{"/* */", "lsys 1"}, Detecteur::ancien},
      {{"", "   "}, Detecteur::inconnu},
      // La casse compte : l'autre notation lit ce mot, et le refuse.
      {{"LSYSTEM: 1"}, Detecteur::ancien},
  };
  for (const Cas& c : cas) {
    Detecteur d;
    Detecteur::Verdict v = Detecteur::inconnu;
    for (const std::string& l : c.lignes)
      if (v == Detecteur::inconnu) v = d.voit(l);
    EXPECT_EQ(v, c.verdict) << c.lignes.back();
  }
}

// Un premier mot à deux lettres près de lsystem: est une faute à sa ligne
// (comptée depuis la première, commentaires compris) et à sa colonne.
TEST(Parametrique, DetectionDeLsystemMalEcrit) {
  struct Cas {
    std::vector<std::string> lignes;
    const char* attendu;
  };
  const Cas cas[] = {
      {{"/* un", "commentaire */", "", "lsytem: 1\n"},
       "Ligne 4, colonne 1 : lsytem : mot inconnu ; voulez-vous dire lsystem: ?\nlsytem: 1\n^\n"},
      {{"  lsystem 1\r\n"},
       "Ligne 1, colonne 10 : ':' attendu apr\xE8s lsystem\n  lsystem 1\n         ^\n"},
      {{"# avant", "lsystem ; 1"},
       "Ligne 2, colonne 9 : ':' attendu apr\xE8s lsystem, pas ';'\nlsystem ; 1\n        ^\n"},
  };
  for (const Cas& c : cas) {
    Detecteur d;
    std::string obtenu = "(pas de faute)";
    try {
      for (const std::string& l : c.lignes) d.voit(l);
    } catch (const Echec& e) {
      obtenu = e.lignes;
    }
    EXPECT_EQ(obtenu, c.attendu) << c.lignes.back();
  }
}

// Ce que la coupe croit équilibré : l'image d'un module se déroule sur
// maximum depth niveaux ; un crochet ou une accolade réécrit interdit
// toute coupe.
TEST(Parametrique, IndependanceDesImages) {
  struct Cas {
    const char* suite;  // après l'axiome et la production de A
    bool permise, l_equilibre;
  };
  const Cas cas[] = {
      {"homomorphism\nL --> X\nX --> +(90)[\n", true, true},
      {"homomorphism\nmaximum depth: 2\nL --> X\nX --> +(90)[\n", true, false},
      {"homomorphism\nmaximum depth: 3\nL --> X\nX --> Y\nY --> {.\n", true, false},
      {"homomorphism\nmaximum depth: 9\nL --> [X]\nX --> {.f.}\n", true, true},
      {"] --> ]-(1)\n", false, true},
      {"[ --> [{.\n", false, true},
      {"{ --> [{\n", false, true},
      {"homomorphism\n] --> ]+(30)\n", false, true},
      {"homomorphism\n} --> .}\n", false, true},
  };
  for (const Cas& c : cas) {
    LSysteme l;
    Flux echo;
    lis_lsysteme(lignes(std::string("lsystem: 1\nderivation length: 2\naxiom: A\nA --> F[L A]\n") +
                        c.suite + "endlsystem\n"),
                 l, echo);
    const Regles g = prepare_regles(l);
    const IndependanceParam ind(g, l.longueur);
    EXPECT_EQ(ind.permise(), c.permise) << c.suite;
    EXPECT_EQ(ind.equilibre('L', 0), c.l_equilibre) << c.suite;
    EXPECT_EQ(ind.equilibre('A', 2), c.l_equilibre) << c.suite;
  }
}
