// lexique : le découpage d'un texte en lexèmes, pour la notation des
// livres et son langage d'énoncés.
//
// Un lexème : sa sorte, son texte (une vue dans la source), sa ligne et sa
// colonne (à partir de 1 pour la ligne, de 0 pour la colonne, comptées en
// octets). Le lecteur choisit le mode de chaque lexème : « modules » (un
// octet, ou @ et l'octet qui suit, * pour un contexte vide) ou
// « expression » (nombres, noms, chaînes, opérateurs pris au plus long).
// Les blancs (espace, tabulation) et les fins de ligne séparent ; les
// commentaires /* */ et // (ce dernier en début de ligne ou après un blanc
// seulement : "/////" reste cinq modules) sont sautés ici. Un octet qui ne
// commence aucun lexème donne un lexème « erreur » : le lecteur dit la
// faute avec ses mots.
//
// Le dialecte cpfg (cpfg_ vrai) : un module est un octet seul (@ compris),
// seule --> est une flèche, // n'est pas un commentaire ; un nom commence
// par une lettre, un nombre n'a d'exposant qu'après un point (1e3 : 1 puis
// le nom e3) ; un \ égaré dans une expression est sauté.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Les sortes de lexèmes, et comment chacune se nomme dans un message.
#define BROLIX_LEXEMES(X)                            \
  X(fin, "fin du texte")                             \
  X(erreur, "caract\xE8re inattendu")                \
  X(chaine_ouverte, "cha\xEEne jamais ferm\xE9\x65") \
  X(nombre, "nombre")                                \
  X(nom, "nom")                                      \
  X(chaine, "cha\xEEne")                             \
  X(module, "module")                                \
  X(vide, "'*'")                                     \
  X(fleche, "'-->'")                                 \
  X(fleche_courte, "'->'")                           \
  X(par_ouvrante, "'('")                             \
  X(par_fermante, "')'")                             \
  X(cro_ouvrant, "'['")                              \
  X(cro_fermant, "']'")                              \
  X(acc_ouvrante, "'{'")                             \
  X(acc_fermante, "'}'")                             \
  X(virgule, "','")                                  \
  X(point_virgule, "';'")                            \
  X(deux_points, "':'")                              \
  X(question, "'?'")                                 \
  X(plus, "'+'")                                     \
  X(moins, "'-'")                                    \
  X(fois, "'*'")                                     \
  X(divise, "'/'")                                   \
  X(reste, "'%'")                                    \
  X(puissance, "'^'")                                \
  X(non, "'!'")                                      \
  X(inf, "'<'")                                      \
  X(sup, "'>'")                                      \
  X(inf_egal, "'<='")                                \
  X(sup_egal, "'>='")                                \
  X(egal_egal, "'=='")                               \
  X(different, "'!='")                               \
  X(inf_sup, "'<>'")                                 \
  X(et, "'&&'")                                      \
  X(ou, "'||'")                                      \
  X(egal, "'='")                                     \
  X(mot_if, "if")                                    \
  X(mot_else, "else")                                \
  X(mot_while, "while")                              \
  X(mot_do, "do")                                    \
  X(mot_array, "array")

enum class Lex : std::uint8_t {
#define BROLIX_X(nom, texte) nom,
  BROLIX_LEXEMES(BROLIX_X)
#undef BROLIX_X
};

// Le nom d'une sorte, pour les messages ("')' attendue").
const char* nom_lexeme(Lex l);

enum class Mode : std::uint8_t { modules, expression };

struct Lexeme {
  Lex sorte = Lex::fin;
  std::string_view texte;
  std::uint32_t ligne = 1;
  std::uint32_t colonne = 0;
  std::size_t debut = 0;  // position dans la source
};

// Le lexème qui commence à s[i] (i sur un octet qui n'est ni blanc ni fin de
// ligne, i < s.size()) : sa sorte et sa longueur. Fonction pure.
struct Brut {
  Lex sorte;
  std::size_t longueur;
};
Brut lexeme_a(std::string_view s, std::size_t i, Mode mode, bool cpfg = false);

// Le conducteur : avance dans la source, saute blancs et commentaires,
// compte les lignes (en un seul endroit) et rend les lexèmes un à un, dans
// le mode que le lecteur demande. voit() regarde sans avancer.
class Lexique {
 public:
  // La colonne d'un lexème se compte depuis le dernier saut de ligne avant
  // lui (ou le début de la source) ; debut_ligne, s'il est donné, est ce
  // début-là (un lecteur qui le connaît ne fait pas rechercher la ligne à
  // chaque lexème : une longue ligne se lirait en un temps quadratique).
  explicit Lexique(std::string_view source, std::size_t debut = 0, std::uint32_t ligne = 1,
                   bool cpfg = false, std::size_t debut_ligne = std::string_view::npos);
  Lexeme voit(Mode mode);
  Lexeme prend(Mode mode);
  // La sorte du prochain lexème seule (sans lexème dans le cadre de
  // l'appelant : la lecture récursive l'appelle à chaque niveau).
  [[gnu::noinline]] Lex sorte_suivante(Mode mode);
  // Un commentaire /* jamais fermé : sa position (la sorte erreur sinon fin).
  bool commentaire_ouvert() const { return ouvert_; }
  Lexeme ouverture_commentaire() const { return ouverture_; }

 private:
  void saute();  // blancs, fins de ligne, commentaires
  void ligne_suivante(std::size_t apres);
  std::string_view s_;
  std::size_t i_;
  std::uint32_t ligne_ = 1;
  std::size_t debut_ligne_ = 0;
  bool ouvert_ = false;
  bool cpfg_ = false;
  Lexeme ouverture_;
};

// Tout le texte en une passe, dans un seul mode (pour les essais et les
// listings) ; le dernier lexème est fin.
std::vector<Lexeme> lexemes(std::string_view source, Mode mode, bool cpfg = false);
