// moulinette : l'axiome réécrit niveau après niveau, livré symbole par
// symbole dans l'ordre final, sans jamais construire la chaîne dérivée.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "base/hasard.hpp"
#include "derivation/productions.hpp"

// Un niveau d'une dérivation qu'on peut couper : p est le prochain symbole
// de sa chaîne, reste le nombre de symboles jusqu'à la fin (bornée : au plus
// 79), indice celui de p dans la chaîne. Petit : une dérivation de cent mille
// niveaux en tient autant à la fois.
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
using CadreBorne = std::conditional_t<Lieux, CadreLieu, CadreExact>;

// Le cadre d'une chaîne entière, prise à cette profondeur.
template <bool Lieux>
CadreBorne<Lieux> cadre_de(const char* chaine, std::uint32_t profondeur, std::uint64_t lieu) {
  CadreBorne<Lieux> f;
  f.p = chaine;
  f.profondeur = profondeur;
  f.reste = static_cast<std::uint8_t>(std::strlen(chaine));
  f.indice = 0;
  if constexpr (Lieux) f.lieu = lieu;
  (void)lieu;
  return f;
}

// La dérivation, reprise des cadres donnés et bornée par eux, en profondeur
// d'abord : chaque symbole du dernier niveau passe à symbole (c, lieu), dans
// l'ordre ; arrêt sur un symbole sans règle avant le dernier niveau. Avec
// Lieux, les variantes sont tirées et chaque symbole a son lieu (hasard.hpp).
// Devant chaque "[" d'un niveau qui n'est pas le dernier, groupe (cadres)
// peut couper : il remplace alors les cadres par celui du seul groupe, "["
// compris, dont la dérivation continue ici. Sans récursion d'appels : la
// mémoire ne dépend que de la profondeur.
template <bool Lieux, class F, class G>
void parcourt(const Productions& g, std::uint32_t niveau,
              std::vector<CadreBorne<Lieux>>& cadres, F&& symbole, G&& groupe) {
  while (!cadres.empty()) {
    CadreBorne<Lieux>* f = &cadres.back();
    if (f->profondeur == niveau) {
      const char* p = f->p;
      for (unsigned i = 0; i < f->reste; ++i) {
        if constexpr (Lieux)
          symbole(p[i], lieu_enfant(f->lieu, f->indice + i));
        else
          symbole(p[i], 0);
      }
      cadres.pop_back();
      continue;
    }
    if (f->reste == 0) {
      cadres.pop_back();
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(*f->p);
    if (c == '[' && groupe(cadres)) f = &cadres.back();
    std::uint64_t lieu = 0;
    if constexpr (Lieux) lieu = lieu_enfant(f->lieu, f->indice);
    ++f->p;
    --f->reste;
    ++f->indice;
    if (!g.production[c]) regle_absente(static_cast<char>(c));
    if (g.identite[c]) {
      // Règle identité : le symbole arrive inchangé au dernier niveau, et
      // garde son lieu.
      symbole(static_cast<char>(c), lieu);
      continue;
    }
    const char* prod = Lieux ? production_choisie(g, c, lieu) : g.production[c];
    const CadreBorne<Lieux> nouveau = cadre_de<Lieux>(prod, f->profondeur + 1, lieu);
    // Dernier symbole du niveau : son développement prend la place du
    // niveau, la mémoire ne croît pas le long d'une chaîne de règles.
    if (f->reste == 0)
      *f = nouveau;
    else
      cadres.push_back(nouveau);
  }
}

// Dérive chaine, prise à la profondeur donnée, jusqu'au niveau, et passe à
// symbole (c) chaque caractère du dernier niveau, dans l'ordre (parcourt,
// sans coupe). Les variantes ne sont pas tirées (voir moulinette_lieux).
template <class F>
void moulinette(const Productions& g, std::uint32_t niveau, std::uint32_t profondeur,
                const char* chaine, F&& symbole) {
  std::vector<CadreExact> cadres{cadre_de<false>(chaine, profondeur, 0)};
  parcourt<false>(g, niveau, cadres, [&](char c, std::uint64_t) { symbole(c); },
                  [](std::vector<CadreExact>&) { return false; });
}

// La même dérivation, qui tire les variantes et passe à symbole (c, lieu)
// le lieu de chaque symbole (hasard.hpp) : la racine a le lieu donné.
template <class F>
void moulinette_lieux(const Productions& g, std::uint32_t niveau, std::uint32_t profondeur,
                      const char* chaine, std::uint64_t racine, F&& symbole) {
  std::vector<CadreLieu> cadres{cadre_de<true>(chaine, profondeur, racine)};
  parcourt<true>(g, niveau, cadres, symbole, [](std::vector<CadreLieu>&) { return false; });
}
