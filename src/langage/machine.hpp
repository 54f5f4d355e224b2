// machine : l'exécution d'un programme compilé, une seule boucle pour tous
// (expressions, conditions, blocs d'énoncés). Une pile de doubles et les
// variables locales dans un cadre sur la pile du fil, dimensionné à la
// compilation : rien n'est alloué par exécution.
//
// Chaque tirage est une fonction pure du lieu du module et de son rang, qui
// avance à chaque tirage : tirage01(lieu, rang). Seuls les sauts en arrière
// (les boucles) sont comptés : au-delà de PAS_MAX, l'exécution s'arrête sur
// une faute à la position de la boucle.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "base/hasard48.hpp"
#include "langage/instructions.hpp"

class Flux;

// Ce que l'hôte d'une exécution donne aux fonctions qui lisent ses fichiers
// (func, curveX, curveY, curveZ, curveGAL des modèles cpfg) et où vont les
// avertissements de l'exécution (division par zéro...). Nulles, ces
// fonctions valent 0.
struct Hote {
  const void* donnees = nullptr;
  double (*fonction)(const void* donnees, double id, double x) = nullptr;
  // axe : 0 X, 1 Y, 2 Z, 3 la longueur de la courbe (t ignoré).
  double (*courbe)(const void* donnees, int axe, double id, double t) = nullptr;
  Flux* avertissements = nullptr;
  // fopen, fprintf, fflush et fclose (nulles : sans effet, fopen vaut 0).
  void* fichiers = nullptr;
  double (*ouvre)(void* fichiers, const std::string& nom, const std::string& mode) = nullptr;
  void (*ecrit)(void* fichiers, double numero, const std::string& texte) = nullptr;
  void (*ferme)(void* fichiers, double numero, bool vide_seulement) = nullptr;
};

inline constexpr std::size_t PILE_MAX = 64;
inline constexpr std::size_t LOCALES_MAX = 256;
inline constexpr std::uint64_t PAS_MAX = 10000000;

// Ce qu'une exécution lit et écrit : les paramètres formels, le lieu du
// module et le rang du prochain tirage ; les variables globales et locales
// (les locales dans le cadre si aucune n'est donnée) ; la sortie de printf
// (aucune : rien n'est écrit).
struct Etat {
  const double* parametres = nullptr;
  std::uint64_t lieu = 0;
  std::uint32_t rang = 0;
  double* globales = nullptr;
  double* locales = nullptr;
  Flux* sortie = nullptr;
  // Les modèles cpfg : ran, nran, bran et srand tirent de ce générateur
  // (nul : du lieu et du rang), et l'hôte de leurs fonctions.
  Hasard48* hasard48 = nullptr;
  const Hote* hote = nullptr;
  // stop(n) d'un modèle cpfg : appelé, et sa dernière valeur.
  bool stop = false;
  double valeur_stop = 0;
};

// La valeur au sommet de la pile à la fin (0 si la pile est vide). Lève
// Echec (indice hors du tableau, boucle sans fin).
double execute(const Programme& p, Etat& e);

// Les programmes cpfg qui affectent un paramètre formel (RANGE_F) écrivent
// à l'adresse parametres : la dérivation cpfg la donne modifiable. Leurs
// avertissements (division par 0, indice borné) vont à hote->avertissements
// (aucun : tus), « fichier, ligne N, colonne C : message » à la place de
// l'instruction (« Ligne N... » si le programme ne nomme pas son fichier).

// La conversion (int) de C sur x86 : tronquée ; hors des int, INT_MIN.
inline int entier_c(double v) {
  return v > -2147483649.0 && v < 2147483648.0 ? static_cast<int>(v) : INT32_MIN;
}

// Les opérations que la lecture plie : la même opération sur les mêmes
// doubles que l'exécution.
inline constexpr double RADIANS_PAR_DEGRE = 3.141592653589793 / 180;

inline double calcule_unaire(Op op, double a) {
  switch (op) {
    case Op::NEG: return -a;
    case Op::NON: return a == 0 ? 1 : 0;
    case Op::VRAI: return a != 0 ? 1 : 0;
    default: return a;
  }
}

inline double calcule_binaire(Op op, double a, double b) {
  switch (op) {
    case Op::ADD: return a + b;
    case Op::SUB: return a - b;
    case Op::MUL: return a * b;
    case Op::DIV: return a / b;
    case Op::MOD: return std::fmod(a, b);
    case Op::POW: return std::pow(a, b);
    case Op::LT: return a < b;
    case Op::LE: return a <= b;
    case Op::GT: return a > b;
    case Op::GE: return a >= b;
    case Op::EQ: return a == b;
    case Op::NE: return a != b;
    case Op::DIV_C: return a / (b == 0 ? 1 : b);
    case Op::MOD_C: {
      const int x = entier_c(a), y = entier_c(b);
      return y == 0 || y == -1 ? 0 : x % y;
    }
    default: return a;
  }
}

// Vrai si l'opération avertit (division par 0) : la lecture ne la plie pas.
inline bool avertirait(Op op, double b) {
  return (op == Op::DIV_C && b == 0) || (op == Op::MOD_C && entier_c(b) == 0);
}
