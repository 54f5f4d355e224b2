// Le tour des requêtes des modèles cpfg : de petits L-systèmes lus de leur
// texte, dérivés avec le tour que la course donne ; les valeurs que reçoivent
// ?P ?H ?L ?U, au bit près, avant chaque pas ou après (environment display:
// before), à travers l'homomorphisme.
#include <gtest/gtest.h>

#include <string>

#include "course/requetes_cpfg.hpp"
#include "definition/lecture_cpfg.hpp"
#include "derivation/cpfg.hpp"
#include "derivation/requete_cpfg.hpp"
#include "lsysteme_cpfg_essai.hpp"

namespace {

LSystemeCpfg lis(const std::string& texte) {
  LSystemeCpfg l;
  l.fichier = "plante.l";
  lis_lsysteme_cpfg(texte, l, nullptr);
  return l;
}

// La chaîne finale, les requêtes remplies par la marche de la tortue.
ChaineCpfg derive(const std::string& texte, bool apres = false) {
  const LSystemeCpfg l = lis(texte);
  static const VueCpfg vue;
  EtatCpfg e;
  e.requetes = [&](ChaineCpfg& c, EtatCpfg& x) { tour_des_requetes_cpfg(vue, nullptr, l, c, x); };
  e.requetes_apres = apres;
  return derive_cpfg(l, e);
}

std::string modele(const std::string& axiome, const std::string& suite = "", int pas = 1) {
  return "Lsystem: 1\nderivation length: " + std::to_string(pas) + "\nAxiom: " + axiome + "\n" +
         suite + "endlsystem\n";
}

// Chaque requête reçoit autant de composantes qu'elle a de paramètres : la
// position, le cap, la gauche, le haut de la tortue après ce qui la précède.
TEST(RequeteCpfg, ReperesDeLaTortue) {
  struct Cas {
    const char* axiome;
    const char* attendu;
  } cas[] = {
      // | change le signe de H et L, zéros compris.
      {"F?P(9,9)", "F?P(0,1)"},
      {"F(2)|f?P(9,9,9)?H(9,9,9)?L(9,9,9)?U(9,9,9)",
       "F(2)|f?P(0,1,0)?H(-0,-1,-0)?L(1,-0,-0)?U(0,0,-1)"},
      {"?U(9)[F?P(9,9)]?P(9,9)", "?U(0)[F?P(0,1)]?P(0,0)"},
      // Seule une lettre qui suit un ? sans paramètre est une requête.
      {"FP(9,9)?(1,2)P(9,9)", "FP(9,9)?(1,2)P(9,9)"},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(essai_cpfg::ecrit(derive(modele(c.axiome))), c.attendu) << c.axiome;
}

// Les valeurs sont celles de la tortue (en double) arrondies en float.
TEST(RequeteCpfg, ArrondiesEnFloat) {
  const ChaineCpfg c = derive(modele("F(0.1)F(0.1)F(0.1)?P(9,9)"));
  const double d = 0.1f;
  ASSERT_EQ(c.valeurs.size(), 5u);
  EXPECT_EQ(c.valeurs[3], 0.0f);
  EXPECT_EQ(c.valeurs[4], static_cast<float>(d + d + d));
}

// Le pas lit ce que le tour vient d'écrire : avant le pas 1, l'axiome est
// rempli ; avec environment display: before, le tour suit chaque pas.
TEST(RequeteCpfg, AvantOuApresLePas) {
  const std::string texte = modele("FA?P(0,0)", "A > ?P(x,y) : y < 1.5 --> FA\n", 1);
  EXPECT_EQ(essai_cpfg::ecrit(derive(texte)), "FFA?P(0,1)");
  EXPECT_EQ(essai_cpfg::ecrit(derive(texte, true)), "FFA?P(0,2)");
  // Plusieurs pas : le tour de chacun voit la chaîne d'avant.
  const std::string pas3 = modele("FA?P(0,0)", "A > ?P(x,y) : y < 2.5 --> FA\n", 3);
  EXPECT_EQ(essai_cpfg::ecrit(derive(pas3)), "FFFA?P(0,3)");
  EXPECT_EQ(essai_cpfg::ecrit(derive(pas3, true)), "FFFA?P(0,3)");
}

// La tortue marche sur l'image : l'homomorphisme la déplace ; une requête
// qu'il réécrit garde ses valeurs.
TEST(RequeteCpfg, AtraversLHomomorphisme) {
  EXPECT_EQ(essai_cpfg::ecrit(derive(modele("A?P(0,0)", "homomorphism\nA --> F(3)\n"))),
            "A?P(0,3)");
  EXPECT_EQ(essai_cpfg::ecrit(derive(modele("F?P(7,7)", "homomorphism\nP(x,y) --> P(x,y)\n"))),
            "F?P(7,7)");
}

// Sans requête, pas de tour : la chaîne est celle de toujours.
TEST(RequeteCpfg, SansRequeteAucunTour) {
  EXPECT_FALSE(a_des_requetes(lis(modele("F?E(1)P(1)", "A --> ?(1,1)B$\n"))));
  EXPECT_TRUE(a_des_requetes(lis(modele("A", "A --> F?H(0,0,0)\n"))));
  EXPECT_TRUE(a_des_requetes(lis(modele("A", "decomposition\nA --> ?L(0)\n"))));
}

}  // namespace
