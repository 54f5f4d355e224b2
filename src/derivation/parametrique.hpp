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
  std::vector<bool> hasard;  // par nom : une condition tire au hasard
  // Un lieu sert-il ? (un tirage, une probabilité, des angles ou des pas
  // variés) ; sinon on ne les calcule pas.
  bool lieux = false;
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

// Un module d'un niveau ouvert : son nom, son nombre de paramètres et où
// ils commencent dans la réserve.
struct ModuleOuvert {
  NomModule nom;
  std::uint8_t nombre;
  std::uint32_t place;
};

// La réserve des niveaux ouverts : les modules de tous les cadres, à la
// suite, et leurs paramètres.
struct Reserve {
  std::vector<ModuleOuvert> modules;
  std::vector<double> valeurs;
  std::vector<CadreParam> cadres;
  // Rend la place des modules à partir de debut.
  void tronque(std::uint32_t debut) {
    if (debut < modules.size()) valeurs.resize(modules[debut].place);
    modules.resize(debut);
  }
};

// Le cadre de l'axiome, à la profondeur 0, de lieux enfants de racine.
void ouvre_axiome(const LSysteme& l, std::uint64_t racine, Reserve& r);

// Traite le prochain module du cadre du dessus : le livre s'il est au
// dernier niveau, ou ouvre le cadre de son successeur. Devant un "[" d'un
// niveau qui n'est pas le dernier, coupe (r) peut rendre vrai après avoir
// réduit la réserve au seul groupe (derivation/coupe_parametrique). Rend
// faux quand plus rien n'est ouvert.
template <class F, class G>
bool avance(const Regles& g, Reserve& r, F&& livre, G&& coupe);

// La dérivation entière, de l'axiome, sans coupe.
template <class F>
void moulinette_parametrique(const Regles& g, std::uint64_t racine, F&& livre) {
  Reserve r;
  ouvre_axiome(*g.l, racine, r);
  while (avance(g, r, livre, [](Reserve&) { return false; })) {
  }
}

// Développe le module m (au lieu donné, à la profondeur d) : ouvre le cadre
// de son successeur, ou rend faux si aucune production ne le prend (il passe
// alors inchangé).
bool developpe(const Regles& g, Reserve& r, std::uint32_t m, std::uint64_t lieu,
               std::uint32_t profondeur);

template <class F, class G>
bool avance(const Regles& g, Reserve& r, F&& livre, G&& coupe) {
  for (;;) {
    if (r.cadres.empty()) return false;
    CadreParam* cp = &r.cadres.back();
    const std::uint32_t niveau = g.l->longueur;
    if (cp->suivant == cp->fin) {
      // Le cadre est vidé : sa place dans la réserve est rendue.
      const std::uint32_t debut = cp->debut;
      r.cadres.pop_back();
      if (r.cadres.empty() || r.cadres.back().fin <= debut) r.tronque(debut);
      continue;
    }
    // Coupé, le cadre du dessus est celui du seul groupe, qui commence par
    // ce même "[" : on le traite aussitôt, sans le couper une seconde fois.
    if (cp->profondeur != niveau && !cp->recopie &&
        r.modules[cp->suivant].nom == '[' && coupe(r))
      cp = &r.cadres.back();
    CadreParam& c = *cp;
    const std::uint32_t m = c.suivant++;
    const std::uint64_t lieu = !g.lieux ? 0 : c.recopie ? c.lieu : lieu_enfant(c.lieu, m - c.debut);
    const ModuleOuvert mo = r.modules[m];
    if (c.profondeur == niveau) {
      livre(ModuleLivre{mo.nom, mo.nombre, r.valeurs.data() + mo.place, lieu});
      return true;
    }
    const std::uint32_t d = c.profondeur;
    if (!developpe(g, r, m, lieu, d)) {
      // Inchangé : au dernier niveau tout de suite si rien de ce nom ne
      // tire au hasard (il resterait inchangé à chaque niveau), sinon un
      // niveau plus bas, seul, avec son lieu.
      if (!g.hasard[mo.nom]) {
        livre(ModuleLivre{mo.nom, mo.nombre, r.valeurs.data() + mo.place, lieu});
        return true;
      }
      r.cadres.push_back({m, m + 1, m, d + 1, lieu, true});
    }
  }
}
