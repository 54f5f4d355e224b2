// Expressions de la notation paramétrique : valeurs, priorités, fonctions en
// degrés, tirages purs du lieu et du rang, fautes à leur colonne.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "definition/expression.hpp"

namespace {

const std::vector<std::pair<std::string, double>> CONSTANTES = {{"r1", 0.9}, {"d", 137.5}};

double valeur(const std::string& texte, std::vector<double> p = {2, 3}) {
  Portee portee{{"x", "y"}, &CONSTANTES};
  Expression e;
  const std::size_t fin = e.lis(texte, 0, portee);
  EXPECT_EQ(fin, texte.size()) << texte;
  Contexte c{p.data(), 42, 0};
  return e.evalue(c);
}

// La colonne et le message d'une faute.
struct Faute {
  std::size_t colonne;
  std::string message;
};

Faute faute(const std::string& texte) {
  Portee portee{{"x"}, &CONSTANTES};
  Expression e;
  try {
    e.lis(texte, 0, portee);
  } catch (const Echec& f) {
    return {f.position.colonne, f.lignes};
  }
  return {999, "(acceptée)"};
}

}  // namespace

TEST(Expression, ValeursEtPriorites) {
  const std::pair<const char*, double> cas[] = {
      {"3", 3},
      {"0.5", 0.5},
      {"1e-3", 0.001},
      {".5", 0.5},
      {"x*2+y", 7},
      {"x+y*2", 8},
      {"(x+y)*2", 10},
      {"-x^2", -4},
      {"2^3^2", 512},
      {"2^-1", 0.5},
      {"7%3", 1},
      {"x/y", 2.0 / 3},
      {"x<y", 1},
      {"x>=y", 0},
      {"x==2", 1},
      {"x!=2", 0},
      {"!x", 0},
      {"!0", 1},
      {"x<3&&y>2", 1},
      {"x>3||y>3", 0},
      {"x>1?10:20", 10},
      {"x>5?10:y>2?30:40", 30},
      {"r1*d", 0.9 * 137.5},
      {"+x", 2},
      {"- -x", 2},
      {"x && 5", 1},
      {"0 || 0", 0},
      {"sin(90)", 1},
      {"cos(180)", -1},
      {"atan2(1,1)", 45},
      {"asin(1)", 90},
      {"sqrt(16)", 4},
      {"fabs(-3)", 3},
      {"floor(-2.5)", -3},
      {"ceil(2.1)", 3},
      {"trunc(-2.7)", -2},
      {"sign(-4)", -1},
      {"min(x,y)", 2},
      {"max(x,y)", 3},
      {"exp(0)", 1},
      {"log(1)", 0},
      {"tan(45)", std::tan(45 * 3.141592653589793 / 180)},
  };
  for (auto& [texte, attendu] : cas) EXPECT_DOUBLE_EQ(valeur(texte), attendu) << texte;
}

TEST(Expression, SArreteDevantCeQuiNeLaContinuePas) {
  // Un paramètre s'arrête à la virgule ou à la parenthèse ; une condition
  // devant la flèche ou le deux-points de la probabilité.
  Portee portee{{"x"}, &CONSTANTES};
  struct Cas {
    const char* texte;
    std::size_t fin;
  };
  for (Cas c : {Cas{"x*2,y", 3}, Cas{"x+1)", 3}, Cas{"x>1 --> B", 4}, Cas{"x>1-->B", 3},
                Cas{"x<=3 -> A", 5}, Cas{"x : 0.5", 2}, Cas{"x>1?2:3 : 4", 8}}) {
    Expression e;
    EXPECT_EQ(e.lis(c.texte, 0, portee), c.fin) << c.texte;
  }
}

