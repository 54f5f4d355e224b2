// instructions : la table des instructions de la machine, une ligne par
// instruction. L'énumération, les noms des listings, la sorte d'opérande,
// l'effet sur la pile, les drapeaux et le résumé d'une ligne en viennent
// tous ; une instruction de plus s'ajoute là et nulle part ailleurs.
//
// La machine est une pile de doubles ; « n » est l'opérande entier (rang
// d'un paramètre, place d'une variable, cible d'un saut, numéro d'une
// fonction ou d'une chaîne), « a » le nombre d'arguments d'un appel,
// « valeur » la constante.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/erreur.hpp"

// Les sortes d'opérande.
enum class Operande : std::uint8_t {
  aucun,
  constante,
  formel,
  locale,
  globale,
  tableau,
  cible,
  fonction,
  chaine,
  nombre  // un entier (un rang, un axe)
};

// Les drapeaux.
inline constexpr std::uint8_t SAUTE = 1;     // saut (l'opérande est une cible)
inline constexpr std::uint8_t TIRE = 2;      // tire au hasard
inline constexpr std::uint8_t ECRIT_G = 4;   // écrit une variable globale
inline constexpr std::uint8_t PLIABLE = 8;   // calculable à la lecture si ses opérandes le sont
inline constexpr std::uint8_t IMPRIME = 16;  // écrit à la sortie de la course
inline constexpr std::uint8_t LIT_P = 32;    // lit un paramètre formel

// L'effet sur la pile : un nombre, ou VARIABLE (1 - a : un appel).
inline constexpr int VARIABLE = 100;

// nom, opérande, effet, drapeaux, résumé
#define BROLIX_INSTRUCTIONS(X)                                                   \
  X(CONST, constante, 1, 0, "empile la constante")                               \
  X(FORMEL, formel, 1, LIT_P, "empile le param\xE8tre formel n")                 \
  X(LOCALE, locale, 1, 0, "empile la variable locale n")                         \
  X(GLOBALE, globale, 1, 0, "empile la variable globale n")                      \
  X(ELEMENT, tableau, 0, 0, "remplace l'indice par l'\xE9l\xE9ment du tableau")  \
  X(RANGE_L, locale, -1, 0, "d\xE9pile dans la variable locale n")               \
  X(RANGE_G, globale, -1, ECRIT_G, "d\xE9pile dans la variable globale n")       \
  X(RANGE_E, tableau, -2, ECRIT_G, "d\xE9pile valeur et indice dans le tableau") \
  X(RETIRE, aucun, -1, 0, "oublie le sommet")                                    \
  X(NEG, aucun, 0, PLIABLE, "-a")                                                \
  X(NON, aucun, 0, PLIABLE, "1 si a est nul, 0 sinon")                           \
  X(VRAI, aucun, 0, PLIABLE, "0 si a est nul, 1 sinon")                          \
  X(ADD, aucun, -1, PLIABLE, "a + b")                                            \
  X(SUB, aucun, -1, PLIABLE, "a - b")                                            \
  X(MUL, aucun, -1, PLIABLE, "a * b")                                            \
  X(DIV, aucun, -1, PLIABLE, "a / b")                                            \
  X(MOD, aucun, -1, PLIABLE, "fmod(a, b)")                                       \
  X(POW, aucun, -1, PLIABLE, "pow(a, b)")                                        \
  X(LT, aucun, -1, PLIABLE, "a < b")                                             \
  X(LE, aucun, -1, PLIABLE, "a <= b")                                            \
  X(GT, aucun, -1, PLIABLE, "a > b")                                             \
  X(GE, aucun, -1, PLIABLE, "a >= b")                                            \
  X(EQ, aucun, -1, PLIABLE, "a == b")                                            \
  X(NE, aucun, -1, PLIABLE, "a != b")                                            \
  X(SAUT, cible, 0, SAUTE, "va en n")                                            \
  X(SAUT_SI_FAUX, cible, -1, SAUTE, "d\xE9pile ; va en n s'il est nul")          \
  X(SAUT_SI_VRAI, cible, -1, SAUTE, "d\xE9pile ; va en n s'il n'est pas nul")    \
  X(APPEL, fonction, VARIABLE, PLIABLE, "appelle la fonction n sur a arguments") \
  X(RAN, aucun, 0, TIRE, "a * tirage uniforme dans [0, 1)")                      \
  X(NRAN, aucun, -1, TIRE, "a + b * tirage normal (deux tirages)")               \
  X(PRINTF, chaine, VARIABLE, IMPRIME,                                           \
    "\xE9"                                                                       \
    "crit la cha\xEEne n et a valeurs ; empile 0")                               \
  BROLIX_INSTRUCTIONS_CPFG(X)

