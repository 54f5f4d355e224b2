// La lecture d'un fichier L-système de cpfg : ce que de petits textes
// donnent (en-tête, axiome, productions, sections), les articles sur
// plusieurs lignes, les fautes qui refusent le fichier avec leur fichier,
// leur ligne et leur colonne, les avertissements.
#include <gtest/gtest.h>

#include <string>

#include "base/flux.hpp"
#include "definition/lecture_cpfg.hpp"
#include "langage/machine.hpp"

namespace {

LSystemeCpfg lis(const std::string& texte, Flux* avertissements = nullptr) {
  LSystemeCpfg l;
  l.fichier = "plante.l";
  lis_lsysteme_cpfg(texte, l, avertissements);
  return l;
}

std::string faute(const std::string& texte) {
  try {
    lis(texte);
  } catch (const Echec& e) {
    return e.lignes;
  }
  return "lu";
}

// Les modules d'un prédécesseur ou d'un contexte : "I(6)A".
std::string motifs(const std::vector<MotifCpfg>& v) {
  std::string r;
  for (const MotifCpfg& m : v) {
    r += static_cast<char>(m.symbole);
    if (m.arite) r += "(" + std::to_string(m.arite) + ")";
  }
  return r;
}

std::string ecrits(const std::vector<ModuleEcritCpfg>& v) {
  std::string r;
  for (const ModuleEcritCpfg& m : v) {
    r += static_cast<char>(m.symbole);
    if (!m.parametres.empty()) r += "(" + std::to_string(m.parametres.size()) + ")";
  }
  return r;
}

// Une production en une ligne : "A(1) < B(2) > * : {pre} cond {post} --> C(1) : poids".
std::string resume(const ProductionCpfg& p) {
  std::string r = motifs(p.gauche) + "<" + motifs(p.predecesseur) + ">" + motifs(p.droite);
  if (p.pre) r += " {pre}";
  if (p.condition) r += " cond";
  if (p.post) r += " {post}";
  r += " --> " + ecrits(p.successeur);
  if (p.probabilite) r += " : poids";
  return r + " formels " + std::to_string(p.formels);
}

double vaut(const Programme& p, const double* parametres = nullptr, double* globales = nullptr) {
  Etat e;
  e.parametres = parametres;
  e.globales = globales;
  return execute(p, e);
}

}  // namespace

TEST(LectureCpfg, EnTete) {
  const LSystemeCpfg l =
      lis("Lsystem: 2\n"
          "Consider: AB\n"
          "seed: 3*5\n"
          "Derivation Length: 2+2.7\n"
          "ring Lsystem\n"
          "ignore: + - [ ] /* F */ {\n"
          "Define: { array a[2][2] = {1, 2,\n"
          "  3, 4}; }\n"
          "Start: {n = a[1][0];}\n"
          "StartEach: {n = n + 1;}\n"
          "EndEach: {m = n;}\n"
          "end: {m = 0;}\n"
          "axiom: A(n) B\n"
          "endlsystem\n");
  EXPECT_EQ(l.etiquette, 2);
  EXPECT_EQ(l.graine, 15);
  EXPECT_EQ(l.longueur, 4u);
  EXPECT_TRUE(l.anneau);
  EXPECT_TRUE(l.ignore['+'] && l.ignore['['] && l.ignore[']'] && l.ignore['-']);
  EXPECT_FALSE(l.ignore['A'] || l.ignore[' '] || l.ignore['F']);  // ignore: l'emporte
  EXPECT_TRUE(l.ignore['{']);  // un symbole, non un bloc qui avalerait la suite
  ASSERT_EQ(l.globales.noms.size(), 3u);
  EXPECT_EQ(l.globales.noms[1].nom, "n");
  ASSERT_TRUE(l.define && l.debut && l.debut_chaque && l.fin_chaque && l.fin);
  double g[6] = {};
  vaut(*l.define, nullptr, g);
  vaut(*l.debut, nullptr, g);
  EXPECT_EQ(g[4], 3);
  EXPECT_EQ(ecrits(l.axiome), "A(1)B");
  EXPECT_EQ(vaut(l.axiome[0].parametres[0], nullptr, g), 3);
  EXPECT_EQ(l.axiome[1].position.ligne, 13u);
  EXPECT_EQ(l.axiome[1].position.colonne, 12u);
}

