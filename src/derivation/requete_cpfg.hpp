// requete_cpfg : le tour des requêtes d'une dérivation cpfg. Les modules
// ?P(x,y,z), ?H, ?L et ?U (deux modules : "?" sans paramètre, puis la
// lettre qui porte les paramètres) reçoivent, à chaque pas, la position de
// la tortue, son cap, sa gauche ou son haut au point où elle les lit.
//
// La dérivation ne connaît pas la tortue : la course lui donne le tour
// (EtatCpfg::requetes), une marche de la tortue sur l'image de la chaîne
// par l'homomorphisme, et ce module remplit les paramètres de ce qu'elle a
// trouvé. Le tour a lieu avant chaque pas (l'axiome est donc rempli avant le
// pas 1), ou après chaque pas avec environment display: before ; un
// L-système sans requête n'en fait aucun.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/vecteur.hpp"
#include "definition/modele_cpfg.hpp"

// Le repère de la tortue à une requête.
struct RepereCpfg {
  Pos position{0, 0, 0};
  Dir h{0, 1, 0}, l{-1, 0, 0}, u{0, 0, -1};
};

// Une requête trouvée par la marche : le module k de la chaîne (la lettre
// après "?") et le repère à ce point.
struct RequeteCpfg {
  std::size_t module;
  RepereCpfg repere;
};

// L'axiome, une production ou la décomposition écrivent-ils une requête ?
bool a_des_requetes(const LSystemeCpfg& l);

// Le module k de c, arrivé tel quel à la tortue, est-il la lettre d'une
// requête (P, H, L ou U juste après un "?" sans paramètre) ?
bool est_requete(const ChaineCpfg& c, std::size_t k);

// Les requêtes trouvées, dans l'ordre de la chaîne, écrites dans leurs
// paramètres (autant de x, y, z qu'elles en ont), arrondies en float.
void remplit_requetes(ChaineCpfg& c, const std::vector<RequeteCpfg>& trouvees);
