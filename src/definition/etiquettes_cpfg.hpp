// etiquettes_cpfg : le texte des étiquettes @L("format", v...) d'un modèle
// cpfg. Dans la chaîne, la chaîne du format vaut 0 (l'écho l'écrit ainsi) :
// les formats se lisent donc des modules écrits du L-système, une fois au
// chargement, et chaque @L reprend le sien à son nombre de valeurs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "definition/modele_cpfg.hpp"

// Les formats des @L de l'axiome et des successeurs (la première chaîne du
// premier paramètre de chaque @L), dans l'ordre du fichier, chacun une fois.
std::vector<std::string> formats_etiquettes_cpfg(const LSystemeCpfg& l);

// Le texte d'une étiquette de n paramètres p (le format, puis les valeurs) :
// le premier format qui demande n - 1 valeurs, sinon le premier ; vide sans
// format. Comme printf de cpfg : %e %f %g %a (et majuscules) prennent la
// valeur suivante, %d et %i sa partie entière, une valeur qui manque vaut 0 ;
// %% est un %, toute autre conversion est recopiée telle quelle.
std::string texte_etiquette_cpfg(const std::vector<std::string>& formats, const float* p,
                                 std::uint8_t n);
