// chargement_cpfg : un modèle cpfg lu de ses fichiers, dans l'ordre où ils
// dépendent l'un de l'autre : la vue d'abord (elle nomme les fonctions, et
// un jeu de fonctions donne au L-système ses macros -DNOM=k), les fonctions
// et les courbes, le L-système préprocessé, les couleurs. Un modèle qui a
// besoin de ce que Brolix ne trace pas encore (surfaces ~, cylindres
// généralisés @G, requêtes ?P ?H ?L ?U, sous-L-systèmes ?(id), programme
// d'environnement -e ou ?E) est refusé au module et à la ligne qui le
// demandent, jamais tracé faux.
#pragma once

#include "base/flux.hpp"
#include "definition/ligne_cpfg.hpp"
#include "definition/modele_cpfg.hpp"

// Lève Echec (fichier, ligne, colonne) ; les avertissements de cpfg vont à
// avertissements.
void charge_cpfg(const LigneCpfg& ligne, ModeleCpfg& m, Flux* avertissements);

// Le premier module que Brolix ne trace pas encore, s'il y en a un : Echec
// à sa ligne et sa colonne, le module nommé.
void refuse_inconnus(const LSystemeCpfg& l);
