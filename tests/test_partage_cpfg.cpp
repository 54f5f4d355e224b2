// La dérivation cpfg partagée entre fils : pour chaque modèle écrit à la
// main, la chaîne et les avertissements sur quatre fils (des morceaux d'un
// module au moins) sont ceux d'un seul fil ; un modèle dont un pas ne peut
// se partager (une globale écrite, un tirage, une locale gardée d'un usage
// à l'autre) reste sur un fil et donne la même chaîne. Et les formes
// rapides des paramètres calculent les doubles de la machine.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "derivation/cpfg.hpp"
#include "derivation/partage_cpfg.hpp"
#include "derivation/rapide_cpfg.hpp"
#include "langage/compilateur.hpp"
#include "lsysteme_cpfg_essai.hpp"

namespace {

using namespace essai_cpfg;

struct Derivee {
  std::string chaine, avertissements;
};

Derivee derive(const LSystemeCpfg& l, unsigned fils) {
  Flux avertissements;
  EtatCpfg e;
  e.hote.avertissements = &avertissements;
  e.fils = fils;
  e.grain = 1;
  const std::string c = ecrit(derive_cpfg(l, e));
  return {c, avertissements.contenu()};
}

// A(x) : {pre} condition {post} --> successeur, dans le langage de cpfg
// (un formel s'affecte, les locales sont celles de toute la production).
ProductionCpfg production_cpfg(const char* pre, const char* condition, const char* post,
                               const char* successeur, Globales& g) {
  ProductionCpfg p;
  p.predecesseur = {{'A', 1}};
  p.formels = 1;
  const std::vector<std::string> formels{"x"};
  std::vector<std::string> locales;
  Noms noms{&formels, nullptr, &g, &locales};
  const auto programme = [&](const std::string& texte, bool enonces) {
    Programme r;
    if (enonces)
      compile_enonces(texte, noms, r, DIALECTE_CPFG);
    else
      compile_expression(texte, 0, noms, r, DIALECTE_CPFG);
    return r;
  };
  p.pre = programme(pre, true);
  if (*condition) p.condition = programme(condition, false);
  if (*post) p.post = programme(post, true);
  for (const char* c = successeur; *c; c += 2) {
    // "AxBx" : chaque module prend x ; "A+" : x + 1.
    p.successeur.push_back({static_cast<unsigned char>(c[0]), {}, {}});
    p.successeur.back().parametres.push_back(programme(c[1] == '+' ? "x+1" : "x", false));
  }
  p.locales = static_cast<std::uint32_t>(locales.size());
  return p;
}

struct Cas {
  const char* nom;
  Modele modele;
  bool partageable;
};

// Sept pas au moins : les chaînes passent la dizaine de modules, les
// morceaux coupent les branches, les coupes et les contextes.
const std::vector<Cas>& cas() {
  static const std::vector<Cas> c{
      {"contextes a gauche et a droite, branches",
       {"B(1)[A(0)]A(0)[+A(0)]C",
        {{.gauche = "B(x)", .predecesseur = "A(y)", .successeur = "B(x+y)"},
         {.predecesseur = "A(y)", .droite = "C", .successeur = "A(y+1)[-A(y)]C"},
         {.predecesseur = "B(x)", .successeur = "B(x)A(x*2)"}},
        7},
       true},
      {"anneau et ignores",
       {"ACBCA",
        {{.gauche = "B", .predecesseur = "A", .successeur = "XA"},
         {.predecesseur = "A", .droite = "B", .successeur = "AY"},
         {.predecesseur = "C", .successeur = "C+B-"}},
        6,
        {},
        "+-",
        true},
       true},
      {"decomposition et profondeur",
       {.axiome = "A(3)",
        .productions = {{.predecesseur = "A(n)", .successeur = "A(n+1)B(n)"}},
        .longueur = 8,
        .decomposition = {{.predecesseur = "B(n)", .condition = "n>1", .successeur = "C[D(n-1)]"},
                          {.predecesseur = "D(n)", .successeur = "E(n)F"}},
        .profondeur = 3},
       true},
      {"coupes qui passent les limites des morceaux",
       {"A[B%CD[E]F]G%H[I]J",
        {{.predecesseur = "A", .successeur = "A[B%C]A"}, {.predecesseur = "G", .successeur = "GG"}},
        7},
       true},
      // Chaque pas avertit : refait sur un fil, les avertissements dans
      // l'ordre d'un fil.
      {"avertissements de la decomposition",
       {.axiome = "BBBBBB",
        .productions = {{.predecesseur = "B", .successeur = "BB"}},
        .longueur = 4,
        .decomposition = {{.predecesseur = "B", .successeur = "CC"},
                          {.predecesseur = "C", .successeur = "c"}}},
       true},
      {"une globale ecrite",
       {"A(0)A(0)A(0)",
        {{.predecesseur = "A(x)", .pre = "n=n+1;", .successeur = "A(n)A(x)"}},
        6,
        {"n"}},
       false},
      {"un tirage", {"A(0)", {{.predecesseur = "A(x)", .successeur = "A(ran(1))A(x)"}}, 8}, false},
      {"un predecesseur de deux modules",
       {"ABABAB", {{.predecesseur = "AB", .successeur = "ABBA"}}, 6},
       false},
  };
  return c;
}

TEST(PartageCpfg, MemesChainesSurQuatreFils) {
  for (const Cas& c : cas()) {
    const LSystemeCpfg l = lsysteme(c.modele);
    EXPECT_EQ(partageable_cpfg(l), c.partageable) << c.nom;
    const Derivee un = derive(l, 1), quatre = derive(l, 4);
    EXPECT_GT(un.chaine.size(), 20u) << c.nom;
    EXPECT_EQ(quatre.chaine, un.chaine) << c.nom;
    EXPECT_EQ(quatre.avertissements, un.avertissements) << c.nom;
  }
}

// Les locales d'une production : écrites avant d'être lues dans chaque
// usage, la production se partage ; lue d'abord, la valeur d'avant compte,
// un seul fil.
TEST(PartageCpfg, Locales) {
  struct Ecrits {
    const char *pre, *condition, *post;
    bool partageable;
  };
  for (const Ecrits& c :
       {Ecrits{"t=x*2; x=t+1;", "t<1000", "u=x*3; x=u-t;", true},
        Ecrits{"t=x;", "", "x=t+0.5;", true}, Ecrits{"s=s+1; x=s;", "", "", false},
        Ecrits{"if (x>2) {s=x;} x=s;", "", "", false}, Ecrits{"t=x;", "", "x=u; u=t;", false}}) {
    LSystemeCpfg l = lsysteme({"A(1)", {}, 7});
    l.productions.productions.push_back(
        production_cpfg(c.pre, c.condition, c.post, "AxB+A+", l.globales));
    EXPECT_EQ(partageable_cpfg(l), c.partageable) << c.pre;
    const Derivee un = derive(l, 1), quatre = derive(l, 4);
    EXPECT_GT(un.chaine.size(), 50u) << c.pre;
    EXPECT_EQ(quatre.chaine, un.chaine) << c.pre;
  }
}

// Une division par zéro avertit (le langage de cpfg) à chaque module : sur
// quatre fils, le pas se refait sur un seul et les messages sont les mêmes,
// dans le même ordre.
TEST(PartageCpfg, AvertissementsDesProductions) {
  LSystemeCpfg l = lsysteme({"A(1)A(2)A(3)", {{.predecesseur = "A(x)", .successeur = "A(x)"}}, 3});
  const std::vector<std::string> formels{"x"};
  for (const char* texte : {"x/(x-x)", "x+1"}) {
    Programme p;
    compile_expression(texte, 0, Noms{&formels, nullptr, &l.globales}, p, DIALECTE_CPFG);
    p.fichier = "essai.l";
    l.productions.productions[0].successeur.push_back({'A', {std::move(p)}, {}});
  }
  const Derivee un = derive(l, 1), quatre = derive(l, 4);
  EXPECT_NE(un.avertissements, "");
  EXPECT_EQ(quatre.chaine, un.chaine);
  EXPECT_EQ(quatre.avertissements, un.avertissements);
}

// La mémoire permise passée : le même refus qu'un seul fil, au même pas.
TEST(PartageCpfg, MemoirePermise) {
  const Budget b{0, std::size_t{4} << 20, [] { return std::size_t{0}; }};
  const LSystemeCpfg l = lsysteme({"F", {{.predecesseur = "F", .successeur = "FF[+F]F"}}, 14});
  const auto refus = [&](unsigned fils) {
    EtatCpfg e;
    e.budget = &b;
    e.fils = fils;
    e.grain = 1;
    try {
      derive_cpfg(l, e);
    } catch (const Echec& f) {
      return f.lignes;
    }
    return std::string("aucun");
  };
  // Le compte des modules du message suit la place que la chaîne avait : sur
  // plusieurs fils, le même pas, pas forcément le même compte.
  const std::string un = refus(1), quatre = refus(4);
  const std::string debut = "M\xE9moire insuffisante pour d\xE9river ce mod\xE8le : au pas 11, ";
  EXPECT_EQ(un.rfind(debut, 0), 0u) << un;
  EXPECT_EQ(quatre.rfind(debut, 0), 0u) << quatre;
}

// Les fils du processus (la ligne Threads: de /proc/self/status).
std::size_t fils_vivants() {
  std::ifstream f("/proc/self/status");
  std::string ligne;
  while (std::getline(f, ligne))
    if (ligne.rfind("Threads:", 0) == 0) return std::stoul(ligne.substr(8));
  return 1;
}

// Les piles des fils comptent dans la mémoire tenue : un pas refusé sur
// plusieurs fils se refait sur un seul, les fils rendus d'abord (sinon ce
// seul fil serait refusé à son tour).
TEST(PartageCpfg, FilsRendusAvantDeRefaire) {
  // Ceux d'avant la dérivation (un outil d'analyse peut en avoir un à lui).
  static std::size_t depart;
  depart = fils_vivants();
  const Budget b{0, std::size_t{64} << 20,
                 [] { return fils_vivants() > depart ? std::size_t{1} << 40 : std::size_t{0}; }};
  const LSystemeCpfg l = lsysteme({"F", {{.predecesseur = "F", .successeur = "FFFFFFFF"}}, 7});
  EtatCpfg e;
  e.budget = &b;
  e.fils = 4;
  e.grain = 1;
  EXPECT_EQ(derive_cpfg(l, e).symboles.size(), std::size_t{1} << 21);
}

// Les formes contre la machine, sur des paramètres qui arrondissent : la
// valeur rendue et les formels affectés, bit pour bit.
TEST(PartageCpfg, FormesRapides) {
  Globales g;
  const std::vector<std::string> formels{"x", "y"};
  const float valeurs[] = {0.1f, -3.7e-5f, 1e30f, 0};
  struct Texte {
    const char* texte;
    bool rapide;
  };
  for (const Texte& t : {Texte{"0.05", true},
                         {"x", true},
                         {"y", true},
                         {"x+0.05", true},
                         {"x-1.5", true},
                         {"y*0.3", true},
                         {"x/3", true},
                         {"2-y", true},
                         {"0.4*x", true},
                         {"1e10*y", true},
                         {"x>0", true},
                         {"y<=0.5", true},
                         {"0==x", true},
                         {"x!=1", true},
                         {"x=x-1;", true},
                         {"y=x*2;", true},
                         {"x=0.5;", true},
                         // Une division qui avertirait, ou que la machine seule sait faire.
                         {"x/0", false},
                         {"7/x", false},
                         {"x*x", false},
                         {"x=x-1; y=x;", false},
                         {"x>0 && y<3", false}}) {
    Programme p;
    const std::string texte = t.texte;
    if (texte.back() == ';')
      compile_enonces(texte, Noms{&formels, nullptr, &g}, p, DIALECTE_CPFG);
    else
      compile_expression(texte, 0, Noms{&formels, nullptr, &g}, p, DIALECTE_CPFG);
    FormeCpfg f{};
    const bool rapide = forme_cpfg(p, f);
    EXPECT_EQ(rapide, t.rapide) << texte;
    if (!rapide) continue;
    for (std::size_t k = 0; k + 1 < std::size(valeurs); ++k) {
      double machine[2] = {valeurs[k], valeurs[k + 1]}, vite[2] = {valeurs[k], valeurs[k + 1]};
      Etat m;
      m.parametres = machine;
      const double attendu = execute(p, m);
      ProgrammePret v{true, f};
      EtatCpfg e;
      const double r = lance_pret(v, p, e, vite, 0);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(r), std::bit_cast<std::uint64_t>(attendu)) << texte;
      for (int a = 0; a < 2; ++a)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(vite[a]), std::bit_cast<std::uint64_t>(machine[a]))
            << texte << " " << k;
      if (!f.affecte) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(calcule_forme(f, valeurs + k)),
                  std::bit_cast<std::uint64_t>(attendu))
            << texte;
      }
    }
  }
}

}  // namespace
