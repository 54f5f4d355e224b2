// vue_cpfg : la lecture du fichier de vue d'un modèle cpfg (.v) dans
// VueCpfg (definition/modele_cpfg).
//
// Une commande est son étiquette, jusqu'au premier « : » compris, comparée
// exactement (les blancs de tête sautés), et ses arguments sur la même
// ligne. Comme cpfg, une étiquette inconnue ou un argument mauvais ne fait
// qu'avertir, et la ligne est sautée : la vue garde ce qu'elle avait. Une
// commande plus tardive remplace la précédente, sauf light, texture,
// tropism, torque, surface, contour, function et curve, qui s'ajoutent.
#pragma once

#include <string>
#include <string_view>

#include "definition/modele_cpfg.hpp"

class Flux;

// Lit le texte préprocessé d'un .v : ses repères de ligne (# N "fichier")
// disent le numéro et le fichier des lignes qui suivent (sans repère : le
// fichier nommé, depuis la ligne 1) ; toute autre ligne commençant par # est
// une directive, sautée. Les avertissements (fichier, ligne, colonne, par
// message_fichier) vont à avertissements s'il n'est pas nul.
void lis_vue_cpfg(std::string_view texte, const std::string& fichier, VueCpfg& vue,
                  Flux* avertissements);
