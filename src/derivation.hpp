// derivation : l'axiome réécrit niveau après niveau, livré symbole par
// symbole dans l'ordre final, sans jamais construire la chaîne dérivée.
#pragma once

#include <cstdint>
#include <vector>

#include "grammaire.hpp"

// Les productions vues par octet, calculées une fois par course : ce que
// trouverait la recherche depuis la tête de la liste.
struct Productions {
  const char* production[256];  // nullptr : pas de règle
  bool identite[256];           // la règle ne fait que recopier le symbole
};
Productions prepare_productions(const Regle* list);

// Arrêt "La regle pour c n'existe pas".
[[noreturn]] void regle_absente(char c);

// Un niveau en cours : le prochain symbole de sa chaîne, et sa profondeur.
struct Cadre {
  const char* p;
  std::uint32_t profondeur;
};

// Dérive chaine, prise à la profondeur donnée, jusqu'au niveau, en
// profondeur d'abord, et passe à symbole (c) chaque caractère du dernier
// niveau, dans l'ordre. Arrêt sur un caractère sans règle avant le dernier
// niveau. Sans récursion d'appels : une pile explicite de cadres.
template <class F>
void moulinette(const Productions& g, std::uint32_t niveau, std::uint32_t profondeur,
                const char* chaine, F&& symbole) {
  std::vector<Cadre> cadres;
  cadres.push_back({chaine, profondeur});
  while (!cadres.empty()) {
    Cadre& f = cadres.back();
    if (f.profondeur == niveau) {
      for (const char* p = f.p; *p; ++p) symbole(*p);
      cadres.pop_back();
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(*f.p);
    if (c == 0) {
      cadres.pop_back();
      continue;
    }
    ++f.p;
    const char* prod = g.production[c];
    if (!prod) regle_absente(static_cast<char>(c));
    if (g.identite[c]) {
      // Règle identité : le symbole arrive inchangé au dernier niveau.
      symbole(static_cast<char>(c));
      continue;
    }
    const std::uint32_t suivante = f.profondeur + 1;
    if (*f.p == 0) {
      // Dernier symbole du niveau : son développement prend la place du
      // niveau, la mémoire ne croît pas le long d'une chaîne de règles.
      f = {prod, suivante};
    } else {
      cadres.push_back({prod, suivante});
    }
  }
}
