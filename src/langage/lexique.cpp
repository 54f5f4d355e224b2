/*
 * Cuts a text into lexemes in two layers. The lower one is stateless: lexeme_a looks at one
 * position, picks a reader by mode and dialect, and returns a kind and a byte length. The upper
 * one, Lexique, holds the cursor, the line number and the line start; prend calls voit, which
 * first runs saute to pass blanks and comments, then asks lexeme_a, and prend finally moves the
 * cursor by the lexeme's length. Lexeme texts are views, so the source must outlive them.
 */
#include "langage/lexique.hpp"

#include <array>
#include <cstring>

namespace {

// Built from the same macro list as Lex, so a kind's numeric value is its index here and
// nom_lexeme needs no search.
constexpr const char* NOMS[] = {
#define BROLIX_X(nom, texte) texte,
    BROLIX_LEXEMES(BROLIX_X)
#undef BROLIX_X
};

// Les classes d'octets : ce qu'un octet peut commencer.
enum Classe : std::uint8_t { autre, blanc, ligne, chiffre, lettre, point, guillemet, signe };

constexpr std::array<Classe, 256> classes() {
  std::array<Classe, 256> c{};
  c[' '] = c['\t'] = blanc;
  c['\n'] = ligne;
  for (int k = '0'; k <= '9'; ++k) c[k] = chiffre;
  for (int k = 'a'; k <= 'z'; ++k) c[k] = lettre;
  for (int k = 'A'; k <= 'Z'; ++k) c[k] = lettre;
  c['_'] = lettre;
  c['.'] = point;
  c['"'] = guillemet;
  for (char k : std::string_view("()[]{},;:?+-*/%^!<>=&|"))
    c[static_cast<unsigned char>(k)] = signe;
  return c;
}
constexpr std::array<Classe, 256> CLASSE = classes();

// A plain char may be signed: without the cast, byte 0xE8 would become -24 and index before the
// table.
Classe classe(char c) { return CLASSE[static_cast<unsigned char>(c)]; }

bool commence(std::string_view s, std::size_t i, std::string_view mot) {
  return s.compare(i, mot.size(), mot) == 0;
}

// Les signes, du plus long au plus court : le premier qui va est pris.
struct Signe {
  std::string_view texte;
  Lex sorte;
};
// A sign that is a prefix of another must come after it: with '<' ahead of "<=", the text "<="
// would read as inf then egal.
constexpr Signe SIGNES[] = {
    {"-->", Lex::fleche},      {"->", Lex::fleche_courte},
    {"<=", Lex::inf_egal},     {">=", Lex::sup_egal},
    {"==", Lex::egal_egal},    {"!=", Lex::different},
    {"<>", Lex::inf_sup},      {"&&", Lex::et},
    {"||", Lex::ou},           {"(", Lex::par_ouvrante},
    {")", Lex::par_fermante},  {"[", Lex::cro_ouvrant},
    {"]", Lex::cro_fermant},   {"{", Lex::acc_ouvrante},
    {"}", Lex::acc_fermante},  {",", Lex::virgule},
    {";", Lex::point_virgule}, {":", Lex::deux_points},
    {"?", Lex::question},      {"+", Lex::plus},
    {"-", Lex::moins},         {"*", Lex::fois},
    {"/", Lex::divise},        {"%", Lex::reste},
    {"^", Lex::puissance},     {"!", Lex::non},
    {"<", Lex::inf},           {">", Lex::sup},
    {"=", Lex::egal},
};

struct MotCle {
  std::string_view texte;
  Lex sorte;
};
constexpr MotCle MOTS[] = {{"if", Lex::mot_if},
                           {"else", Lex::mot_else},
                           {"while", Lex::mot_while},
                           {"do", Lex::mot_do},
                           {"array", Lex::mot_array}};

// Un nombre : chiffres et points, puis un exposant s'il a ses chiffres
// (1e5, 2E-3 ; "1e" est 1 puis le nom e). Sa forme est jugée par le
// lecteur, qui le convertit.
// En cpfg, l'exposant ne suit qu'un nombre à point.
std::size_t longueur_nombre(std::string_view s, std::size_t i, bool cpfg) {
  std::size_t j = i;
  bool point = false;
  while (j < s.size() && (classe(s[j]) == chiffre || s[j] == '.')) point |= s[j++] == '.';
  if (j < s.size() && (s[j] == 'e' || s[j] == 'E') && (point || !cpfg)) {
    // k scouts ahead and j moves only once a digit is found: in "2E-3" k reaches 4 and the length
    // is 4, while in "3e-x" the length stays 1.
    std::size_t k = j + 1;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
    if (k < s.size() && classe(s[k]) == chiffre) {
      while (k < s.size() && classe(s[k]) == chiffre) ++k;
      j = k;
    }
  }
  return j - i;
}

Brut expression(std::string_view s, std::size_t i, bool cpfg) {
  const char c = s[i];
  switch (classe(c)) {
    case chiffre: return {Lex::nombre, longueur_nombre(s, i, cpfg)};
    case point:
      if (i + 1 < s.size() && classe(s[i + 1]) == chiffre)
        return {Lex::nombre, longueur_nombre(s, i, cpfg)};
      return {Lex::erreur, 1};
    case lettre: {
      // In cpfg '_' cannot start a name but may continue one, since the loop below accepts the
      // lettre class: "a_b" is one name.
      if (cpfg && c == '_') return {Lex::erreur, 1};
      std::size_t j = i + 1;
      while (j < s.size() && (classe(s[j]) == lettre || classe(s[j]) == chiffre)) ++j;
      const std::string_view mot = s.substr(i, j - i);
      for (const MotCle& m : MOTS)
        if (m.texte == mot) return {m.sorte, j - i};
      return {Lex::nom, j - i};
    }
    case guillemet: {
      // Une chaîne : ses échappements \n \t \r \" \\ sont lus par le lecteur.
      for (std::size_t j = i + 1; j < s.size() && s[j] != '\n'; ++j) {
        if (s[j] == '\\' && j + 1 < s.size()) {
          ++j;
          continue;
        }
        if (s[j] == '"') return {Lex::chaine, j + 1 - i};
      }
      // Only the opening quote is consumed, so reading resumes just after it.
      return {Lex::chaine_ouverte, 1};
    }
    case signe:
      for (const Signe& g : SIGNES)
        if (commence(s, i, g.texte)) return {g.sorte, g.texte.size()};
      return {Lex::erreur, 1};
    default: return {Lex::erreur, 1};
  }
}

Brut modules(std::string_view s, std::size_t i) {
  // Les flèches, regardées seulement devant un '-' : la lecture des livres
  // passe ici à chaque module.
  if (s[i] == '-' && commence(s, i, "-->")) return {Lex::fleche, 3};
  if (s[i] == '-' && commence(s, i, "->")) return {Lex::fleche_courte, 2};
  switch (s[i]) {
    case '(': return {Lex::par_ouvrante, 1};
    case ')': return {Lex::par_fermante, 1};
    case ':': return {Lex::deux_points, 1};
    case '<': return {Lex::inf, 1};
    case '>': return {Lex::sup, 1};
    case '*': return {Lex::vide, 1};
    case '@':
      // @ et l'octet qui le suit, s'il en est un qui peut nommer.
      if (i + 1 < s.size() && classe(s[i + 1]) != blanc && classe(s[i + 1]) != ligne &&
          s[i + 1] != '(' && s[i + 1] != ')')
        return {Lex::module, 2};
      // '@' at the end of the text, or before a blank, a newline or a parenthesis, has nothing to
      // name.
      return {Lex::erreur, 1};
    default: return {Lex::module, 1};
  }
}

// Les modules de cpfg : chaque octet est un symbole, sauf ( ) : < > * et la
// flèche -->.
Brut modules_cpfg(std::string_view s, std::size_t i) {
  // The short arrow is not tested here, so "->" gives the module '-' and then sup.
  if (s[i] == '-' && commence(s, i, "-->")) return {Lex::fleche, 3};
  switch (s[i]) {
    case '(': return {Lex::par_ouvrante, 1};
    case ')': return {Lex::par_fermante, 1};
    case ':': return {Lex::deux_points, 1};
    case '<': return {Lex::inf, 1};
    case '>': return {Lex::sup, 1};
    case '*': return {Lex::vide, 1};
    default: return {Lex::module, 1};
  }
}

}  // namespace

