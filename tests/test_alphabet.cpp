// L'alphabet : la lecture d'un nom de module, les codes des noms de deux
// lettres, le texte d'un nom.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "definition/alphabet.hpp"

TEST(Alphabet, LitUnNomDeModule) {
  // Le texte, la place de départ, le nom attendu et la place après lui.
  struct Cas {
    std::string_view texte;
    std::size_t debut;
    NomModule nom;
    std::size_t fin;
  };
  const NomModule gs = code_module("@Gs"), ts = code_module("@Ts");
  const Cas cas[] = {
      {"F(1)", 0, 'F', 1},
      {"7", 0, '7', 1},
      {"?", 0, '?', 1},
      {"@O(2)", 0, arobase('O'), 2},  // comme aujourd'hui : 256 + l'octet
      {"@o", 0, arobase('o'), 2},
      {"@v", 0, arobase('v'), 2},
      {"@@", 0, arobase('@'), 2},
      {"@:", 0, arobase(':'), 2},
      {"@Gs", 0, gs, 3},
      {"@Gs(1)", 0, gs, 3},
      {"F@Ts(1,2)", 1, ts, 4},
      {"@Tsx", 0, ts, 3},
      {"@Gx", 0, arobase('G'), 2},  // deux lettres que la table n'a pas : @G, puis x
      {"@G", 0, arobase('G'), 2},
      {"@G(", 0, arobase('G'), 2},
      {"@gs", 0, arobase('g'), 2},  // la casse compte
      // Rien à lire : la place ne bouge pas.
      {"", 0, PAS_DE_NOM, 0},
      {"F", 1, PAS_DE_NOM, 1},
      {"(", 0, PAS_DE_NOM, 0},
      {")", 0, PAS_DE_NOM, 0},
      {":", 0, PAS_DE_NOM, 0},
      {" F", 0, PAS_DE_NOM, 0},
      {"\tF", 0, PAS_DE_NOM, 0},
      {"@", 0, PAS_DE_NOM, 0},
      {"@ O", 0, PAS_DE_NOM, 0},
      {"@(1)", 0, PAS_DE_NOM, 0},
  };
  for (const Cas& c : cas) {
    std::size_t i = c.debut;
    EXPECT_EQ(lis_nom_module(c.texte, i), c.nom) << c.texte;
    EXPECT_EQ(i, c.fin) << c.texte;
  }
}

TEST(Alphabet, LeTexteDUnNomSeRelitEnCeNom) {
  // Tout code, écrit puis relu seul, redonne le même code ; seuls les
  // blancs, les parenthèses et le deux-points seul ne se lisent pas, ni
  // "@" seul (il attend le caractère qui le suit).
  for (NomModule n = 0; n < NOMS_MODULES; ++n) {
    const std::string t = texte_module(n);
    std::size_t i = 0;
    const NomModule lu = lis_nom_module(t, i);
    const char c = t.back();
    if (c == ' ' || c == '\t' || c == '(' || c == ')' || t == ":" || t == "@") {
      EXPECT_EQ(lu, PAS_DE_NOM) << n;
      continue;
    }
    EXPECT_EQ(lu, n) << t;
    EXPECT_EQ(i, t.size()) << t;
  }
  EXPECT_EQ(texte_module('F'), "F");
  EXPECT_EQ(texte_module(arobase('O')), "@O");
  EXPECT_EQ(texte_module(code_module("@Ge")), "@Ge");
}

TEST(Alphabet, NomsDeDeuxLettresDistinctsEtCompacts) {
  // Chaque nom de la table a son code à lui, sous NOMS_MODULES, et le
  // geste de sa ligne.
  for (const LigneAlphabet& a : ALPHABET) {
    const NomModule n = code_module(a.nom);
    ASSERT_LT(n, NOMS_MODULES) << a.nom;
    EXPECT_EQ(texte_module(n), a.nom);
    EXPECT_EQ(GESTES[n], a.geste) << a.nom;
    int memes = 0;
    for (const LigneAlphabet& b : ALPHABET) memes += a.nom == b.nom;
    EXPECT_EQ(memes, 1) << a.nom;
  }
}
