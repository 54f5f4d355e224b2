// fonctions_cpfg : la valeur des fonctions (func) et des courbes (curveX,
// curveY, curveZ, curveGAL) d'un modèle cpfg, comme cpfg les calcule, et
// l'hôte qui les donne à la machine des expressions.
//
// Une fonction est une B-spline cubique plane aux nœuds uniformes serrés
// aux bouts : func(id, x) serre x dans [0, 1], cherche par dichotomie le
// paramètre t où X(t) est à moins de 0,001 de x, et rend Y(t) ; d'où des
// bouts qui ne sont pas tout à fait les points écrits, comme dans cpfg.
// Avec plus de deux échantillons, ce calcul est fait en autant de x
// également espacés et func interpole entre eux. Une courbe est une
// B-spline cubique uniforme (ou serrée aux bouts) de points 3D, prise au
// paramètre t serré dans [0, 1] (pas à la longueur parcourue).
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "definition/modele_cpfg.hpp"
#include "langage/machine.hpp"

class Flux;

// Le point de la B-spline cubique de ces points au paramètre t de [0, 1] :
// nœuds uniformes serrés aux bouts (serree) ou uniformes. Au moins 4 points.
Pos point_spline(const std::vector<Pos>& points, bool serree, double t);

// Y au x donné, par la dichotomie de cpfg (sans la table).
double valeur_exacte(const FonctionCpfg& f, double x);

// La table des echantillons valeurs de f (vide si echantillons <= 2).
std::vector<double> table_fonction(const FonctionCpfg& f);

// func(id, x) pour cette fonction : x serré dans [0, 1], la table de f
// (calculée ici si elle manque) si echantillons > 2.
double valeur_fonction(const FonctionCpfg& f, double x);

// La table des longueurs de c (CourbeCpfg::longueurs) : echantillons points
// (de 2 à 100 000) à pas égaux du paramètre, les cordes cumulées.
void mesure_courbe(CourbeCpfg& c);

// curveX, curveY, curveZ (axe 0, 1, 2) à la fraction t (serrée dans [0, 1])
// de la longueur de la courbe, comme cpfg : la corde de la table où tombe
// cette longueur, le paramètre interpolé sur elle, le point de la B-spline
// à ce paramètre.
double coordonnee_courbe(const CourbeCpfg& c, int axe, double t);

// curveGAL : la longueur de la courbe, la somme des cordes de la table.
double longueur_courbe(const CourbeCpfg& c);

// L'hôte d'une course sur un modèle : ses fonctions et ses courbes (id à
// partir de 1, la partie entière). Un id inconnu vaut 0, avec un seul
// avertissement par course (le premier) à avertissements. Le modèle et cet
// enregistrement doivent durer autant que la course ; hote pointe sur lui.
struct HoteCpfg {
  const ModeleCpfg* modele = nullptr;
  Flux* avertissements = nullptr;
  mutable std::atomic<bool> averti{false};
  Hote hote;
};
// Remplit h pour le modèle m (h ne se copie pas : hote pointe sur lui).
void prepare_hote_cpfg(HoteCpfg& h, const ModeleCpfg& m, Flux* avertissements);
