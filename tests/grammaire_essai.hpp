// Aides des tests : une grammaire d'essai, et la réécriture de toute une
// chaîne à la main, telle qu'on définit la dérivation.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "definition/regles.hpp"
#include "derivation/productions.hpp"

// Les règles standard, les règles données (la dernière en tête) et leurs
// productions par octet.
struct Grammaire {
  ListeRegles l;
  std::vector<Variante> variantes;
  Productions g;
  explicit Grammaire(std::initializer_list<std::pair<char, const char*>> regles,
                     std::vector<Variante> v = {})
      : variantes(std::move(v)) {
    add_regles_standards(l.tete);
    for (auto& [c, p] : regles) l.tete = ajoute(c, p, l.tete);
    g = prepare_productions(l.tete, variantes);
  }
};

// La chaîne du dernier niveau : chaque symbole remplacé par sa production,
// tous à la fois, niveau fois. Vide si un symbole n'a pas de règle.
inline std::string reecrite(const Regle* l, std::string s, unsigned niveau) {
  for (unsigned n = 0; n < niveau; ++n) {
    std::string t;
    for (char c : s) {
      const Regle* r = trouve(l, c);
      if (!r) return "";
      t += r->production;
    }
    s = t;
  }
  return s;
}