const char* nom_lexeme(Lex l) { return NOMS[static_cast<std::size_t>(l)]; }

Brut lexeme_a(std::string_view s, std::size_t i, Mode mode, bool cpfg) {
  if (mode == Mode::expression) return expression(s, i, cpfg);
  return cpfg ? modules_cpfg(s, i) : modules(s, i);
}

Lexique::Lexique(std::string_view source, std::size_t debut, std::uint32_t ligne, bool cpfg,
                 std::size_t debut_ligne)
    : s_(source), i_(debut), ligne_(ligne), cpfg_(cpfg) {
  if (debut_ligne != std::string_view::npos) {
    debut_ligne_ = debut_ligne;
    return;
  }
  // The search starts at debut - 1 so that a newline at debut itself is not taken for the start of
  // the line. Zero is set apart because debut - 1 would wrap to npos and rfind would scan the
  // whole text. With "ab\ncd" and debut 4, the newline is at 2, the line starts at 3 and the
  // column is 1.
  const std::size_t nl = debut == 0 ? std::string_view::npos : source.rfind('\n', debut - 1);
  if (nl != std::string_view::npos) debut_ligne_ = nl + 1;
}

void Lexique::ligne_suivante(std::size_t apres) {
  ++ligne_;
  debut_ligne_ = apres;
}

