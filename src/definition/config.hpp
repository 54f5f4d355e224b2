// config : les réglages de la génération, tels que le fichier de définition
// les donne, avec leurs valeurs par défaut.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/vecteur.hpp"

// Longueur maximale d'un texte (ligne, mot, axiome, production, nom).
inline constexpr int LONGUEUR_MAX = 79;

// Une production de plus pour une lettre qui a sa règle : à chaque
// réécriture de la lettre, l'une de ses productions est tirée au hasard, en
// proportion des poids (celle de la règle pèse 1).
struct Variante {
  char motif;
  std::uint32_t poids;
  char production[LONGUEUR_MAX + 1];
};

// Les réglages des arbres naturels : graine, variations, variantes,
// tropisme. Chacun n'apparaît dans le résumé que si le fichier l'emploie ;
// sans eux, tout est exact, comme avant.
struct Nature {
  std::optional<std::uint32_t> graine;  // absente : 1
  std::optional<double> hasard_angle;   // pour cent ; absent : 0
  std::optional<double> hasard_pas;     // pour cent ; absent : 0
  std::optional<Dir> tropisme;          // absent : aucun
  std::vector<Variante> variantes;
};

// L'aspect de chaque lettre : la texture de ses primitives, ou l'objet
// qu'elle pose à la place de sa tige ; des identifiants POV-Ray, dans la
// casse écrite (vide : rien). Indice : la lettre moins 'A'.
struct Aspect {
  std::string texture[26];
  std::string objet[26];
  bool utilise = false;  // au moins une lettre a une texture ou un objet
};

// Les réglages de la génération, avec leurs valeurs par défaut.
struct Config {
  Pos origine{0, 0, 0};
  Dir direction{0, 1, 0};
  Dir normale{0, 0, 1};
  std::uint32_t qualite = 0;
  double diametre = 0.2;
  double angle1 = 60;
  double angle2 = 60;
  double angle3 = 60;
  double allongement = 1.5;
  double dilatation = 1.5;
  std::uint32_t niveau = 2;
  char axiome[LONGUEUR_MAX + 1] = "A";
  Nature nature;
  Aspect aspect;
  // Côtés des tubes d'un maillage (maillage N, 3 à 64) ; absent ou 0 : des
  // cylindres.
  std::optional<std::uint32_t> maillage;
};
