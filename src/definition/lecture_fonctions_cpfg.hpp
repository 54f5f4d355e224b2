// lecture_fonctions_cpfg : les fichiers des fonctions (.func : l'ancienne
// forme « range: » et la forme « fver 1 1 »), des jeux de fonctions (.fset :
// « funcgalleryver 1 1 », « items: n », n fonctions « fver ») et des courbes
// (« version: 1.4 ») d'un modèle cpfg, et ceux que sa vue nomme.
//
// Les multiplicités (la troisième colonne d'une fonction, la quatrième
// d'une courbe) sont déroulées : un point de multiplicité m est répété m
// fois. Un fichier absent, une ligne mal écrite, moins de points
// qu'annoncé ou moins de quatre : Echec, avec le fichier, la ligne, la
// colonne.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "definition/modele_cpfg.hpp"

// La fonction du fichier nom (relatif à dossier), sa table remplie. Son
// samples: décide, pas le nombre que la vue écrit après le nom (cpfg le
// laisse : ses chaînes suivent samples:).
FonctionCpfg lis_fonction_cpfg(const std::string& dossier, const std::string& nom);

// Les fonctions d'un jeu, dans l'ordre du fichier.
std::vector<FonctionCpfg> lis_jeu_de_fonctions_cpfg(const std::string& dossier,
                                                    const std::string& nom);

// La courbe du fichier nom ; echantillons > 0 remplace les 100 par défaut.
CourbeCpfg lis_courbe_cpfg(const std::string& dossier, const std::string& nom,
                           std::uint32_t echantillons = 0);

// Les fonctions et les courbes que nomme la vue du modèle, dans m.fonctions
// et m.courbes (les fichiers relatifs à m.dossier). Un jeu de fonctions
// (function set:) donne les fonctions ; rend alors les définitions
// « NOM=k » que le préprocesseur du L-système reçoit (k à partir de 1 ; un
// nom qui n'est pas un nom du C n'en donne pas).
std::vector<std::string> lis_fonctions_de_la_vue(ModeleCpfg& m);
