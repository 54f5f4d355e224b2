// parametrique : la dérivation d'un L-système paramétrique, en profondeur
// d'abord, livrée module par module dans l'ordre final, sans jamais
// construire la chaîne : chaque niveau ouvert tient les modules de son
// successeur, leurs paramètres évalués.
//
// Un module se réécrit par la première production, dans l'ordre du fichier,
// de son nom et de son nombre de paramètres dont la condition tient ; si
// celle-ci porte une probabilité, l'une des productions qui conviennent et
// en portent une est tirée en proportion. Un module qu'aucune production ne
// prend passe inchangé au niveau suivant, et garde son lieu. Chaque lieu et
// chaque tirage sont ceux de base/hasard : les mêmes nombres dans n'importe
// quel ordre de tracé.
#pragma once

#include <cstdint>
#include <vector>

#include "base/hasard.hpp"
#include "definition/lsysteme.hpp"

// Les productions de chaque nom de module, et ce que la dérivation en sait
// d'avance.
struct Regles {
  const LSysteme* l = nullptr;
  std::vector<std::uint32_t> premiere, nombre;  // par nom : dans ordre
  std::vector<std::uint32_t> ordre;             // indices des productions, rangées par nom
  std::vector<bool> hasard;  // par nom : une condition ou une probabilité tire
};
Regles prepare_regles(const LSysteme& l);

// Les modules d'un niveau ouvert de la dérivation, rangés à plat dans la
// réserve : [debut, fin) ; suivant est le prochain à traiter ; lieu, celui
// du parent (le lieu du module d'indice i est lieu_enfant(lieu, i)), ou
// celui du module lui-même s'il a passé seul et inchangé.
struct CadreParam {
  std::uint32_t debut, fin, suivant;
  std::uint32_t profondeur;
  std::uint64_t lieu;
  bool recopie;
};

// La réserve des niveaux ouverts : les modules de tous les cadres, à la
// suite, et leurs paramètres.
struct Reserve {
  std::vector<NomModule> noms;
  std::vector<std::uint8_t> nombres;
  std::vector<std::uint32_t> places;  // début des paramètres de chaque module
  std::vector<double> valeurs;
  std::vector<CadreParam> cadres;
};

// Le cadre de l'axiome, à la profondeur 0, de lieux enfants de racine.
void ouvre_axiome(const LSysteme& l, std::uint64_t racine, Reserve& r);

// Traite le prochain module du cadre du dessus : le livre s'il est au
// dernier niveau, ou ouvre le cadre de son successeur. Rend faux quand plus
// rien n'est ouvert.
template <class F>
bool avance(const Regles& g, Reserve& r, F&& livre);

// La dérivation entière, de l'axiome.
template <class F>
void moulinette_parametrique(const Regles& g, std::uint64_t racine, F&& livre) {
  Reserve r;
  ouvre_axiome(*g.l, racine, r);
  while (avance(g, r, livre)) {
  }
}

// Développe le module m (au lieu donné, à la profondeur d) : ouvre le cadre
// de son successeur, ou rend faux si aucune production ne le prend (il passe
// alors inchangé).
bool developpe(const Regles& g, Reserve& r, std::uint32_t m, std::uint64_t lieu,
               std::uint32_t profondeur);

template <class F>
bool avance(const Regles& g, Reserve& r, F&& livre) {
  for (;;) {
    if (r.cadres.empty()) return false;
    CadreParam& c = r.cadres.back();
    const std::uint32_t niveau = g.l->longueur;
    if (c.suivant == c.fin) {
      // Le cadre est vidé : sa place dans la réserve est rendue.
      const std::uint32_t debut = c.debut;
      r.cadres.pop_back();
      if (r.cadres.empty() || r.cadres.back().fin <= debut) {
        const std::uint32_t valeurs = debut < r.places.size() ? r.places[debut]
                                                              : static_cast<std::uint32_t>(r.valeurs.size());
        r.noms.resize(debut);
        r.nombres.resize(debut);
        r.places.resize(debut);
        r.valeurs.resize(valeurs);
      }
      continue;
    }
    const std::uint32_t m = c.suivant++;
    const std::uint64_t lieu = c.recopie ? c.lieu : lieu_enfant(c.lieu, m - c.debut);
    if (c.profondeur == niveau) {
      livre(ModuleLivre{r.noms[m], r.nombres[m], r.valeurs.data() + r.places[m], lieu});
      return true;
    }
    const std::uint32_t d = c.profondeur;
    if (!developpe(g, r, m, lieu, d)) {
      // Inchangé : au dernier niveau tout de suite si rien de ce nom ne
      // tire au hasard (il resterait inchangé à chaque niveau), sinon un
      // niveau plus bas, seul, avec son lieu.
      if (!g.hasard[r.noms[m]]) {
        livre(ModuleLivre{r.noms[m], r.nombres[m], r.valeurs.data() + r.places[m], lieu});
        return true;
      }
      r.cadres.push_back({m, m + 1, m, d + 1, lieu, true});
    }
  }
}
