// progres : au terminal, la taille du modèle avant la course et son
// avancement pendant.
//
// Seulement quand la sortie d'erreur est un terminal et la sortie standard
// non (l'écho va dans un fichier) : ce qu'un fichier ou un tube reçoit ne
// change jamais.
#pragma once

#include <cstdint>

#include "base/flux.hpp"
#include "derivation/compte.hpp"
#include "derivation/independance.hpp"

// La ligne de taille et la ligne d'avancement d'une course.
class Progres {
 public:
  // Écrit sur terminal la ligne de taille, qui reste ; qualite donne la
  // taille d'une tige dans le fichier scène.
  Progres(Flux& terminal, const Compte& taille, std::uint32_t qualite);
  // Sans taille connue d'avance (L-système paramétrique) : pas de ligne de
  // taille, l'avancement sans total.
  explicit Progres(Flux& terminal);
  // Efface la ligne d'avancement, s'il y en a une.
  ~Progres();
  Progres(const Progres&) = delete;
  Progres& operator=(const Progres&) = delete;

  // Appelée de temps en temps (tous les PAS tiges) : met à jour la ligne
  // d'avancement au plus dix fois par seconde, après une demi-seconde.
  void montre(std::uint64_t tiges, std::uint64_t octets);

  // Nombre de tiges entre deux appels de montre.
  static constexpr std::uint64_t PAS = 4096;

 private:
  Flux& terminal_;
  Compte taille_;
  double debut_;
  double derniere_ = 0;
  bool affichee_ = false;
};

// Le nombre en chiffres groupés par trois ("4 882 811").
void ecris_groupe(Flux& out, Nombre128 n);
