/*
 * Indexes a parametric L-system's productions by module name, then rewrites modules one at a time
 * into a flat reserve of open levels. prepare_regles comes first, since developpe reads its index
 * and its value counts. ouvre_axiome then lays down the frame of depth 0, and from there frames
 * are pushed and popped as on a stack. Modules and parameters of all open levels share the same
 * vectors, so they are reached by index, which survives a reallocation.
 */
#include "derivation/parametrique.hpp"

#include <cmath>

IndexProductions indexe(const std::vector<Production>& liste) {
  IndexProductions ix;
  ix.liste = &liste;
  ix.premiere.assign(NOMS_MODULES, 0);
  ix.nombre.assign(NOMS_MODULES, 0);
  for (NomModule n = 0; n < NOMS_MODULES; ++n) {
    ix.premiere[n] = static_cast<std::uint32_t>(ix.ordre.size());
    // Rescanning the list for each name keeps file order inside that name's range, which choisit
    // needs to take the first match: a list naming A, B, A gives A the indices 0 and 2.
    for (std::uint32_t k = 0; k < liste.size(); ++k)
      if (liste[k].nom == n) ix.ordre.push_back(k);
    ix.nombre[n] = static_cast<std::uint32_t>(ix.ordre.size()) - ix.premiere[n];
  }
  return ix;
}

namespace {

// Une production tire-t-elle au hasard (condition, probabilité, paramètres) ?
bool tire(const Production& p) {
  bool t = p.probabilite.has_value() || (p.condition && p.condition->tire());
  for (const ModuleEcrit& m : p.successeur)
    for (const Expression& e : m.parametres) t = t || e.tire();
  return t;
}

}  // namespace

Regles prepare_regles(const LSysteme& l) {
  Regles g;
  g.l = &l;
  g.derivation = indexe(l.productions);
  g.homomorphisme = indexe(l.homomorphisme);
  g.hasard.assign(NOMS_MODULES, false);
  for (const Production& p : l.productions) {
    std::uint32_t v = 0;
    for (const ModuleEcrit& m : p.successeur) v += static_cast<std::uint32_t>(m.parametres.size());
    // Pushed in production order, because developpe finds the entry by the production's offset in
    // the list.
    g.valeurs.push_back(v);
  }
  for (const Production& p : l.productions) {
    // Only a condition that draws counts here: it may fail at one level and hold at the next, so
    // avance can't deliver an unmatched module of this name early.
    if (p.condition && p.condition->tire()) g.hasard[p.nom] = true;
    g.lieux = g.lieux || tire(p);
  }
  for (const Production& p : l.homomorphisme) g.lieux = g.lieux || tire(p);
  g.lieux = g.lieux || l.vue.nature.hasard_angle.value_or(0) > 0 ||
            l.vue.nature.hasard_pas.value_or(0) > 0;
  return g;
}

void Reserve::demande_au_budget(std::uint32_t niveau, std::size_t m, std::size_t v,
                                std::size_t c) const {
  auto refus = [&](std::size_t octets) { refuse(niveau, octets); };
  demande_place(budget, modules, m, refus);
  demande_place(budget, valeurs, v, refus);
  demande_place(budget, cadres, c, refus);
}

void Reserve::refuse(std::uint32_t niveau, std::size_t octets) const {
  memoire_insuffisante("d\xE9river ce mod\xE8le : au niveau " + std::to_string(niveau) +
                           ", plus de " + std::to_string(modules.size()) + " modules",
                       octets, budget->permis);
}

void ouvre_axiome(const LSysteme& l, std::uint64_t racine, Reserve& r) {
  // Resetting the reserve also wipes its budget, hence this copy.
  const Budget* budget = r.budget;
  r = {};
  r.budget = budget;
  const ChaineModules& a = l.axiome;
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < a.noms.size(); ++i) {
    r.modules.push_back({a.noms[i], a.nombres[i], v});
    v += a.nombres[i];
  }
  r.valeurs = a.valeurs;
  r.cadres.push_back({0, static_cast<std::uint32_t>(a.noms.size()), 0, 0, racine, false});
}

bool vrai(const std::optional<Expression>& condition, Contexte& c) {
  return !condition || condition->evalue(c) != 0;
}

bool developpe(const Regles& g, Reserve& r, std::uint32_t m, std::uint64_t lieu,
               std::uint32_t profondeur) {
  const ModuleOuvert mo = r.modules[m];
  const NomModule nom = mo.nom;
  if (g.derivation.nombre[nom] == 0) return false;
  // Les paramètres du parent, à part : la réserve va bouger.
  const std::uint32_t arite = mo.nombre;
  double p[256];
  for (std::uint32_t k = 0; k < arite; ++k) p[k] = r.valeurs[mo.place + k];
  Contexte c{p, lieu, 0};
  const Production* pr =
      choisit(g.derivation, nom, arite, c, [](const Production&, Contexte&) { return true; });
  if (!pr) return false;
  // Le cadre du dessus est vidé et au sommet de la réserve : le successeur
  // prend sa place, la mémoire ne croît pas le long d'une chaîne.
  CadreParam& haut = r.cadres.back();
  // A copied frame borrows its module from a frame below, so its range is not its own to cut.
  // Otherwise, if m = 5 was the last of frame [4, 6) and the reserve holds 6 modules, modules 4
  // and 5 are dropped and the successor starts at 4.
  if (!haut.recopie && haut.suivant == haut.fin && haut.fin == r.modules.size()) {
    const std::uint32_t debut = haut.debut;
    r.cadres.pop_back();
    r.tronque(debut);
  }
  // La place des modules, de leurs valeurs et du cadre, quand leur tableau
  // va doubler.
  if (r.budget)
    r.demande(profondeur + 1, pr->successeur.size(), g.valeurs[pr - g.l->productions.data()], 1);
  const std::uint32_t debut = static_cast<std::uint32_t>(r.modules.size());
  for (const ModuleEcrit& e : pr->successeur) {
    // The place is noted before this module's own parameters are pushed: with 10 values held, a
    // successor A(x,y)B(z) gets places 10 and 12.
    r.modules.push_back({e.nom, static_cast<std::uint8_t>(e.parametres.size()),
                         static_cast<std::uint32_t>(r.valeurs.size())});
    for (const Expression& x : e.parametres) r.valeurs.push_back(x.evalue(c));
  }
  r.cadres.push_back(
      {debut, static_cast<std::uint32_t>(r.modules.size()), debut, profondeur + 1, lieu, false});
  return true;
}