// Celles du dialecte cpfg seul.
#define BROLIX_INSTRUCTIONS_CPFG(X)                                                             \
  X(RANGE_F, formel, -1, 0, "d\xE9pile dans le param\xE8tre formel n")                          \
  X(ELEMENT_B, tableau, 0, 0, "l'\xE9l\xE9ment du tableau, l'indice born\xE9 (averti)")         \
  X(RANGE_EB, tableau, -2, ECRIT_G, "d\xE9pile valeur et indice born\xE9 dans le tableau")      \
  X(DIV_C, aucun, -1, PLIABLE, "a / b ; b nul : averti, a / 1")                                 \
  X(MOD_C, aucun, -1, PLIABLE, "(int) a % (int) b ; b nul : averti, 0")                         \
  X(ECARTE, nombre, -1, 0, "oublie la valeur sous les n du sommet")                             \
  X(SRAND, aucun, 0, TIRE, "s\xE8me le g\xE9n\xE9rateur de ran de (int) a ; 0")                 \
  X(BRAN, aucun, -1, TIRE, "tirage beta(a, b)")                                                 \
  X(BIRAN, aucun, -1, TIRE, "tirage binomial : succ\xE8s en a essais de probabilit\xE9 b")      \
  X(FUNC, aucun, -1, 0, "la fonction a de l'h\xF4te en b")                                      \
  X(COURBE, nombre, VARIABLE, 0, "l'axe n (3 : longueur) de la courbe a de l'h\xF4te")          \
  X(STOP, aucun, 0, 0, "stop(a) : not\xE9 dans l'\xE9tat ; 0")                                  \
  X(FOPEN, chaine, 1, IMPRIME, "ouvre le fichier n (mode n + 1) par l'h\xF4te ; son num\xE9ro") \
  X(FPRINTF, chaine, VARIABLE, IMPRIME, "la cha\xEEne n et a - 1 valeurs au fichier du 1er")    \
  X(FFLUSH, aucun, 0, IMPRIME, "vide le fichier a par l'h\xF4te ; 0")                           \
  X(FCLOSE, aucun, 0, IMPRIME, "ferme le fichier a par l'h\xF4te ; 0")

enum class Op : std::uint8_t {
#define BROLIX_X(nom, operande, effet, drapeaux, resume) nom,
  BROLIX_INSTRUCTIONS(BROLIX_X)
#undef BROLIX_X
};

struct Ligne_instruction {
  const char* nom;
  Operande operande;
  int effet;
  std::uint8_t drapeaux;
  const char* resume;
};

inline constexpr Ligne_instruction INSTRUCTIONS[] = {
#define BROLIX_X(nom, operande, effet, drapeaux, resume) \
  {#nom, Operande::operande, effet, drapeaux, resume},
    BROLIX_INSTRUCTIONS(BROLIX_X)
#undef BROLIX_X
};
inline constexpr std::size_t NOMBRE_INSTRUCTIONS = sizeof(INSTRUCTIONS) / sizeof(INSTRUCTIONS[0]);

inline constexpr const Ligne_instruction& decrit(Op op) {
  return INSTRUCTIONS[static_cast<std::size_t>(op)];
}

struct Instruction {
  Op op;
  std::uint8_t a = 0;  // nombre d'arguments d'un appel
  std::uint32_t n = 0;
  double valeur = 0;
};

// L'effet d'une instruction sur la hauteur de la pile.
inline int effet(const Instruction& k) {
  const int e = decrit(k.op).effet;
  return e == VARIABLE ? 1 - static_cast<int>(k.a) : e;
}

// Un programme compilé : les instructions, la position de chacune (à part,
// hors du chemin chaud), les chaînes, la taille du cadre et ce que le
// programme fait, tiré des drapeaux de ses instructions.
struct Programme {
  std::vector<Instruction> code;
  std::vector<Position> positions;
  std::vector<std::string> chaines;
  std::uint32_t pile = 0;     // hauteur de pile au plus
  std::uint32_t locales = 0;  // variables locales
  std::uint8_t drapeaux = 0;  // l'union des drapeaux de ses instructions
  bool tire = false;          // tire au hasard (dit par la lecture)
  bool lit = false;           // lit un paramètre formel (dit par la lecture)
  std::string fichier;        // cpfg : d'où vient le texte (les avertissements le nomment)
};

// Les fonctions de la table des fonctions : nom, nombre d'arguments, les
// dialectes qui la connaissent (trunc et atan2 diffèrent en cpfg).
inline constexpr std::uint8_t LIVRES = 1, CPFG = 2;
struct Fonction {
  const char* nom;
  unsigned arite;
  double (*calcule)(const double* arguments);
  std::uint8_t dialectes = LIVRES | CPFG;
};
extern const Fonction FONCTIONS[];
extern const std::size_t NOMBRE_FONCTIONS;
