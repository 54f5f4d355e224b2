// tortue : l'état de la tortue et sa pile, l'interprète des symboles et la
// dérivation qui lui fournit, un à un, les symboles du dernier niveau.
#pragma once

#include <cstdint>
#include <vector>

#include "grammaire.hpp"
#include "vecteur.hpp"

class Flux;

struct Tortue {
  Pos position;
  Dir direction;
  Dir normale;
  double diametre;
};

// Pile des états sauvés par "[", le plus récent en dernier.
struct Pile {
  std::vector<Tortue> etats;
};

// Sauve une copie de l'état au sommet ; arrêt si la mémoire manque.
void push(const Tortue& t, Pile& pile);
// Retire le sommet (sans le rendre) ; arrêt si la pile est vide.
void pop(Pile& pile);

// Ce que l'interprète tire des réglages, calculé une fois par course :
// sinus et cosinus des six rotations, facteurs de "&" et "~" en float.
struct Reglages {
  const Config* conf;
  Flux* console;  // l'écho, sans repasser par console() à chaque symbole
  SinCos plus1, moins1, plus2, moins2, plus3, moins3;
  float allonge, raccourcit;
};
Reglages prepare_reglages(const Config& conf);

// Un symbole : écho "%c ", commande, tige éventuelle, boîte englobante.
void dessine_caract(const Reglages& r, char symbole, Flux& scene, Tortue& t,
                    Pos& coin_max, Pos& coin_min, Pile& pile);

// Dérive chaine du niveau profondeur jusqu'à conf.niveau, en profondeur
// d'abord, et passe chaque symbole du dernier niveau à dessine_caract.
// Sans récursion d'appels : une pile explicite, bornée par la profondeur.
void moulinette(const Reglages& r, std::uint32_t profondeur, Flux& scene,
                const Regle* list, const char* chaine, Tortue& t, Pos& coin_max,
                Pos& coin_min, Pile& pile);
