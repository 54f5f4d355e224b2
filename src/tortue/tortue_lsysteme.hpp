// tortue_lsysteme : la tortue de la notation des livres, dans son repère
// H (cap), L (gauche), U (haut), unitaires, avec L = U × H. Le geste de
// chaque module vient de l'alphabet (definition/alphabet.hpp, GESTES).
//
// F(l) trace une tige de longueur l (par défaut la longueur de direction)
// et avance ; f(l) avance sans tracer ; +(a) -(a) tournent H vers L ou à
// l'opposé autour de U ; &(a) ^(a) tanguent H vers -U ou vers U autour de
// L ; \(a) /(a) roulent autour de H (U vers L, ou à l'opposé) ; | fait
// demi-tour autour de U ; $ et @v roulent autour de H pour mettre L à
// l'horizontale ; [ ] sauvent et reprennent l'état ; !(w) règle la
// largeur (le rayon vaut largeur × diametre), ! seul la divise par
// facteur_dilatation ; ;(n) règle l'indice de couleur, ; et ' l'augmentent,
// , le diminue ; @O(r) pose une sphère de la largeur r (par défaut la
// largeur courante) ; G(l) trace comme F, g(l) avance comme f. Un virage
// sans paramètre prend angle1. Après chaque pas (F f G g), le cap penche
// vers le tropisme. Tout autre module ne trace rien, sauf ceux auxquels un
// objet est lié : l'objet est posé là où est la tortue, de la taille de
// leur premier paramètre (1 sans lui).
//
// Les polygones : { en ouvre un, son premier sommet là où est la tortue ;
// tant qu'il est ouvert, F et f avancent et notent un sommet, G et g
// avancent sans le noter, . note la place de la tortue, et aucune tige
// n'est tracée ; } le ferme et le rend, avec l'indice de couleur qu'avait
// la tortue à son {. Les crochets ne sauvent pas les polygones : les
// sommets notés dans une branche vont au polygone ouvert.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/budget.hpp"
#include "base/vecteur.hpp"
#include "definition/config.hpp"
#include "definition/lsysteme.hpp"
#include "tortue/tortue.hpp"

struct Tortue3 {
  Pos position;
  Dir h, l, u;
  double largeur;
  std::uint32_t couleur;
};

struct Polygone {
  std::vector<Pos> sommets;
  std::uint32_t couleur = 0;
};

struct Pile3 {
  std::vector<Tortue3> etats;
  std::vector<Polygone> polygones;  // ouverts, le dernier en cours
  Polygone ferme;                   // le dernier fermé par }
  const Budget* budget = nullptr;   // la mémoire des états et des sommets (nul : sans limite)
};

// Les nombres que la tortue tire de la vue, calculés une fois par course.
struct ReglagesLSysteme {
  double angle;       // des virages sans paramètre, en degrés
  SinCos sc;          // ses sinus et cosinus
  double pas;         // la longueur d'un F sans paramètre
  double diametre;    // le rayon d'une tige est largeur × diametre
  double dilatation;  // ! seul divise la largeur par elle
  Dir tropisme;
  bool tropisme_actif;
  double variation_angle, variation_pas;  // hasard_angle / 100, hasard_pas / 100
  std::vector<std::uint8_t> objet;        // par nom de module : pose-t-il un objet ?
};
ReglagesLSysteme prepare_reglages_lsysteme(const LSysteme& l);

// La tortue de départ : à l'origine, H selon direction, U selon normale.
Tortue3 tortue_de_depart(const Vue& vue);

// Ce que trace un module : rien, une tige, une sphère (au début de tige,
// de son rayon), l'objet de son nom (posé sur tige) ou le polygone qu'il
// ferme (dans Pile3::ferme).
struct Trace {
  enum Genre { rien, tige, sphere, objet, polygone };
  Genre genre = rien;
  Tige trait{};
};

// Exécute le module sur la tortue. Arrêt sur "]" sans état sauvé, et quand
// les états sauvés ou les sommets des polygones ouverts passeraient le
// budget de la pile.
Trace dessine_module(const ReglagesLSysteme& r, const ModuleLivre& m, Tortue3& t, Pile3& pile);
