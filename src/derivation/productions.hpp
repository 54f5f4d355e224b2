// productions : les règles vues par octet, calculées une fois par course,
// et le tirage de la production d'une lettre à variantes.
#pragma once

#include <cstdint>
#include <vector>

#include "base/budget.hpp"

#include "base/hasard.hpp"
#include "definition/config.hpp"
#include "definition/regles.hpp"

// Une production d'une lettre à variantes, et la somme des poids jusqu'à
// elle comprise.
struct Alternative {
  const char* production;
  std::uint64_t cumul;
};

// Les productions vues par octet, calculées une fois par course : ce que
// trouverait la recherche depuis la tête de la liste, et, pour une lettre à
// variantes, ses alternatives (la règle d'abord, de poids 1).
struct Productions {
  const char* production[256];  // nullptr : pas de règle
  bool identite[256];           // la règle ne fait que recopier le symbole
  std::uint32_t premiere[256];  // première alternative de l'octet
  std::uint32_t nombre[256];    // 0 : pas de variante
  std::vector<Alternative> alternatives;
  const Budget* budget = nullptr;  // la mémoire des niveaux ouverts (nul : sans limite)
};
Productions prepare_productions(const Regle* list, const std::vector<Variante>& variantes = {});

// La production de c pour le symbole de ce lieu : tirée au hasard, en
// proportion des poids, si c a des variantes.
inline const char* production_choisie(const Productions& g, unsigned char c, std::uint64_t lieu) {
  if (g.nombre[c] == 0) return g.production[c];
  const Alternative* a = &g.alternatives[g.premiere[c]];
  const std::uint64_t total = a[g.nombre[c] - 1].cumul;
  const std::uint64_t r = tirage(lieu, SEL_VARIANTE, total);
  while (a->cumul <= r) ++a;
  return a->production;
}

// Arrêt "La regle pour c n'existe pas".
[[noreturn]] void regle_absente(char c);
