// La dérivation des modèles cpfg : des L-systèmes écrits à la main (les
// expressions compilées par le compilateur d'aujourd'hui), leurs chaînes
// écrites comme cpfg les écrit.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "derivation/chaine_cpfg.hpp"
#include "derivation/cpfg.hpp"
#include "langage/compilateur.hpp"
#include "lsysteme_cpfg_essai.hpp"

namespace {

using namespace essai_cpfg;

std::string derive(const LSystemeCpfg& l, Flux* avertissements = nullptr) {
  EtatCpfg e;
  e.hote.avertissements = avertissements;
  return ecrit(derive_cpfg(l, e));
}

// La chaîne finale d'un modèle.
std::string derive(const Modele& m) { return derive(lsysteme(m)); }

// L'image d'une chaîne par l'homomorphisme.
std::string image(const LSystemeCpfg& l, EtatCpfg& e, const ChaineCpfg& c) {
  ChaineCpfg r;
  interprete_cpfg(l, e, c, [&](unsigned char s, const float* p, std::uint32_t n) {
    ajoute_module(r, s, p, n);
  });
  return ecrit(r);
}

struct Cas {
  const char* nom;
  Modele modele;
  const char* attendu;
};

void verifie(const std::vector<Cas>& cas) {
  for (const Cas& c : cas) EXPECT_EQ(derive(c.modele), c.attendu) << c.nom;
}

TEST(DerivationCpfg, ChoixDeterministe) {
  verifie({
      {"sans contexte",
       {"F", {{.predecesseur = "F", .successeur = "F+F-F"}}, 2},
       "F+F-F+F+F-F-F+F-F"},
      {"la premiere dont la condition tient",
       {"A(0)A(1)A(5)",
        {{.predecesseur = "A(x)", .condition = "x<1", .successeur = "B"},
         {.predecesseur = "A(x)", .condition = "x<2", .successeur = "C(x)"},
         {.predecesseur = "A(x)", .successeur = "D"}}},
       "BC(1)D"},
      {"le nombre de parametres compte",
       {"AA(1)A(1,2)", {{.predecesseur = "A", .successeur = "X"}}},
       "XA(1)A(1,2)"},
      {"predecesseur de plusieurs symboles",
       {"ababa", {{.predecesseur = "ab", .successeur = "X"}}},
       "XXa"},
      {"predecesseur a crochets",
       {"A[B]C[B", {{.predecesseur = "[B]", .successeur = "Y"}}},
       "AYC[B"},
      {"successeur vide et parametres calcules",
       {"A(2)B(3)",
        {{.predecesseur = "A(x)", .successeur = "C(x*x,x/4)"}, {.predecesseur = "B(y)"}}},
       "C(4,0.5)"},
  });
}

// pre tourne dès que prédécesseur et contextes vont, avant la condition ;
// post pour la seule production choisie, avant les paramètres du successeur.
TEST(DerivationCpfg, BlocsPreEtPost) {
  verifie({{"pre et post",
            {"AA",
             {{.predecesseur = "A",
               .pre = "n=n+1;",
               .condition = "n>9",
               .post = "m=m+1;",
               .successeur = "B"},
              {.predecesseur = "A",
               .pre = "n=n+1;",
               .condition = "n>1",
               .post = "m=m+10;",
               .successeur = "C(n,m)"}},
             1,
             {"n", "m"}},
            "C(2,10)C(4,20)"},
           // k, locale de la production, garde sa valeur d'un usage à
           // l'autre et d'un pas au suivant.
           {"locales gardees",
            {"A",
             {{.predecesseur = "A",
               .pre = "if (n == 0) {k = 5;} n = k; k = k + 1;",
               .successeur = "AB(n)"}},
             3,
             {"n"}},
            "AB(7)B(6)B(5)"},
           {"les formels vus par pre",
            {"A(3)",
             {{.predecesseur = "A(x)", .pre = "n=x*2;", .condition = "n==6", .successeur = "B(n)"}},
             1,
             {"n"}},
            "B(6)"}});
}

// Start: avant l'axiome, StartEach: et EndEach: autour de chaque pas, End: à
// la fin ; Q et Z cachés parmi les globales.
TEST(DerivationCpfg, BlocsDeLEnTete) {
  Modele m{"A(n)", {{.predecesseur = "A(x)", .successeur = "A(x)B(n)"}}, 2, {"n", "Q", "Z", "f"}};
  LSystemeCpfg l = lsysteme(m);
  l.debut = enonces("n=10;", {}, l.globales);
  l.debut_chaque = enonces("n=n+Q;", {}, l.globales);
  l.fin_chaque = enonces("n=n*Z;", {}, l.globales);
  l.fin = enonces("f=n;", {}, l.globales);
  EtatCpfg e;
  const ChaineCpfg c = derive_cpfg(l, e);
  // pas 1 : n = 11, B(11), n = 22 ; pas 2 : n = 24, B(24), n = 48.
  EXPECT_EQ(ecrit(c), "A(10)B(24)B(11)");
  EXPECT_EQ(e.globales[3], 48);
  EXPECT_EQ(e.pas, 2u);
}

// Chaque paramètre est arrondi en float en entrant dans la chaîne : 1 + 1e-8
// redevient 1 à chaque pas, quand un double aurait gardé la somme.
TEST(DerivationCpfg, ParametresArrondisAChaquePas) {
  const LSystemeCpfg l =
      lsysteme({"A(1)", {{.predecesseur = "A(t)", .successeur = "A(t+0.00000004)"}}, 10});
  EtatCpfg e;
  const ChaineCpfg c = derive_cpfg(l, e);
  ASSERT_EQ(c.valeurs.size(), 1u);
  EXPECT_EQ(c.valeurs[0], 1.0f);
  EXPECT_NE(static_cast<float>(1 + 10 * 0.00000004), 1.0f);
}

TEST(DerivationCpfg, Contextes) {
  const Ecrite x{.gauche = "B", .predecesseur = "A", .successeur = "X"};
  const Ecrite y{.predecesseur = "A", .droite = "B", .successeur = "Y"};
  verifie({
      {"gauche saute les branches", {"B[C]A", {x}}, "B[C]X"},
      {"gauche enjambe [", {"B[A][CA]", {x}}, "B[X][CA]"},
      {"gauche autre module", {"BC[A]", {x}}, "BC[A]"},
      {"droite saute les branches", {"A[C]B", {y}}, "Y[C]B"},
      {"droite bout de branche", {"[A]B", {y}}, "[A]B"},
      {"droite epelle [",
       {"A[C]BA[D]", {{.predecesseur = "A", .droite = "[C]", .successeur = "Z"}}},
       "Z[C]BA[D]"},
      {"= saute le reste de la branche",
       {"F[DEG]F[ED]", {{.predecesseur = "F", .droite = "[D=]", .successeur = "V"}}},
       "V[DEG]F[ED]"},
      {"parametres des contextes, dans l'ordre du texte",
       {"B(1)A(2)C(3)",
        {{.gauche = "B(a)", .predecesseur = "A(b)", .droite = "C(c)", .successeur = "A(a,b,c)"}}},
       "B(1)A(1,2,3)C(3)"},
      {"ignore des deux cotes", {"B+A-B", {x, y}, 1, {}, "+-"}, "B+X-B"},
      // La table des ignorés est lue avant "[" : sans "[]" parmi ceux qui
      // comptent, le contexte droit entre dans la branche ; un symbole ignoré
      // du motif ne cherche rien.
      {"droite entre dans les branches ignorees", {"A[B]", {y}, 1, {}, "[]"}, "Y[B]"},
      {"motif aux symboles ignores",
       {"F[+D]F[-D]", {{.predecesseur = "F", .droite = "[+D=]", .successeur = "V"}}, 1, {}, "[+"},
       "V[+D]F[-D]"},
      {"anneau a gauche", {"ACB", {x, y}, 1, {}, "", true}, "XCB"},
      {"anneau a droite", {"BCA", {x, y}, 1, {}, "", true}, "BCY"},
      {"sans anneau", {"ACBCA", {x, y}}, "ACBCA"},
      {"crochets sans paire", {"]A[B]]A[", {x, y}}, "]A[B]]A["},
      {"crochets sans paire en anneau", {"B]A[", {x, y}, 1, {}, "", true}, "B]A["},
  });
}

// "%" s'efface avec le reste de sa branche, jusqu'au "]" qui reste, ou
// jusqu'au bout ; une production qui le prend l'emporte.
TEST(DerivationCpfg, Coupe) {
  verifie({
      {"branche", {"A[B%C[D]E]F%G[H]", {{.predecesseur = "B", .successeur = "BB"}}}, "A[BB]F"},
      {"au bout", {"A%(1)B(2)", {}}, "A"},
      {"reecrit", {"A%B", {{.predecesseur = "%", .successeur = "Z"}}}, "AZB"},
      {"un pas plus tard", {"A", {{.predecesseur = "A", .successeur = "B%C"}}, 2}, "B"},
  });
}

TEST(DerivationCpfg, Decomposition) {
  const std::vector<Ecrite> d{{.predecesseur = "B", .successeur = "CC"},
                              {.predecesseur = "C", .successeur = "c"}};
  const auto cas = [&](const char* axiome, std::uint32_t profondeur) {
    return Modele{.axiome = axiome,
                  .productions = {{.predecesseur = "A", .successeur = "AB"}},
                  .decomposition = d,
                  .profondeur = profondeur};
  };
  verifie({
      {"profondeur 1", cas("A", 1), "ACC"},
      {"profondeur 2", cas("A", 2), "Acc"},
      {"modules recopies aussi", cas("BD", 2), "ccD"},
      // Les contextes sont ceux du prédécesseur d'origine dans la chaîne
      // réécrite : Z, que la production change en X.
      {"contextes d'origine",
       {.axiome = "ZA",
        .productions = {{.predecesseur = "Z", .successeur = "X"},
                        {.predecesseur = "A", .successeur = "B"}},
        .decomposition = {{.gauche = "Z", .predecesseur = "B", .successeur = "Y"}}},
       "XY"},
      {"l'axiome n'est pas decompose",
       Modele{.axiome = "B", .productions = {}, .longueur = 0, .decomposition = d}, "B"},
  });
}

// À la profondeur maximale, la recherche a lieu : les blocs pre tournent,
// rien n'est appliqué, et un avertissement (un par pas) dit la production
// arrêtée ; "no warnings" le tait.
TEST(DerivationCpfg, DecompositionALaProfondeurMaximale) {
  Modele m{.axiome = "BB",
           .productions = {},
           .globales = {"n"},
           .decomposition = {{.predecesseur = "B", .successeur = "CC"},
                             {.predecesseur = "C", .pre = "n=n+1;", .successeur = "c"}}};
  LSystemeCpfg l = lsysteme(m);
  Flux avertissements;
  EtatCpfg e;
  e.hote.avertissements = &avertissements;
  EXPECT_EQ(ecrit(derive_cpfg(l, e)), "CCCC");
  EXPECT_EQ(e.globales[0], 4);
  EXPECT_EQ(avertissements.contenu(),
            "essai.l, ligne 2, colonne 1 : la profondeur maximale de la d\xE9"
            "composition (1) arr\xEAte cette production, qui allait encore\n"
            "C --> c\n^\n");
  l.decomposition.avertit = false;
  Flux tu;
  EXPECT_EQ(derive(l, &tu), "CCCC");
  EXPECT_EQ(tu.contenu(), "");
}

// Une décomposition et un homomorphisme très profonds ne prennent rien à la
// pile du fil.
TEST(DerivationCpfg, RecursionProfonde) {
  const std::uint32_t n = 200000;
  const Ecrite descend{.predecesseur = "A(n)", .condition = "n>0", .successeur = "A(n-1)"};
  LSystemeCpfg l = lsysteme({.axiome = "A(200000)",
                             .productions = {},
                             .decomposition = {descend},
                             .homomorphisme = {descend},
                             .profondeur = n + 1});
  EXPECT_EQ(derive(l), "A(0)");
  EtatCpfg e;
  ChaineCpfg axiome;
  demarre_cpfg(l, e, axiome);
  EXPECT_EQ(image(l, e, axiome), "A(0)");
}

TEST(DerivationCpfg, Homomorphisme) {
  Modele m{.axiome = "A(2)B@Gs%C",
           .productions = {},
           .longueur = 0,
           .homomorphisme = {{.predecesseur = "A(x)", .successeur = "F(x)[+A(x/2)]%G"},
                             {.predecesseur = "@G"},
                             {.gauche = "A(x)", .predecesseur = "B", .successeur = "L(x)"}}};
  for (const auto& [profondeur, attendu] : std::vector<std::pair<std::uint32_t, const char*>>{
           {1, "F(2)[+A(1)]GL(2)s%C"}, {2, "F(2)[+F(1)[+A(0.5)]G]GL(2)s%C"}}) {
    m.profondeur = profondeur;
    const LSystemeCpfg l = lsysteme(m);
    EtatCpfg e;
    ChaineCpfg c;
    demarre_cpfg(l, e, c);
    EXPECT_EQ(image(l, e, c), attendu) << profondeur;
    EXPECT_EQ(ecrit(c), "A(2)B@Gs%C");  // la chaîne ne change pas
  }
}

// seed: : toutes les productions qui vont sont candidates (leur pre tourne),
// l'une tirée du générateur du choix, état (graine, 0, 155), en proportion
// des poids (1 sans probabilité).
TEST(DerivationCpfg, ChoixTire) {
  Modele m{"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
           {{.predecesseur = "A", .pre = "n=n+1;", .successeur = "B"},
            {.predecesseur = "A", .successeur = "C", .probabilite = "2"},
            {.predecesseur = "A", .condition = "0", .successeur = "E"},
            {.predecesseur = "A", .successeur = "D"}},
           1,
           {"n"}};
  LSystemeCpfg l = lsysteme(m);
  l.graine = 7;
  EtatCpfg e;
  const std::string s = ecrit(derive_cpfg(l, e));
  Hasard48 h = hasard48(7, 0, 155);
  std::string attendu;
  for (int k = 0; k < 60; ++k) {
    const double r = tire48(h) * 4;
    attendu += r < 1 ? 'B' : r < 3 ? 'C' : 'D';
  }
  EXPECT_EQ(s, attendu);
  EXPECT_EQ(e.globales[0], 60);
  EXPECT_NE(attendu.find('B'), std::string::npos);
  EXPECT_NE(attendu.find('D'), std::string::npos);
}

// Le format des fichiers .str : "%g", un saut de ligne avant le module qui
// suit 70 caractères.
TEST(DerivationCpfg, Echo) {
  ChaineCpfg c;
  const float p[] = {1e6f, 1.0f / 3, -2.5f, 100000, 0, 1, 2};
  ajoute_module(c, 'A', p, 5);
  Flux f;
  ecris_chaine_cpfg(f, c);
  EXPECT_EQ(f.contenu(), "A(1e+06,0.333333,-2.5,100000,0)\n");
  Flux vide;
  ecris_chaine_cpfg(vide, {});
  EXPECT_EQ(vide.contenu(), "\n");
  // Le saut vient avant le module qui suit 70 caractères, sans couper un
  // module ; les virgules entre les paramètres ne comptent pas.
  struct Ligne {
    int f;
    const float* parametres;  // de B
    std::uint32_t nombre;
    const char* attendu;
  };
  for (const Ligne& l :
       {Ligne{69, p + 2, 1, "B(-2.5)\nCD\n"}, Ligne{70, p + 2, 1, "\nB(-2.5)CD\n"},
        Ligne{64, p + 5, 2, "B(1,2)C\nD\n"}, Ligne{65, p + 5, 2, "B(1,2)\nCD\n"}}) {
    ChaineCpfg ligne;
    for (int k = 0; k < l.f; ++k) ajoute_module(ligne, 'F', nullptr, 0);
    ajoute_module(ligne, 'B', l.parametres, l.nombre);
    ajoute_module(ligne, 'C', nullptr, 0);
    ajoute_module(ligne, 'D', nullptr, 0);
    Flux g;
    ecris_chaine_cpfg(g, ligne);
    EXPECT_EQ(g.contenu(), std::string(static_cast<std::size_t>(l.f), 'F') + l.attendu) << l.f;
  }
}

// Les chaînes grandissent sous la mémoire permise : le refus dit le pas.
TEST(DerivationCpfg, MemoirePermise) {
  Budget b{0, std::size_t{4} << 20, [] { return std::size_t{0}; }};
  const auto refus = [&](const LSystemeCpfg& l, bool image) -> std::string {
    EtatCpfg e;
    e.budget = &b;
    try {
      const ChaineCpfg c = derive_cpfg(l, e);
      if (image) interprete_cpfg(l, e, c, [](unsigned char, const float*, std::uint32_t) {});
    } catch (const Echec& f) {
      return f.lignes;
    }
    return "";
  };
  const std::string pas =
      refus(lsysteme({"F", {{.predecesseur = "F", .successeur = "FFFFFFFF"}}, 12}), false);
  EXPECT_EQ(pas.rfind("M\xE9moire insuffisante pour d\xE9river ce mod\xE8le : au pas 8, ", 0), 0u)
      << pas;
  // Un homomorphisme profond dont chaque niveau ouvert garde vingt modules.
  const std::string image =
      refus(lsysteme({.axiome = "A(1000000)",
                      .productions = {},
                      .longueur = 0,
                      .homomorphisme = {{.predecesseur = "A(n)",
                                         .condition = "n>0",
                                         .successeur = "A(n-1)BBBBBBBBBBBBBBBBBBBB"}},
                      .profondeur = 2000000}),
            true);
  EXPECT_EQ(
      image.rfind("M\xE9moire insuffisante pour tracer ce mod\xE8le : dans l'homomorphisme, ", 0),
      0u)
      << image;
}

}  // namespace
