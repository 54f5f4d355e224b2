/*
 * Builds a derivation level by rewriting a range of modules from the current one into a
 * Construction. For each module, reecrit_tranche picks a production whose contexts match, then
 * appends its successor, or the module unchanged if none applies. Appending goes through reserve
 * when room runs out, and the memory limit is checked there before the arrays grow. Modules must
 * arrive in order, since garde carries the state of a "%" cut between them.
 */
#include "derivation/construction_niveau.hpp"

std::size_t octets(const Niveau& n) {
  return n.noms.capacity() * sizeof(NomModule) + n.nombres.capacity() +
         n.places.capacity() * sizeof(std::uint32_t) + n.valeurs.capacity() * sizeof(double) +
         n.lieux.capacity() * sizeof(std::uint64_t);
}

void vide(Niveau& n) {
  n.noms.clear();
  n.nombres.clear();
  n.places.clear();
  n.valeurs.clear();
  n.lieux.clear();
}

namespace {

template <class V>
std::size_t plus(const V& v, std::size_t ajout) {
  if (v.size() + ajout <= v.capacity()) return v.capacity();
  // A full array of capacity 64 asked for one more goes to 64 + 32 + 64 = 160.
  return std::max(v.size() + ajout, v.capacity() + v.capacity() / 2 + 64);
}

}  // namespace

void Construction::agrandit(std::size_t k) { reserve(plus(n.noms, 1), plus(n.valeurs, k)); }

void Construction::reserve(std::size_t m, std::size_t v) {
  // Pendant qu'un tableau grandit, l'ancien et le nouveau coexistent.
  const std::size_t apres =
      m * (sizeof(NomModule) + 1 + sizeof(std::uint32_t) + (lieux ? sizeof(std::uint64_t) : 0)) +
      v * sizeof(double) + octets(n);
  // With tenu at 100 and apres at 160, commun rises by 60; with apres at 90, by nothing.
  if (commun) {
    // La plus grande place que cette tranche a prise, avec celle des autres.
    const std::size_t tous =
        commun->fetch_add(apres - std::min(apres, tenu)) + apres - std::min(apres, tenu);
    tenu = std::max(tenu, apres);
    if (deja + tous > permis) throw TrancheTropGrande{};
  } else if (deja + apres > permis) {
    memoire_depassee(numero, n.taille(), deja + apres, permis);
  }
  // place tests only noms and valeurs, so the arrays parallel to noms must get the same m here.
  n.noms.reserve(m);
  n.nombres.reserve(m);
  n.places.reserve(m);
  if (lieux) n.lieux.reserve(m);
  n.valeurs.reserve(v);
}

template <bool Passe>
void reecrit_tranche(const Regles& g, const Niveau& courant, Voisins& v, std::size_t debut,
                     std::size_t fin, double* parametres, Construction& c) {
  const LSysteme& l = *g.l;
  for (std::size_t i = debut; i < fin; ++i) {
    // Left steps may overwrite a table of right steps in place, so entry i - 1 is converted only
    // once the modules before i are matched, and before module i reads it.
    if (Passe && i > 0) passe(v, courant, l.compte, i - 1);
    const ModuleLivre m = courant.module(i);
    const Production* pr = nullptr;
    Contexte x{parametres, m.lieu, 0};
    if (g.derivation.nombre[m.nom] != 0) {
      // Context values follow the module's own: with 2 parameters, they start at index 2.
      std::copy_n(m.parametres, m.nombre, parametres);
      pr = choisit(g.derivation, m.nom, m.nombre, x, [&](const Production& q, Contexte&) {
        return !q.contexte() || contextes(courant, v, i, q, parametres + m.nombre);
      });
    }
    if (!pr) {
      // Inchangé, avec son lieu.
      if (!c.garde(m.nom)) continue;
      c.ajoute(m.nom, static_cast<std::uint8_t>(m.nombre), m.lieu);
      for (std::uint32_t k = 0; k < m.nombre; ++k) c.valeur(m.parametres[k]);
      continue;
    }
    // Les paramètres sont tous calculés, même ceux d'un module coupé :
    // les tirages gardent leur rang.
    for (std::size_t k = 0; k < pr->successeur.size(); ++k) {
      const ModuleEcrit& e = pr->successeur[k];
      const bool garde = c.garde(e.nom);
      if (garde)
        c.ajoute(e.nom, static_cast<std::uint8_t>(e.parametres.size()),
                 g.lieux ? lieu_enfant(m.lieu, k) : 0);
      for (const Expression& ex : e.parametres) {
        const double r = ex.evalue(x);
        if (garde) c.valeur(r);
      }
    }
  }
}

template void reecrit_tranche<true>(const Regles&, const Niveau&, Voisins&, std::size_t,
                                    std::size_t, double*, Construction&);
template void reecrit_tranche<false>(const Regles&, const Niveau&, Voisins&, std::size_t,
                                     std::size_t, double*, Construction&);
