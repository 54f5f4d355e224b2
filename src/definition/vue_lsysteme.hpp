// vue_lsysteme : après endlsystem, les directives d'aujourd'hui qui règlent
// la vue d'un L-système paramétrique (angle1, diametre, qualite, direction,
// normale, origine, tropisme, graine, hasard_angle, hasard_pas,
// facteur_dilatation), avec leurs mots, valeurs, échos et messages, et
// l'aspect : texture N:Nom pour l'indice de couleur N, objet X:Nom pour le
// module X. Une directive inconnue est refusée, avec les plus proches à
// deux lettres près (angel1 : voulez-vous dire angle1 ?).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "definition/config.hpp"
#include "definition/lsysteme.hpp"

class Flux;

// Une ligne de la vue : son numéro, telle qu'écrite, et sans commentaires.
void lis_vue(std::uint32_t numero, const std::string& brute, const std::string& texte, LSysteme& l,
             Flux& echo);

// Vrai si le mot, dans toute casse, est une directive que la vue lit.
bool directive_de_vue(std::string_view mot);

// Les lignes du résumé pour la vue.
void resume_vue(Flux& out, const LSysteme& l);
