// listing : un programme compilé en texte, une ligne par instruction
// (adresse, nom, opérande, résumé, position), la taille du cadre en tête.
// Pour lire ce que la lecture a fait d'un texte (BROLIX_LISTING=1) et pour
// les essais.
#pragma once

#include <string>

#include "langage/instructions.hpp"

std::string listing(const Programme& p);

// Les seuls noms des instructions, séparés par des blancs ("FORMEL CONST MUL").
std::string noms_instructions(const Programme& p);

// L'opérande d'une instruction tel que le listing l'écrit.
std::string operande(const Programme& p, const Instruction& k);
