// moulinette : l'axiome réécrit niveau après niveau, livré symbole par
// symbole dans l'ordre final, sans jamais construire la chaîne dérivée.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "base/budget.hpp"
#include "base/erreur.hpp"
#include "base/hasard.hpp"
#include "definition/symboles.hpp"
#include "derivation/productions.hpp"

// Un niveau de la dérivation : p est le prochain symbole de sa chaîne,
// reste le nombre de symboles jusqu'à la fin (au plus 79), indice celui de p
// dans la chaîne. Petit : une dérivation de cent mille niveaux en tient
// autant à la fois.
struct CadreExact {
  const char* p;
  std::uint32_t profondeur;
  std::uint8_t reste;
  std::uint8_t indice;
};
// Le même, avec le lieu du symbole développé (arbres naturels).
struct CadreLieu : CadreExact {
  std::uint64_t lieu;
};
template <bool Lieux>
using Cadre = std::conditional_t<Lieux, CadreLieu, CadreExact>;

// Le cadre d'une chaîne entière, prise à cette profondeur.
template <bool Lieux>
Cadre<Lieux> cadre_de(const char* chaine, std::uint32_t profondeur, std::uint64_t lieu) {
  Cadre<Lieux> f;
  f.p = chaine;
  f.profondeur = profondeur;
  f.reste = static_cast<std::uint8_t>(std::strlen(chaine));
  f.indice = 0;
  if constexpr (Lieux) f.lieu = lieu;
  (void)lieu;
  return f;
}

// La dérivation, reprise des cadres donnés, en profondeur d'abord : chaque
// symbole du dernier niveau passe à livre (c, lieu), dans l'ordre ; arrêt
// sur un symbole sans règle avant le dernier niveau. Avec Lieux, les
// variantes sont tirées et chaque symbole a son lieu (hasard.hpp), sinon le
// lieu vaut 0. Devant chaque "[" d'un niveau qui n'est pas le dernier,
// coupe (cadres) peut rendre vrai après avoir remplacé les cadres par ceux du
// seul groupe, "[" compris, dont la dérivation continue ici. Sans récursion
// d'appels : la mémoire ne dépend que de la profondeur, et s'arrête au
// budget des productions, sur le message du manque de mémoire.
template <bool Lieux, class F, class G>
void moulinette(const Productions& g, std::uint32_t niveau, std::vector<Cadre<Lieux>>& cadres,
                F&& livre, G&& coupe) {
  while (!cadres.empty()) {
    Cadre<Lieux>* f = &cadres.back();
    if (f->profondeur == niveau) {
      const char* p = f->p;
      for (unsigned i = 0; i < f->reste; ++i) {
        if constexpr (Lieux)
          livre(p[i], lieu_enfant(f->lieu, f->indice + i));
        else
          livre(p[i], 0);
      }
      cadres.pop_back();
      continue;
    }
    if (f->reste == 0) {
      cadres.pop_back();
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(*f->p);
    if (symbole(c).crochet == Crochet::ouvre && coupe(cadres)) f = &cadres.back();
    std::uint64_t lieu = 0;
    if constexpr (Lieux) lieu = lieu_enfant(f->lieu, f->indice);
    ++f->p;
    --f->reste;
    ++f->indice;
    if (!g.production[c]) regle_absente(static_cast<char>(c));
    if (g.identite[c]) {
      // Règle identité : le symbole arrive inchangé au dernier niveau, et
      // garde son lieu.
      livre(static_cast<char>(c), lieu);
      continue;
    }
    const char* prod = Lieux ? production_choisie(g, c, lieu) : g.production[c];
    const Cadre<Lieux> nouveau = cadre_de<Lieux>(prod, f->profondeur + 1, lieu);
    // Dernier symbole du niveau : son développement prend la place du
    // niveau, la mémoire ne croît pas le long d'une chaîne de règles.
    if (f->reste == 0) {
      *f = nouveau;
    } else {
      if (g.budget)
        demande_place(g.budget, cadres, 1, [](std::size_t) { echec(MESSAGE_ALLOCATION); });
      cadres.push_back(nouveau);
    }
  }
}

// La dérivation entière de chaine jusqu'au niveau, sans coupe ; la racine a
// le lieu donné.
template <bool Lieux, class F>
void moulinette(const Productions& g, std::uint32_t niveau, const char* chaine,
                std::uint64_t racine, F&& livre) {
  std::vector<Cadre<Lieux>> cadres{cadre_de<Lieux>(chaine, 0, racine)};
  moulinette<Lieux>(g, niveau, cadres, livre, [](std::vector<Cadre<Lieux>>&) { return false; });
}