TEST(LectureCpfg, Productions) {
  struct Cas {
    const char* texte;
    const char* resume;
  };
  const Cas cas[] = {
      {"F --> F+F", "<F> --> F+F formels 0"},
      {"A(x) < B(y) > C(z) : x < y --> B(x+y+z)", "A(1)<B(1)>C(1) cond --> B(1) formels 3"},
      {"* < F > * --> f", "<F> --> f formels 0"},
      {"B > * : * --> *", "<B> -->  formels 0"},
      {"s p ikef --> @ Tx(1)", "<spikef> --> @Tx(1) formels 0"},
      {"F > [+D=] --> FV", "<F>[+D=] --> FV formels 0"},
      {"[f(y)-f(z)] : 1 --> *", "<[f(1)-f(1)]> cond -->  formels 2"},
      {"A(t) : {p = t*2;}(ran(1) < p){q = p;}--> A(q) : 0.3",
       "<A(1)> {pre} cond {post} --> A(1) : poids formels 1"},
      {"A(a,b,c) : {x=1;} a>0 --> B(a,b)\n\tC(c)", "<A(3)> {pre} cond --> B(2)C(1) formels 3"},
      {"G --> {.F.}", "<G> --> {.F.} formels 0"},  // { } : des symboles du successeur
      {"? --> ???", "<?> --> ??? formels 0"},
      {"1 < 2 --> 3", "1<2> --> 3 formels 0"},
      {"A --> F //(30)F /* fin */", "<A> --> F//(1)F formels 0"},  // // n'est pas un commentaire
  };
  for (const Cas& c : cas) {
    const LSystemeCpfg l =
        lis(std::string("Lsystem: 1\nseed: 1\nAxiom: F\n") + c.texte + "\nendlsystem\n");
    ASSERT_EQ(l.productions.productions.size(), 1u) << c.texte;
    EXPECT_EQ(resume(l.productions.productions[0]), c.resume) << c.texte;
  }
}

// Les paramètres formels sont les places 0... des programmes, dans l'ordre
// du texte ; les noms nouveaux sont des locales de la production, les
// globales du L-système restent les siennes.
TEST(LectureCpfg, NomsDUneProduction) {
  const LSystemeCpfg l =
      lis("Lsystem: 1\nStart: {k = 10;}\nAxiom: A(1)\n"
          "A(x) < B(y) > C(z) : {s = x*100 + y*10 + z; k = k + 1;} s > 0 --> B(s + k)\n"
          "endlsystem\n");
  const ProductionCpfg& p = l.productions.productions[0];
  EXPECT_EQ(p.formels, 3u);
  EXPECT_EQ(p.locales, 1u);
  ASSERT_EQ(l.globales.noms.size(), 1u);
  const double formels[3] = {1, 2, 3};
  double g[1] = {10};
  double loc[1] = {};
  Etat e;
  e.parametres = formels;
  e.globales = g;
  e.locales = loc;
  execute(*p.pre, e);
  EXPECT_EQ(execute(*p.condition, e), 1);
  EXPECT_EQ(execute(p.successeur[0].parametres[0], e), 123 + 11);
}

TEST(LectureCpfg, Sections) {
  const LSystemeCpfg l =
      lis("lsystem: 1\nAxiom: A\nA --> B\n"
          "Decomposition: no warnings\nmaximum Depth: 3\nB --> C\nC --> D\n"
          "homomorphism\nMaximum depth: 7\nseed: 2\nD --> F\n"
          "EndLsystem\n"
          "Lsystem: 2\nAxiom: Z\nZ --> Y\nendlsystem\n");
  EXPECT_EQ(l.productions.productions.size(), 1u);
  EXPECT_EQ(l.decomposition.productions.size(), 2u);
  EXPECT_EQ(l.decomposition.profondeur, 3u);
  EXPECT_FALSE(l.decomposition.avertit);
  EXPECT_EQ(l.homomorphisme.productions.size(), 1u);
  EXPECT_EQ(l.homomorphisme.profondeur, 7u);
  EXPECT_TRUE(l.homomorphisme.avertit);
  EXPECT_FALSE(l.graine);            // celle de l'homomorphisme n'est pas celle du L-système
  EXPECT_EQ(ecrits(l.axiome), "A");  // le second L-système n'est pas gardé
}

// Une ligne qui commence par une tabulation continue l'article ; par des
// espaces, elle en commence un autre. Les sauts de ligne d'un bloc ne
// comptent pas.
TEST(LectureCpfg, Continuation) {
  const LSystemeCpfg l =
      lis("Lsystem: 1\nAxiom: A\n"
          "A : {x = 1;\ny = 2;} x > 0 -->\n\tB\n\tC\n"
          "  D --> E\n"
          "endlsystem\n");
  ASSERT_EQ(l.productions.productions.size(), 2u);
  EXPECT_EQ(ecrits(l.productions.productions[0].successeur), "BC");
  EXPECT_EQ(motifs(l.productions.productions[1].predecesseur), "D");
  EXPECT_EQ(l.productions.productions[1].position.ligne, 7u);
}

