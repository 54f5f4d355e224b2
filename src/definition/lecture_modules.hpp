// lecture_modules : les énoncés de la notation des livres faits de modules
// et d'expressions : les constantes, l'axiome, les productions (côté
// gauche, condition, successeur, probabilité). Le nom d'un module n'est lu
// qu'en un endroit, nom_module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "definition/lecture_commune.hpp"
#include "definition/lsysteme.hpp"

namespace livres {

// La valeur d'une expression de constantes, qui finit la ligne.
double constante(const Ligne& l, std::size_t i, const LSysteme& ls);
// Un nombre entier de 0 à 4294967295 ; refus sinon.
std::uint32_t entier(const Ligne& l, std::size_t i, const LSysteme& ls, const char* quoi);
// Le nom d'un module à la colonne i : un octet, "@" et un octet, ou "@" et
// deux lettres de l'alphabet (@Gs).
NomModule nom_module(const Ligne& l, std::size_t& i);
// L'axiome : des modules aux paramètres constants.
void lis_axiome(const Ligne& l, std::size_t i, LSysteme& ls);
// Une production, rangée dans productions.
void lis_production(const Ligne& l, std::size_t i, LSysteme& ls,
                    std::vector<Production>& productions);

}  // namespace livres
