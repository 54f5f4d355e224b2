#include "derivation/parametrique.hpp"

#include <cmath>

Regles prepare_regles(const LSysteme& l) {
  Regles g;
  g.l = &l;
  g.premiere.assign(NOMS_MODULES, 0);
  g.nombre.assign(NOMS_MODULES, 0);
  g.hasard.assign(NOMS_MODULES, false);
  for (NomModule n = 0; n < NOMS_MODULES; ++n) {
    g.premiere[n] = static_cast<std::uint32_t>(g.ordre.size());
    for (std::uint32_t k = 0; k < l.productions.size(); ++k) {
      const Production& p = l.productions[k];
      if (p.nom != n) continue;
      g.ordre.push_back(k);
      if (p.condition && p.condition->tire()) g.hasard[n] = true;
      bool tire = p.probabilite.has_value() || (p.condition && p.condition->tire());
      for (const ModuleEcrit& m : p.successeur)
        for (const Expression& e : m.parametres) tire = tire || e.tire();
      g.lieux = g.lieux || tire;
    }
    g.nombre[n] = static_cast<std::uint32_t>(g.ordre.size()) - g.premiere[n];
  }
  g.lieux = g.lieux || l.vue.nature.hasard_angle.value_or(0) > 0 ||
            l.vue.nature.hasard_pas.value_or(0) > 0;
  return g;
}

void ouvre_axiome(const LSysteme& l, std::uint64_t racine, Reserve& r) {
  r = {};
  const ChaineModules& a = l.axiome;
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < a.noms.size(); ++i) {
    r.modules.push_back({a.noms[i], a.nombres[i], v});
    v += a.nombres[i];
  }
  r.valeurs = a.valeurs;
  r.cadres.push_back({0, static_cast<std::uint32_t>(a.noms.size()), 0, 0, racine, false});
}

namespace {

bool vrai(const std::optional<Expression>& condition, Contexte& c) {
  return !condition || condition->evalue(c) != 0;
}

// La production qui réécrit ce module, ou nullptr.
const Production* choisit(const Regles& g, NomModule nom, std::uint32_t arite, Contexte& c) {
  const LSysteme& l = *g.l;
  const std::uint32_t* k = g.ordre.data() + g.premiere[nom];
  const std::uint32_t* fin = k + g.nombre[nom];
  for (; k != fin; ++k) {
    const Production& p = l.productions[*k];
    if (p.arite != arite || !vrai(p.condition, c)) continue;
    if (!p.probabilite) return &p;
    // La première qui convient porte une probabilité : le tirage se fait
    // entre toutes celles qui conviennent et en portent une.
    const Production* choix[64];
    double poids[64];
    std::size_t n = 0;
    double total = 0;
    for (const std::uint32_t* j = k; j != fin && n < 64; ++j) {
      const Production& q = l.productions[*j];
      if (q.arite != arite || !q.probabilite || (j != k && !vrai(q.condition, c))) continue;
      const double w = q.probabilite->evalue(c);
      choix[n] = &q;
      poids[n] = w > 0 ? w : 0;
      total += poids[n];
      ++n;
    }
    if (!(total > 0)) return nullptr;
    double u = tirage01(c.lieu, c.rang++) * total;
    for (std::size_t i = 0; i < n; ++i) {
      if (u < poids[i]) return choix[i];
      u -= poids[i];
    }
    return choix[n - 1];
  }
  return nullptr;
}

}  // namespace

bool developpe(const Regles& g, Reserve& r, std::uint32_t m, std::uint64_t lieu,
               std::uint32_t profondeur) {
  const ModuleOuvert mo = r.modules[m];
  const NomModule nom = mo.nom;
  if (g.nombre[nom] == 0) return false;
  // Les paramètres du parent, à part : la réserve va bouger.
  const std::uint32_t arite = mo.nombre;
  double p[256];
  for (std::uint32_t k = 0; k < arite; ++k) p[k] = r.valeurs[mo.place + k];
  Contexte c{p, lieu, 0};
  const Production* pr = choisit(g, nom, arite, c);
  if (!pr) return false;
  // Le cadre du dessus est vidé et au sommet de la réserve : le successeur
  // prend sa place, la mémoire ne croît pas le long d'une chaîne.
  CadreParam& haut = r.cadres.back();
  if (!haut.recopie && haut.suivant == haut.fin && haut.fin == r.modules.size()) {
    const std::uint32_t debut = haut.debut;
    r.cadres.pop_back();
    r.tronque(debut);
  }
  const std::uint32_t debut = static_cast<std::uint32_t>(r.modules.size());
  for (const ModuleEcrit& e : pr->successeur) {
    r.modules.push_back({e.nom, static_cast<std::uint8_t>(e.parametres.size()),
                         static_cast<std::uint32_t>(r.valeurs.size())});
    for (const Expression& x : e.parametres) r.valeurs.push_back(x.evalue(c));
  }
  r.cadres.push_back({debut, static_cast<std::uint32_t>(r.modules.size()), debut, profondeur + 1,
                      lieu, false});
  return true;
}
