// valeur_lue : ce que le lecteur d'une directive fait du paramètre écrit
// (lu en entier ou coupé, fini ou non, la valeur rangée et un conseil), sans
// rien lever : pour avertir d'une lecture coupée.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// La sorte de valeur que lit une directive, pour savoir si son lecteur en
// a lu tout le mot : un nombre (lis_param_float), un entier (lis_param_nb),
// un vecteur (analyse_vect) ; autre : un lecteur qui refuse déjà ce qu'il
// ne lit pas en entier, ou un texte.
enum class Sorte : std::uint8_t { autre, nombre, entier, vecteur };

// Ce que le lecteur d'une sorte fait du paramètre écrit. Les lecteurs lisent
// le plus long début qui a l'air d'un nombre et ignorent le reste :
// « 0,04 » est lu 0, « 2O » 2, « 1.5.2 » 1.5, « abc » 0.
struct Lecture {
  // Le lecteur n'a pas lu tout le mot : un nombre coupé ou sans chiffre,
  // une composante de vecteur coupée, un texte après le >.
  bool coupee = false;
  // Une valeur lue n'est pas finie (1e39 en simple précision).
  bool infinie = false;
  // La place dans le paramètre du premier nombre coupé (du vecteur, sinon).
  std::size_t place = 0;
  // La valeur lue, comme la course la range : %g pour un nombre, en
  // chiffres pour un entier, <x,y,z> en %g pour un vecteur.
  std::string valeur;
  // Ce que l'auteur voulait peut-être écrire (« virgule décimale ? écrire
  // 0.04 »), ou rien.
  std::string conseil;
};

// La lecture du paramètre (le deuxième mot de la ligne, tel qu'écrit, sans
// fin de ligne) par le lecteur de la sorte, sans rien lever : un paramètre
// que le lecteur refuse (vecteur sans sa forme) n'est ni coupé ni infini.
Lecture lecture(Sorte s, std::string_view parametre);