TEST(Expression, TiragesPursDuLieuEtDuRang) {
  Portee portee{{}, &CONSTANTES};
  Expression e;
  e.lis("ran(10) + 100 * ran(1)", 0, portee);
  EXPECT_TRUE(e.tire());
  EXPECT_FALSE(e.constante());
  Contexte a{nullptr, 7, 0}, b{nullptr, 7, 0}, c{nullptr, 8, 0};
  const double va = e.evalue(a), vb = e.evalue(b), vc = e.evalue(c);
  EXPECT_EQ(va, vb);
  EXPECT_NE(va, vc);
  EXPECT_EQ(a.rang, 2u);
  // Les deux tirages d'une même évaluation diffèrent : un rang chacun.
  Expression r;
  r.lis("ran(1) - ran(1)", 0, portee);
  Contexte d{nullptr, 7, 0};
  EXPECT_NE(r.evalue(d), 0);
  // ran(x) dans [0, x) ; nran(m, s) autour de m.
  Expression u, n;
  u.lis("ran(3)", 0, portee);
  n.lis("nran(5, 2)", 0, portee);
  double somme = 0, carres = 0;
  for (std::uint64_t lieu = 0; lieu < 20000; ++lieu) {
    Contexte k{nullptr, lieu, 0};
    const double x = u.evalue(k);
    ASSERT_TRUE(x >= 0 && x < 3) << x;
    Contexte m{nullptr, lieu, 0};
    const double y = n.evalue(m);
    somme += y;
    carres += (y - 5) * (y - 5);
  }
  EXPECT_NEAR(somme / 20000, 5, 0.05);
  EXPECT_NEAR(std::sqrt(carres / 20000), 2, 0.05);
}

TEST(Expression, Fautes) {
  struct Cas {
    const char* texte;
    std::size_t colonne;
    const char* message;
  };
  const Cas cas[] = {
      {"x+", 2, "expression attendue"},         {"(x+1", 4, "')' attendue"},
      {"x + zz", 4, "nom inconnu : zz"},        {"foo(1)", 0, "fonction inconnue : foo"},
      {"min(1)", 0, "min prend 2 arguments"},   {"sqrt(1,2)", 0, "sqrt prend 1 argument"},
      {"x>1?2", 5, "':' attendu apr\xE8s '?'"}, {"1..2", 0, "nombre mal form\xE9"},
      {"", 0, "expression attendue"},
  };
  for (const Cas& c : cas) {
    const Faute f = faute(c.texte);
    EXPECT_EQ(f.colonne, c.colonne) << c.texte;
    EXPECT_EQ(f.message, c.message) << c.texte;
  }
}

// Chaque chemin récursif du lecteur compte ses niveaux : IMBRICATION_MAX
// passent et valent ce qu'il faut, un de plus est refusé à la colonne du
// lexème qui le passe, et un million (de quoi crever la pile sans la borne)
// est refusé au même endroit.
TEST(Expression, ImbricationBornee) {
  const std::string trop =
      "expression trop imbriqu\xE9"
      "e (plus de 1000 niveaux)";
  struct Genre {
    const char* ouvre;  // un niveau, autour de x (qui vaut 2)
    const char* ferme;
    std::size_t lexeme;  // où, dans ouvre, est le lexème qui ouvre le niveau
    double valeur;       // à IMBRICATION_MAX niveaux (un nombre pair)
  };
  const Genre genres[] = {
      {"(", ")", 0, 2},   {"!", "", 0, 1},    {"-", "", 0, 2},      {"+", "", 0, 2},
      {"0?1:", "", 1, 2}, {"1?", ":0", 1, 2}, {"fabs(", ")", 0, 2}, {"min(", ",9)", 0, 2},
  };
  const auto texte = [](const Genre& g, std::size_t n) {
    std::string t;
    for (std::size_t k = 0; k < n; ++k) t += g.ouvre;
    t += "x";
    for (std::size_t k = 0; k < n; ++k) t += g.ferme;
    return t;
  };
  for (const Genre& g : genres) {
    EXPECT_EQ(valeur(texte(g, IMBRICATION_MAX)), g.valeur) << g.ouvre;
    for (std::size_t n : {IMBRICATION_MAX + 1, 1000000u}) {
      const Faute f = faute(texte(g, n));
      EXPECT_EQ(f.colonne, std::strlen(g.ouvre) * IMBRICATION_MAX + g.lexeme)
          << g.ouvre << " " << n;
      EXPECT_EQ(f.message, trop) << g.ouvre << " " << n;
    }
  }
  // Les genres comptent ensemble ; ^ ouvre aussi le sien (la pile de 64
  // valeurs le borne seul bien avant).
  const char* const melange[] = {"(", "!", "-", "fabs(", "0?1:", "+"};
  std::string t, fin;
  for (std::size_t n = 0; n + 1 < IMBRICATION_MAX; ++n) {
    t += melange[n % 6];
    if (t.back() == '(') fin += ")";
  }
  EXPECT_EQ(faute(t + "x^x" + fin).colonne, 999u);  // acceptée
  const Faute f = faute("(" + t + "x^x" + fin + ")");
  EXPECT_EQ(f.colonne, 1 + t.size() + 1);
  EXPECT_EQ(f.message, trop);
}
