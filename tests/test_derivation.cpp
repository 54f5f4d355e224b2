// Dérivation : comparée à la réécriture en parallèle de toute la chaîne,
// niveau après niveau, telle qu'on la définit.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/erreur.hpp"
#include "definition/regles.hpp"
#include "derivation/moulinette.hpp"
#include "grammaire_essai.hpp"

namespace {

// Ce que livre moulinette, jusqu'à l'arrêt éventuel (noté "!").
std::string livre(const Regle* l, const char* axiome, unsigned niveau) {
  const Productions g = prepare_productions(l);
  std::string s;
  try {
    moulinette<false>(g, niveau, axiome, 0, [&](char c, std::uint64_t) { s += c; });
  } catch (const Echec&) {
    s += '!';
  }
  return s;
}

}  // namespace

TEST(Derivation, CommeLaReecriture) {
  Grammaire g({{'A', "B[+A]"}, {'B', "BB"}});
  EXPECT_EQ(livre(g.l.tete, "A", 2), "BB[+B[+A]]");
  struct Cas {
    const char* axiome;
    unsigned niveau;
  };
  Grammaire h({{'A', "A+A"}, {'F', "F"}, {'B', "A"}, {'C', "F[B]C"}});
  for (Cas c : {Cas{"A", 0}, Cas{"A", 1}, Cas{"A", 5}, Cas{"AB", 4}, Cas{"C", 6}, Cas{"+[C]-", 3},
                Cas{"FFF", 7}, Cas{"BC", 1}})
    EXPECT_EQ(livre(h.l.tete, c.axiome, c.niveau), reecrite(h.l.tete, c.axiome, c.niveau))
        << c.axiome << " niveau " << c.niveau;
}

TEST(Derivation, GrammairesAuHasard) {
  // Productions de lettres, de symboles et de règles identité, mêlées :
  // le dernier symbole d'un niveau et les règles identité prennent des
  // chemins à part dans la dérivation.
  std::mt19937 hasard(7);
  const std::string alphabet = "ABCDF+-[]()&~$^";
  for (int essai = 0; essai < 300; ++essai) {
    std::string prod[4];
    for (auto& p : prod) {
      int n = 1 + static_cast<int>(hasard() % 7);
      for (int i = 0; i < n; ++i) p += alphabet[hasard() % alphabet.size()];
    }
    Grammaire g({{'A', prod[0].c_str()},
                 {'B', prod[1].c_str()},
                 {'C', prod[2].c_str()},
                 {'D', prod[3].c_str()},
                 {'F', "F"}});
    const char* axiome = essai % 2 ? "A" : "DC[B]";
    unsigned niveau = hasard() % 6;
    std::string attendu = reecrite(g.l.tete, axiome, niveau);
    if (attendu.size() > 200000) continue;
    ASSERT_EQ(livre(g.l.tete, axiome, niveau), attendu)
        << prod[0] << " " << prod[1] << " " << prod[2] << " " << prod[3] << " niveau " << niveau;
  }
}

TEST(Derivation, NiveauZeroSansRegle) {
  Grammaire g({});
  EXPECT_EQ(livre(g.l.tete, "A%\xE9", 0), "A%\xE9");
}

TEST(Derivation, RegleAbsenteArreteAuBonEndroit) {
  // Tout ce que dérive le premier symbole est livré avant l'arrêt sur B ;
  // rien après.
  Grammaire g({{'A', "A["}});
  EXPECT_EQ(livre(g.l.tete, "AB", 3), "A[[[!");
  EXPECT_EQ(livre(g.l.tete, "B", 1), "!");
  Grammaire h({{'A', "F1"}, {'F', "F"}});
  EXPECT_EQ(livre(h.l.tete, "A", 1), "F1");  // le chiffre est au dernier niveau
  EXPECT_EQ(livre(h.l.tete, "A", 2), "F!");  // mais sans règle plus haut
  const Productions p = prepare_productions(g.l.tete);
  try {
    moulinette<false>(p, 1, "B", 0, [](char, std::uint64_t) {});
    ADD_FAILURE();
  } catch (const Echec& e) {
    EXPECT_EQ(e.lignes, "La regle pour B n'existe pas\n");
  }
}

TEST(Derivation, ChaineLineaireTresProfonde) {
  // A -> AF : le A à dériver est le premier symbole, 100000 niveaux en
  // attente à la fois ; puis A -> FA, où il est le dernier.
  for (const char* prod : {"AF", "FA"}) {
    Grammaire g({{'A', prod}, {'F', "F"}});
    std::string s = livre(g.l.tete, "A", 100000);
    std::string f(100000, 'F');
    EXPECT_EQ(s, prod[0] == 'A' ? "A" + f : f + "A") << prod;
  }
}
