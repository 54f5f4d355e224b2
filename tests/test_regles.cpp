// Table des règles, résumé des réglages et vérification des lettres.
#include <gtest/gtest.h>

#include <string>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "definition/coherence.hpp"
#include "definition/config.hpp"
#include "definition/directives.hpp"
#include "definition/regles.hpp"

namespace {

// The rule tests build a list from a null Regle pointer, look letters up in it and release it with
// detruit. The coherence tests pass such a list to this helper, which returns the report text and
// hands the status back through resultat. The Config tests compare the printed summary with exact
// text, first for untouched settings, then for optional ones.
std::string rapport(const Regle* l, int* resultat) {
  Flux f;
  *resultat = incoherence(f, l);
  return f.contenu();
}

}  // namespace

TEST(Regles, Standard) {
  Regle* l = nullptr;
  for (char c : std::string("+-[]()*/&~^$A")) EXPECT_EQ(existe(c, l), 0);
  add_regles_standards(l);
  for (char c : std::string("+-[]()*/&~^$")) {
    char b[80];
    extrait(l, c, b);
    EXPECT_EQ(std::string(b), std::string(1, c));
  }
  detruit(l);
  EXPECT_EQ(l, nullptr);
  // The first call has reset the pointer to null, so this one receives an empty list and must
  // leave it null.
  detruit(l);
  EXPECT_EQ(l, nullptr);
}

TEST(Regles, AjoutEnTeteEtCasse) {
  Regle* l = nullptr;
  add_regles_standards(l);
  // ajoute returns the new head, so its result must be stored back in l; the next line reads the
  // added rule directly through it.
  l = ajoute('A', "AB", l);
  EXPECT_EQ(l->motif, 'A');
  EXPECT_EQ(existe('A', l), 1);
  EXPECT_EQ(existe('a', l), 0);
  // Une seconde règle pour A, ajoutée après, est celle que l'on trouve.
  l = ajoute('A', "B", l);
  char b[80];
  extrait(l, 'A', b);
  EXPECT_STREQ(b, "B");
  detruit(l);
}

TEST(Regles, LongueurDeProduction) {
  Regle* l = nullptr;
  std::string p79(79, 'F');
  // 79 characters and the terminating null exactly fill the 80-byte buffer that extrait writes
  // into.
  l = ajoute('F', p79.c_str(), l);
  char b[80];
  extrait(l, 'F', b);
  EXPECT_EQ(std::string(b), p79);
  // Plus long que le tampon : refusé, jamais coupé ni débordé.
  std::string p80(80, 'F');
  // Nothing is assigned here, so l still heads the list holding F, which detruit then releases.
  EXPECT_THROW(ajoute('G', p80.c_str(), l), Echec);
  detruit(l);
}

TEST(Regles, ExtraitAbsente) {
  Regle* l = nullptr;
  add_regles_standards(l);
  char b[80];
  try {
    extrait(l, 'Q', b);
    // Reached only if extrait returns normally; it records the failure without leaving the test,
    // so the list is still released.
    ADD_FAILURE();
  } catch (const Echec& e) {
    EXPECT_EQ(e.lignes, "impossible d'extraire la regle Q\nArret du programme!\n");
  }
  detruit(l);
}

TEST(Coherence, Rapports) {
  struct Cas {
    std::vector<std::pair<char, const char*>> regles;
    std::string attendu;
  };
  // Missing letters are expected once each and in alphabetical order: ZQZQ[Z] with QMQ gives M, Q,
  // Z.
  const Cas cas[] = {
      {{}, ""},
      {{{'A', "AB"}, {'B', "B+D"}}, "La regle d'evolution de D n'existe pas\n"},
      {{{'A', "ZQZQ[Z]"}, {'B', "QMQ"}},
       "La regle d'evolution de M n'existe pas\nLa regle d'evolution de Q n'existe pas\n"
       "La regle d'evolution de Z n'existe pas\n"},
      {{{'A', "AA"}}, ""},
      {{{'A', "AB"}}, "La regle d'evolution de B n'existe pas\n"},
      // Chiffres et signes ne sont jamais signalés.
      {{{'A', "A1.%\xE9"}}, ""},
  };
  for (const Cas& c : cas) {
    Regle* l = nullptr;
    add_regles_standards(l);
    for (auto& [m, p] : c.regles) l = ajoute(m, p, l);
    int r;
    EXPECT_EQ(rapport(l, &r), c.attendu);
    // The status follows from the text: 0 for an empty report, 1 as soon as one letter is missing.
    EXPECT_EQ(r, c.attendu.empty() ? 0 : 1);
    detruit(l);
  }
}

TEST(Config, ResumeParDefaut) {
  Config c;
  Flux f;
  resume_conf(f, c);
  // Comparing the whole text also checks that unset optional settings add no line.
  EXPECT_EQ(f.contenu(),
            "\n\nResume de la config\n\n"
            "Position de depart <0.000000,0.000000,0.000000>\n"
            "Direction principale <0.000000,1.000000,0.000000>\n"
            "Direction normale <0.000000,0.000000,1.000000>\n"
            "Qualite 0\n"
            "Nombre d'iterations : 2\n"
            "Axiome de depart : A\n"
            "Angle de rotation alpha1 : 60.000000\n"
            "Angle de rotation alpha2 : 60.000000\n"
            "Angle de rotation alpha3 : 60.000000\n"
            "Coefficient d'allongement : 1.500000\n"
            "Coefficient de dilatation : 1.500000\n"
            "Diametre d'origine : 0.200000\n\n");
}

TEST(Config, ResumeDesReglagesLus) {
  // Après les lignes de base : graine, variations, tropisme, variantes, puis
  // l'aspect lettre par lettre (la texture d'une lettre, puis son objet).
  Config c;
  c.nature.graine = 1;
  // Zero counts as a chosen value: its line is printed, whereas the default Config prints none.
  c.nature.hasard_angle = 0;
  c.nature.hasard_pas = 12.5;
  c.nature.tropisme = {0, -1, 0};
  // Variants come out in insertion order, F before A, while the aspects below follow the alphabet.
  c.nature.variantes = {{'F', 2, "FF"}, {'A', 1, "F"}};
  c.aspect.objet['A' - 'A'] = "Feuille";
  c.aspect.texture['F' - 'A'] = "Ecorce";
  c.aspect.objet['F' - 'A'] = "Tronc";
  Flux f;
  resume_conf(f, c);
  const std::string fin = "Diametre d'origine : 0.200000\n";
  const std::string r = f.contenu();
  EXPECT_EQ(r.substr(r.find(fin) + fin.size()),
            "Graine du hasard : 1\n"
            "Variation des angles : 0.000000 %\n"
            "Variation des pas : 12.500000 %\n"
            "Tropisme <0.000000,-1.000000,0.000000>\n"
            "Variante de F (poids 2) : FF\n"
            "Variante de A (poids 1) : F\n"
            "Objet de A : Feuille\n"
            "Texture de F : Ecorce\n"
            "Objet de F : Tronc\n\n");
}
