// requetes_cpfg : le tour des requêtes d'un modèle cpfg (derivation/requete_cpfg)
// tel que la course le fait : la tortue de cpfg marche sur l'image de la
// chaîne par l'homomorphisme, dans l'état de la dérivation (les effets des
// blocs de l'homomorphisme restent, comme ceux d'un tracé), et chaque
// requête de la chaîne qu'elle lit telle quelle reçoit le repère de ce
// point. Une requête que l'homomorphisme réécrit garde ses valeurs ; rien
// n'est tracé, les notes de la tortue sont tues (le tracé les dira).
#pragma once

#include "base/budget.hpp"
#include "definition/modele_cpfg.hpp"
#include "derivation/section_cpfg.hpp"

void tour_des_requetes_cpfg(const VueCpfg& v, const Budget* budget, const LSystemeCpfg& l,
                            ChaineCpfg& c, EtatCpfg& e);
