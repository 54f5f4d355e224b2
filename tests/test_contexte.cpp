// Les contextes, ignore: et consider:, la coupe "%" : contre les exemples du
// livre et des chaînes dérivées à la main ; la dérivation niveau par niveau
// contre celle en profondeur, sur des L-systèmes sans contexte.
#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "definition/lecture_lsysteme.hpp"
#include "derivation/contexte.hpp"
#include "derivation/parametrique.hpp"
#include "modules_essai.hpp"

namespace {

LSysteme lis(const std::string& texte) {
  std::vector<std::string> lignes;
  std::size_t i = 0;
  for (std::size_t f; (f = texte.find('\n', i)) != std::string::npos; i = f + 1)
    lignes.push_back(texte.substr(i, f - i));
  LSysteme l;
  Flux echo;
  lis_lsysteme(lignes, l, echo);
  return l;
}

std::string par_niveaux(const std::string& texte) {
  const LSysteme l = lis(texte);
  const Niveau n = derive_niveaux(prepare_regles(l), 1, std::size_t{1} << 30);
  std::string s;
  for (std::size_t i = 0; i < n.taille(); ++i) ecris_module_essai(s, n.module(i));
  return s;
}

std::string en_profondeur(const std::string& texte) {
  const LSysteme l = lis(texte);
  std::string s;
  moulinette_parametrique(prepare_regles(l), 1,
                          [&](const ModuleLivre& m) { ecris_module_essai(s, m); });
  return s;
}

std::string systeme(const std::string& axiome, const std::string& productions,
                    int longueur = 1) {
  return "lsystem: 1\nderivation length: " + std::to_string(longueur) + "\naxiom: " + axiome +
         "\n" + productions + "endlsystem\n";
}

}  // namespace

TEST(Contexte, CommeLeLivre) {
  struct Cas {
    std::string texte, attendu;
  };
  const Cas cas[] = {
      // ABOP p. 32 : la branche [DE] sautée à gauche, [HI[JK]L] à droite.
      {systeme("ABC[DE][SG[HI[JK]L]MNO]", "BC < S > G[H]M --> Z\n"),
       "A B C [ D E ] [ Z G [ H I [ J K ] L ] M N O ] "},
      // Le contexte droit I[K]L ne va pas dans I[JK]L ; I[J]L, si.
      {systeme("AI[JK]L", "A > I[K]L --> Z\n"), "A I [ J K ] L "},
      {systeme("AI[JK]L", "A > I[J]L --> Z\n"), "Z I [ J K ] L "},
      // ABOP p. 43.
      {systeme("A(4)B(5)C(6)", "A(x) < B(y) > C(z) : x+y+z>10 --> E((x+y)/2)F((y+z)/2)\n"),
       "A(4) E(4.5) F(5.5) C(6) "},
      {systeme("A(4)B(1)C(1)", "A(x) < B(y) > C(z) : x+y+z>10 --> E((x+y)/2)F((y+z)/2)\n"),
       "A(4) B(1) C(1) "},
      // Le nombre de paramètres compte.
      {systeme("A(1)B", "A < B --> X\n"), "A(1) B "},
      // Une branche voit le module qui la porte ; une branche d'avant est
      // sautée ; la fin de branche arrête le contexte droit.
      {systeme("A[B]", "A < B --> X\n"), "A [ X ] "},
      {systeme("A[C]B", "A < B --> X\n"), "A [ C ] X "},
      {systeme("B[D]C", "B > C --> X\n"), "X [ D ] C "},
      {systeme("[B]C", "B > C --> X\n"), "[ B ] C "},
      // "*" : pas de contexte ; la production sans contexte d'après sert
      // quand celle à contexte ne va pas.
      {systeme("ABAC", "* < B > C --> X\nA < C --> Y\nC --> Z\n"), "A B A Y "},
      {systeme("CBC", "A < C --> Y\nC --> Z\n"), "Z B Z "},
      // ignore: et consider:.
      {systeme("A+-B", "#ignore: +-\nA < B --> X\n"), "A + - X "},
      {systeme("A+-B", "A < B --> X\n"), "A + - B "},
      {systeme("ACB", "consider: AB\nA < B --> X\n"), "A C X "},
      // Un signal qui monte d'un module par pas (ABOP fig. 1.31 en petit).
      {systeme("b[a]aaa", "b < a --> b\n", 3), "b [ b ] b b b "},
  };
  for (const Cas& c : cas) EXPECT_EQ(par_niveaux(c.texte), c.attendu) << c.texte;
}

TEST(Contexte, CoupeParPourcent) {
  struct Cas {
    std::string texte, attendu;
  };
  const Cas cas[] = {
      // Dans l'axiome : jusqu'au "]" de sa branche, les branches coupées
      // entières, ou jusqu'à la fin.
      {systeme("F[A%B[C]D]E", "", 0), "F [ A ] E "},
      {systeme("F%[A]B", "", 0), "F "},
      // Apparu au niveau 1 : la suite du successeur et ce qui suivait le
      // module dans sa branche ; rien de coupé n'est réécrit.
      {systeme("[AD]E", "A --> B%C\nD --> DD\n"), "[ B ] E "},
      {systeme("[AD]E", "A --> B%C\nD --> DD\nB --> BB\n", 2), "[ B B ] E "},
      // Au dernier niveau : ni tracé ni écrit.
      {systeme("A[X]", "A --> F[%G]H\n"), "F [ ] H [ X ] "},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(par_niveaux(c.texte), c.attendu) << c.texte;
    EXPECT_EQ(en_profondeur(c.texte), c.attendu) << c.texte;
  }
}

TEST(Contexte, NiveauxCommeProfondeur) {
  // Sans contexte, les deux dérivations donnent les mêmes modules, les
  // mêmes paramètres et les mêmes tirages.
  const std::string cas[] = {
      systeme("A(1)", "A(x) --> F(x)[+A(x*0.5)]%[X]A(x+ran(1))\n", 4),
      systeme("A(1)B", "A(x) : x < 3 --> A(x+1)[B%A(x)]B : 1\nA(x) --> C : 2\n"
              "B --> [B]%\n", 5),
      systeme("[A][B%A]A", "A --> AB[A%]\nB --> nran(0,1)B(ran(2))\n", 4),
      systeme("F", "F --> F[+F]F[-F]F\n", 3),
  };
  for (const std::string& t : cas) EXPECT_EQ(par_niveaux(t), en_profondeur(t)) << t;
}

TEST(Contexte, MemoirePermise) {
  const LSysteme l = lis(systeme("A", "A --> AA\n", 20));
  EXPECT_THROW(derive_niveaux(prepare_regles(l), 1, 1 << 20), Echec);
}
