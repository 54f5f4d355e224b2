// Le lexique : sortes, textes et positions des lexèmes dans les deux modes,
// commentaires comme la notation des livres les lit, octets sans lexème.
#include <gtest/gtest.h>

#include <string>

#include "langage/lexique.hpp"

namespace {

// Les lexèmes d'un texte, écrits « sorte:texte » séparés par des blancs
// (la fin omise).
std::string vus(const std::string& source, Mode mode) {
  std::string r;
  for (const Lexeme& l : lexemes(source, mode)) {
    if (l.sorte == Lex::fin) break;
    if (!r.empty()) r += ' ';
    r += std::string(nom_lexeme(l.sorte)) + ":" + std::string(l.texte);
  }
  return r;
}

}  // namespace

TEST(Lexique, ModeExpression) {
  struct Cas {
    const char* source;
    const char* attendu;
  };
  const Cas cas[] = {
      // Les opérateurs au plus long : --> et -> ne sont pas des moins.
      {"a-->b", "nom:a '-->':--> nom:b"},
      {"a->b-c", "nom:a '->':-> nom:b '-':- nom:c"},
      {"a--b", "nom:a '-':- '-':- nom:b"},
      {"x<=y<>z!=w", "nom:x '<=':<= nom:y '<>':<> nom:z '!=':!= nom:w"},
      {"a&&b||!c", "nom:a '&&':&& nom:b '||':|| '!':! nom:c"},
      {"a&b|c", "nom:a caract\xE8re inattendu:& nom:b caract\xE8re inattendu:| nom:c"},
      // Les nombres : l'exposant seulement avec ses chiffres ; la forme est
      // jugée par le lecteur (1..2 est un seul lexème).
      {"1e5 1e x2 .5 1..2", "nombre:1e5 nombre:1 nom:e nom:x2 nombre:.5 nombre:1..2"},
      {"2E-3+. 5", "nombre:2E-3 '+':+ caract\xE8re inattendu:. nombre:5"},
      {"if else while do array iff _a",
       "if:if else:else while:while do:do array:array nom:iff nom:_a"},
      {"\"a\\\"b\\n\" \"c",
       "cha\xEEne:\"a\\\"b\\n\" cha\xEEne jamais ferm\xE9"
       "e:\" nom:c"},
      {"t[i]={;}", "nom:t '[':[ nom:i ']':] '=':= '{':{ ';':; '}':}"},
      {"\xE9#", "caract\xE8re inattendu:\xE9 caract\xE8re inattendu:#"},
  };
  for (const Cas& c : cas) EXPECT_EQ(vus(c.source, Mode::expression), c.attendu) << c.source;
}

TEST(Lexique, ModeModulesEtCommentaires) {
  struct Cas {
    const char* source;
    const char* attendu;
  };
  const Cas cas[] = {
      // Un // ne commente qu'en début de ligne ou après un blanc.
      {"F/////", "module:F module:/ module:/ module:/ module:/ module:/"},
      {"F /////", "module:F"},
      {"F //G\nH", "module:F module:H"},
      {"//G\nH", "module:H"},
      {"F/*G\nH*/K", "module:F module:K"},
      {"@o(1) @ * A-->B",
       "module:@o '(':( module:1 ')':) caract\xE8re inattendu:@ '*':* module:A "
       "'-->':--> module:B"},
      {"A<B>C:D", "module:A '<':< module:B '>':> module:C ':':: module:D"},
  };
  for (const Cas& c : cas) EXPECT_EQ(vus(c.source, Mode::modules), c.attendu) << c.source;
}

TEST(Lexique, PositionsEtModesChoisisParLeLecteur) {
  // Les lignes comptées en un seul endroit, aussi dans un commentaire.
  const std::vector<Lexeme> l = lexemes("a\n  b /* \n\n */ c\r\nd", Mode::expression);
  ASSERT_EQ(l.size(), 5u);
  const std::pair<std::uint32_t, std::uint32_t> attendu[] = {
      {1, 0}, {2, 2}, {4, 4}, {5, 0}, {5, 1}};
  for (std::size_t k = 0; k < l.size(); ++k) {
    EXPECT_EQ(l[k].ligne, attendu[k].first) << k;
    EXPECT_EQ(l[k].colonne, attendu[k].second) << k;
  }
  // Le même texte, lu dans un mode puis dans l'autre.
  Lexique lx("x1(a+1)");
  EXPECT_EQ(lx.prend(Mode::modules).texte, "x");
  EXPECT_EQ(lx.prend(Mode::modules).texte, "1");
  EXPECT_EQ(lx.prend(Mode::modules).sorte, Lex::par_ouvrante);
  EXPECT_EQ(lx.prend(Mode::expression).texte, "a");
  EXPECT_EQ(lx.voit(Mode::expression).sorte, Lex::plus);
  EXPECT_EQ(lx.prend(Mode::expression).colonne, 4u);
  // Un commentaire jamais fermé : son ouverture est gardée.
  Lexique o("a /* b");
  o.prend(Mode::expression);
  EXPECT_EQ(o.prend(Mode::expression).sorte, Lex::fin);
  EXPECT_TRUE(o.commentaire_ouvert());
  EXPECT_EQ(o.ouverture_commentaire().colonne, 2u);
}
