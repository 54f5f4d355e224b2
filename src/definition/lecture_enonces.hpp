// lecture_enonces : les énoncés de la notation des livres qui ne sont pas
// des productions : ignore:/consider:, le mot mal écrit d'une ligne sans
// flèche, la vérification de l'axiome ; et la reconnaissance de la
// notation (Detecteur, déclaré dans lecture_lsysteme).
#pragma once

#include "definition/lecture_commune.hpp"
#include "definition/lsysteme.hpp"

class Flux;

namespace livres {

// Une ligne du bloc sans flèche n'est pas une production : si elle commence
// par un énoncé mal écrit ou sans ses deux-points, ou par une directive de
// la vue, la faute le dit ; sinon rien.
void sans_fleche(const Ligne& l, std::size_t i);
// ignore: (ignore vrai) ou consider:, écrit en debut, ses modules en i.
void lis_compte(const Ligne& l, std::size_t debut, std::size_t i, bool ignore, LSysteme& ls,
                Flux& echo);
// Le nombre de paramètres de chaque module de l'axiome doit être celui
// d'une de ses productions, s'il en a ; la faute est au premier module
// (ses modules commencent en i).
void verifie_axiome(const Ligne& l, std::size_t i, const LSysteme& ls);

}  // namespace livres
