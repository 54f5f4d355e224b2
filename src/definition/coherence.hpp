// coherence : chaque lettre employée dans une production a-t-elle sa règle ?
#pragma once

#include <vector>

#include "definition/config.hpp"
#include "definition/regles.hpp"

class Flux;

// Marque dans lettres (26 drapeaux) chaque majuscule d'une production.
void ajoute_lettres_regle(const Regle* list, int* lettres);

// Écrit une ligne par lettre employée sans règle, dans les productions des
// règles et des variantes, puis une ligne par lettre qui a une variante mais
// pas de règle ; rend 1 s'il manque quelque chose, sinon 0.
int incoherence(Flux& out, const Regle* list, const std::vector<Variante>& variantes = {});