void Lexique::saute() {
  while (i_ < s_.size()) {
    const char c = s_[i_];
    // A '\r' counts as blank only just before '\n'; alone it stays and goes to lexeme_a.
    if (classe(c) == blanc || (c == '\r' && i_ + 1 < s_.size() && s_[i_ + 1] == '\n')) {
      ++i_;
    } else if (c == '\n') {
      ligne_suivante(++i_);
    } else if (commence(s_, i_, "/*")) {
      ouverture_ = {Lex::erreur, s_.substr(i_, 2), ligne_,
                    static_cast<std::uint32_t>(i_ - debut_ligne_), i_};
      const std::size_t f = s_.find("*/", i_ + 2);
      const std::size_t bout = f == std::string_view::npos ? s_.size() : f + 2;
      for (std::size_t j = i_; j < bout; ++j)
        if (s_[j] == '\n') ligne_suivante(j + 1);
      i_ = bout;
      if (f == std::string_view::npos) ouvert_ = true;
    } else if (!cpfg_ && commence(s_, i_, "//") &&
               (i_ == debut_ligne_ || classe(s_[i_ - 1]) == blanc)) {
      while (i_ < s_.size() && s_[i_] != '\n') ++i_;
    } else {
      return;
    }
  }
}

// The cursor moves past blanks and comments for good but stops on the lexeme, so a following call
// in the same mode finds the same one.
Lexeme Lexique::voit(Mode mode) {
  saute();
  // Le \ égaré d'une expression cpfg (une ligne jointe par le préprocesseur).
  while (cpfg_ && mode == Mode::expression && i_ < s_.size() && s_[i_] == '\\') {
    ++i_;
    saute();
  }
  Lexeme l;
  l.ligne = ligne_;
  l.colonne = static_cast<std::uint32_t>(i_ - debut_ligne_);
  l.debut = i_;
  if (i_ >= s_.size()) {
    // An empty view placed at the end of the source; as its size is 0, prend no longer moves and
    // keeps returning fin.
    l.texte = s_.substr(s_.size());
    return l;
  }
  const Brut b = lexeme_a(s_, i_, mode, cpfg_);
  l.sorte = b.sorte;
  l.texte = s_.substr(i_, b.longueur);
  return l;
}

Lex Lexique::sorte_suivante(Mode mode) { return voit(mode).sorte; }

Lexeme Lexique::prend(Mode mode) {
  const Lexeme l = voit(mode);
  // lexeme_a returns a length of at least 1, so the cursor advances on errors too and the loop in
  // lexemes ends.
  i_ += l.texte.size();
  return l;
}

std::vector<Lexeme> lexemes(std::string_view source, Mode mode, bool cpfg) {
  std::vector<Lexeme> r;
  Lexique lx(source, 0, 1, cpfg);
  do r.push_back(lx.prend(mode));
  while (r.back().sorte != Lex::fin);
  return r;
}
