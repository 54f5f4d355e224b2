// expression : les expressions de la notation des L-systèmes paramétriques,
// lues une fois et compilées en une petite suite d'instructions sur une
// pile de doubles, évaluées à chaque module.
//
// Nombres (3, 0.5, 1e-3), noms (paramètres formels de la production, ou
// constantes #define), ( ), unaires - + !, ^ (puissance, à droite),
// * / %, + -, < <= > >=, == !=, &&, ||, ?: ; fonctions sin cos tan asin acos
// atan atan2 (en degrés), sqrt exp log fabs floor ceil trunc sign min max,
// ran(x) (uniforme dans [0, x)) et nran(m, s) (normale). Un booléen vaut 1
// ou 0 ; tout nombre non nul est vrai. Chaque tirage est une fonction pure
// du lieu du module et de son rang dans l'évaluation de la production.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Le lecteur est récursif : chaque parenthèse, appel de fonction, opérateur
// unaire, ^ ou ?: ouvert est un niveau, qui prend de la pile du fil. Au-delà
// de ce nombre de niveaux ouverts à la fois, l'expression est refusée (une
// faute à la colonne de celui qui le passe) plutôt que de crever la pile :
// mille niveaux prennent 1 Mo de pile sous ASan, 250 Ko sans.
inline constexpr unsigned IMBRICATION_MAX = 1000;

// Une faute de syntaxe : à quelle colonne du texte (à partir de 0), et quoi.
struct FauteSyntaxe {
  std::size_t colonne;
  std::string message;
};

// Les noms qu'une expression peut lire : les paramètres formels (par leur
// rang) et les constantes.
struct Portee {
  std::vector<std::string> formels;
  const std::vector<std::pair<std::string, double>>* constantes = nullptr;
};

// Ce qu'une évaluation lit : les valeurs des paramètres formels, le lieu du
// module et le rang du prochain tirage (qui avance à chaque tirage).
struct Contexte {
  const double* parametres = nullptr;
  std::uint64_t lieu = 0;
  std::uint32_t rang = 0;
};

class Expression {
 public:
  Expression() = default;
  // Lit l'expression qui commence à texte[debut] et s'arrête devant le
  // premier caractère qui ne peut la continuer (virgule, parenthèse fermante
  // de trop, deux-points, fin) ; rend la position de ce caractère. Lève
  // FauteSyntaxe (colonnes comptées depuis le début de texte), aussi au-delà
  // de IMBRICATION_MAX niveaux.
  std::size_t lis(std::string_view texte, std::size_t debut, const Portee& portee);

  double evalue(Contexte& c) const {
    switch (forme_) {
      case nombre: return c_;
      case parametre: return c.parametres[k_];
      case fois: return c.parametres[k_] * c_;
      case plus: return c.parametres[k_] + c_;
      default: return evalue_code(c);
    }
  }
  // Vraie si elle ne lit ni paramètre ni tirage : sa valeur est connue.
  bool constante() const;
  // Vraie si elle tire au hasard.
  bool tire() const { return tire_; }

 private:
  struct Instruction {
    std::uint8_t op;
    std::uint32_t n;  // rang d'un paramètre, cible d'un saut, nombre d'arguments
    double valeur;
  };
  friend class Compilateur;
  // Les formes les plus courantes, évaluées sans boucle : une constante, un
  // paramètre, un paramètre fois ou plus une constante.
  enum Forme : std::uint8_t { generale, nombre, parametre, fois, plus };
  void reconnait_forme();
  Forme forme_ = generale;
  std::uint32_t k_ = 0;
  double c_ = 0;
  double evalue_code(Contexte& c) const;
  std::vector<Instruction> code_;
  std::size_t pile_ = 0;  // profondeur de pile nécessaire
  bool tire_ = false;
  bool lit_ = false;  // lit un paramètre
};
