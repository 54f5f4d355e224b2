// expression : les expressions de la notation des L-systèmes paramétriques,
// lues une fois par le compilateur du langage (langage/compilateur) et
// évaluées à chaque module par sa machine (langage/machine).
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

#include "langage/compilateur.hpp"
#include "langage/machine.hpp"

// Les noms qu'une expression peut lire : les paramètres formels (par leur
// rang) et les constantes.
struct Portee {
  std::vector<std::string> formels;
  const std::vector<std::pair<std::string, double>>* constantes = nullptr;
};

// Ce qu'une évaluation lit : les valeurs des paramètres formels, le lieu du
// module et le rang du prochain tirage (qui avance à chaque tirage).
using Contexte = Etat;

class Expression {
 public:
  Expression() = default;
  // Lit l'expression qui commence à texte[debut] et s'arrête devant le
  // premier lexème qui ne peut la continuer (virgule, parenthèse fermante
  // de trop, deux-points, fin) ; rend la position de ce lexème. Lève
  // Echec (colonnes comptées depuis le début de texte, qui est la
  // ligne numéro ligne), aussi au-delà de IMBRICATION_MAX niveaux. Avec
  // BROLIX_LISTING=1 dans l'environnement, le listing du programme va à la
  // sortie d'erreur.
  std::size_t lis(std::string_view texte, std::size_t debut, const Portee& portee,
                  std::uint32_t ligne = 1);

  double evalue(Contexte& c) const {
    switch (forme_) {
      case nombre: return c_;
      case parametre: return c.parametres[k_];
      case fois: return c.parametres[k_] * c_;
      case plus: return c.parametres[k_] + c_;
      default: return execute(programme_, c);
    }
  }
  // Vraie si elle ne lit ni paramètre ni tirage : sa valeur est connue.
  bool constante() const { return !programme_.tire && !programme_.lit; }
  // Vraie si elle tire au hasard.
  bool tire() const { return programme_.tire; }
  const Programme& programme() const { return programme_; }

 private:
  // Les formes les plus courantes, évaluées sans boucle : une constante, un
  // paramètre, un paramètre fois ou plus une constante.
  enum Forme : std::uint8_t { generale, nombre, parametre, fois, plus };
  void reconnait_forme();
  Forme forme_ = generale;
  std::uint32_t k_ = 0;
  double c_ = 0;
  Programme programme_;
};
