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

#include "base/budget.hpp"
#include "base/hasard.hpp"
#include "definition/lsysteme.hpp"

// Les productions d'une liste rangées par nom de module : celles du nom n
// sont ordre[premiere[n] .. premiere[n] + nombre[n]), dans l'ordre du fichier.
struct IndexProductions {
  const std::vector<Production>* liste = nullptr;
  std::vector<std::uint32_t> premiere, nombre;
  std::vector<std::uint32_t> ordre;
};
IndexProductions indexe(const std::vector<Production>& liste);

// Les productions de chaque nom de module, et ce que la dérivation en sait
// d'avance.
struct Regles {
  const LSysteme* l = nullptr;
  IndexProductions derivation;     // les productions du bloc
  IndexProductions homomorphisme;  // celles de l'homomorphisme
  std::vector<bool> hasard;        // par nom : une condition tire au hasard
  // Un lieu sert-il ? (un tirage, une probabilité, des angles ou des pas
  // variés) ; sinon on ne les calcule pas.
  bool lieux = false;
  // La mémoire que les niveaux ouverts peuvent prendre (nul : sans limite).
  const Budget* budget = nullptr;
  // Par production du bloc : les valeurs de tout son successeur, la place
  // qu'il demande d'un coup.
  std::vector<std::uint32_t> valeurs;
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
// suite, et leurs paramètres ; par niveau, la coupe d'un "%" en cours.
struct Reserve {
  std::vector<ModuleOuvert> modules;
  std::vector<double> valeurs;
  std::vector<CadreParam> cadres;
  std::vector<int> sauts;  // par niveau : "[" ouverts depuis "%", -1 hors coupe
  std::uint32_t sauts_actifs = 0;
  const Budget* budget = nullptr;  // nul : sans limite
  // Avant d'ajouter modules, valeurs et cadres au niveau donné : arrêt si la
  // place qu'ils prendraient passe le budget.
  // Seule la comparaison aux places est sur le chemin de chaque module.
  void demande(std::uint32_t niveau, std::size_t m, std::size_t v, std::size_t c) const {
    if (budget &&
        (modules.size() + m > modules.capacity() || valeurs.size() + v > valeurs.capacity() ||
         cadres.size() + c > cadres.capacity()))
      demande_au_budget(niveau, m, v, c);
  }
  void demande_au_budget(std::uint32_t niveau, std::size_t m, std::size_t v, std::size_t c) const;
  [[noreturn]] void refuse(std::uint32_t niveau, std::size_t octets) const;
  // Rend la place des modules à partir de debut.
  void tronque(std::uint32_t debut) {
    if (debut < modules.size()) valeurs.resize(modules[debut].place);
    modules.resize(debut);
  }
};

// Le cadre de l'axiome, à la profondeur 0, de lieux enfants de racine ; la
// réserve garde son budget.
void ouvre_axiome(const LSysteme& l, std::uint64_t racine, Reserve& r);

// "%" efface, dès qu'il apparaît à un niveau, lui-même et ce qui le suit à
// ce niveau jusqu'au "]" qui ferme sa branche : vrai si le module nom, au
// niveau d, est effacé.
inline bool efface(Reserve& r, std::uint32_t d, NomModule nom) {
  if (r.sauts.size() <= d) {
    if (r.budget)
      demande_place(r.budget, r.sauts, d + 1 - r.sauts.size(),
                    [&](std::size_t octets) { r.refuse(d, octets); });
    r.sauts.resize(d + 1, -1);
  }
  int& s = r.sauts[d];
  if (s >= 0) {
    if (nom == '[') {
      ++s;
    } else if (nom == ']') {
      if (s == 0) {
        s = -1;
        --r.sauts_actifs;
        return false;
      }
      --s;
    }
    return true;
  }
  if (nom != '%') return false;
  s = 0;
  ++r.sauts_actifs;
  return true;
}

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
  r.budget = g.budget;
  ouvre_axiome(*g.l, racine, r);
  while (avance(g, r, livre, [](Reserve&) { return false; })) {
  }
}

bool vrai(const std::optional<Expression>& condition, Contexte& c);

// La production de ix qui réécrit un module de ce nom et de cette arité :
// la première dont les contextes (convient (p, c), qui range leurs
// paramètres après ceux du module) et la condition conviennent ; si elle
// porte une probabilité, l'une de celles qui conviennent et en portent une,
// tirée en proportion (64 au plus). nullptr si aucune.
template <class Convient>
const Production* choisit(const IndexProductions& ix, NomModule nom, std::uint32_t arite,
                          Contexte& c, Convient&& convient) {
  const std::vector<Production>& l = *ix.liste;
  const std::uint32_t* k = ix.ordre.data() + ix.premiere[nom];
  const std::uint32_t* fin = k + ix.nombre[nom];
  for (; k != fin; ++k) {
    const Production& p = l[*k];
    if (p.arite != arite || !convient(p, c) || !vrai(p.condition, c)) continue;
    if (!p.probabilite) return &p;
    // La première qui convient porte une probabilité : le tirage se fait
    // entre toutes celles qui conviennent et en portent une.
    const Production* choix[64];
    double poids[64];
    std::size_t n = 0;
    double total = 0;
    for (const std::uint32_t* j = k; j != fin && n < 64; ++j) {
      const Production& q = l[*j];
      if (q.arite != arite || !q.probabilite ||
          (j != k && (!convient(q, c) || !vrai(q.condition, c))))
        continue;
      const double w = q.probabilite->evalue(c);
      choix[n] = &q;
      poids[n] = w > 0 ? w : 0;
      total += poids[n];
      ++n;
    }
    if (!(total > 0)) return nullptr;
    double u = tirage01(c.lieu, c.rang++) * total;
    std::size_t i = 0;
    while (i + 1 < n && !(u < poids[i])) u -= poids[i++];
    // Les paramètres des contextes de celle qui est tirée.
    if (choix[i]->contexte()) convient(*choix[i], c);
    return choix[i];
  }
  return nullptr;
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
    // Pendant la coupe d'un "%", rien ne se partage.
    if (cp->profondeur != niveau && !cp->recopie && r.sauts_actifs == 0 &&
        r.modules[cp->suivant].nom == '[' && coupe(r))
      cp = &r.cadres.back();
    CadreParam& c = *cp;
    const std::uint32_t m = c.suivant++;
    const std::uint64_t lieu = !g.lieux ? 0 : c.recopie ? c.lieu : lieu_enfant(c.lieu, m - c.debut);
    const ModuleOuvert mo = r.modules[m];
    if ((r.sauts_actifs || mo.nom == '%') && efface(r, c.profondeur, mo.nom)) continue;
    if (c.profondeur == niveau) {
      livre(ModuleLivre{mo.nom, mo.nombre, r.valeurs.data() + mo.place, lieu});
      return true;
    }
    const std::uint32_t d = c.profondeur;
    if (!developpe(g, r, m, lieu, d)) {
      // Inchangé : au dernier niveau tout de suite si rien de ce nom ne
      // tire au hasard (il resterait inchangé à chaque niveau), sinon un
      // niveau plus bas, seul, avec son lieu.
      // Pas pendant la coupe d'un "%" : elle doit le voir à chaque niveau.
      if (!g.hasard[mo.nom] && r.sauts_actifs == 0) {
        livre(ModuleLivre{mo.nom, mo.nombre, r.valeurs.data() + mo.place, lieu});
        return true;
      }
      r.demande(d + 1, 0, 0, 1);
      r.cadres.push_back({m, m + 1, m, d + 1, lieu, true});
    }
  }
}