TEST(LectureCpfg, Fautes) {
  struct Cas {
    const char* texte;
    const char* message;
  };
  const Cas cas[] = {
      {"Lsystem: 1\nAxiom: F\nF --> G\n",
       "plante.l, ligne 1, colonne 1 : endlsystem attendu : ce L-syst\xE8me n'est jamais fini\n"
       "Lsystem: 1\n^\n"},
      {"Lsystem: 1\nring lsystem: on\nAxiom: F\nendlsystem\n",
       "plante.l, ligne 2, colonne 13 : fin de la ligne attendue\nring lsystem: on\n"
       "            ^\n"},
      {"Lsystem: 1\nringLsystem\nAxiom: F\nendlsystem\n",
       "plante.l, ligne 2, colonne 1 : \xE9l\xE9ment d'en-t\xEAte inconnu (ou Axiom: manquant)\n"
       "ringLsystem\n^\n"},
      {"Lsystem: 1\nAxiom: F\nF : x > --> G\nendlsystem\n",
       "plante.l, ligne 3, colonne 9 : expression attendue\nF : x > --> G\n        ^\n"},
      {"Lsystem: 1\nAxiom: F\nF G\nendlsystem\n",
       "plante.l, ligne 3, colonne 4 : '-->' attendue\nF G\n   ^\n"},
      {"Lsystem: 1\nAxiom: F\nF --> G\nderivation length: 2\nendlsystem\n",
       "plante.l, ligne 4, colonne 1 : cet \xE9l\xE9ment d'en-t\xEAte vient apr\xE8s l'axiome\n"
       "derivation length: 2\n^\n"},
      {"Axiom: F\n", "plante.l, ligne 1, colonne 1 : Lsystem: attendu\nAxiom: F\n^\n"},
      {"Lsystem: 1\nAxiom: F(1\nendlsystem\n",
       "plante.l, ligne 2, colonne 11 : ',' ou ')' attendue\nAxiom: F(1\n          ^\n"},
      // La faute d'un second L-système refuse aussi le fichier.
      {"Lsystem: 1\nAxiom: F\nendlsystem\nLsystem: 2\nAxiom: G\nG -> H\nendlsystem\n",
       "plante.l, ligne 6, colonne 7 : '-->' attendue\nG -> H\n      ^\n"},
  };
  for (const Cas& c : cas) EXPECT_EQ(faute(c.texte), c.message) << c.texte;
}

// Les marques du préprocesseur : chaque ligne garde son fichier et son
// numéro, dans les fautes, les avertissements et les places des programmes.
TEST(LectureCpfg, MarquesEtAvertissements) {
  const std::string texte =
      "# 1 \"plante.l\"\n"
      "Lsystem: 1\n"
      "# 1 \"regles.inc\" 1\n"
      "Axiom: A(1)\n"
      "A(x) --> A(x + y / 0)\n"
      "# 9 \"plante.l\" 2\n"
      "A --> B : 2\n"
      "endlsystem\n";
  Flux avert;
  const LSystemeCpfg l = lis(texte, &avert);
  EXPECT_EQ(avert.contenu(),
            "regles.inc, ligne 2, colonne 16 : nom inconnu : y (vaut 0)\n"
            "A(x) --> A(x + y / 0)\n               ^\n"
            "plante.l, ligne 9, colonne 9 : probabilit\xE9 sans seed: : ignor\xE9"
            "e\n"
            "A --> B : 2\n        ^\n");
  const ProductionCpfg& p = l.productions.productions[0];
  EXPECT_EQ(p.position.ligne, 2u);
  // À l'exécution, la division par 0 est dite à sa place dans son fichier.
  Flux execution;
  Hote hote;
  hote.avertissements = &execution;
  const double x = 1;
  double y = 0;
  Etat e;
  e.parametres = &x;
  e.locales = &y;
  e.hote = &hote;
  EXPECT_EQ(execute(p.successeur[0].parametres[0], e), 1);
  EXPECT_EQ(execution.contenu(),
            "regles.inc, ligne 2, colonne 18 : division par 0 : divis\xE9 par 1\n");
  EXPECT_EQ(faute("# 40 \"autre.l\"\nLsystem: 1\nAxiom: F(\nendlsystem\n"),
            "autre.l, ligne 41, colonne 10 : expression attendue\nAxiom: F(\n         ^\n");
}
