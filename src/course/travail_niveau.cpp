/*
 * Decides which bracketed groups of a finished level may be handed over as separate pieces of
 * tracing. A preparation pass pairs the brackets and notes whether the level holds modules that
 * force a group to be scanned; the tracing object keeps references to that result, which must
 * outlive it. When independence is not permitted the pair table stays empty, so no group is ever
 * cut.
 */
#include "course/travail_niveau.hpp"

#include <algorithm>

#include "derivation/voisins_partages.hpp"

namespace {

bool accolade(NomModule n) { return n == '{' || n == '}'; }
bool crochet(NomModule n) { return n == '[' || n == ']'; }

}  // namespace

std::size_t octets_partage_niveau(const Niveau& n) { return n.taille() * sizeof(std::uint32_t); }

PairesNiveau prepare_niveau(const PreparationLSysteme& p, const Niveau& n,
                            const PartageNiveaux* t) {
  PairesNiveau r;
  const IndependanceParam ind(p.regles, 0);
  if (!ind.permise()) return r;
  // Par nom : faut-il parcourir le groupe qui le contient ?
  std::vector<char> a_voir(NOMS_MODULES);
  // Brackets are exempt because the pair table already settles their nesting; braces must be
  // counted group by group.
  for (NomModule x = 0; x < NOMS_MODULES; ++x)
    a_voir[x] = static_cast<char>(accolade(x) || (!crochet(x) && !ind.equilibre(x, 0)));
  // Four threads and 100000 modules give min(32, 24) = 24 tasks; under 8192 modules a single one
  // remains.
  const std::size_t m =
      t && t->fils > 1 ? std::max<std::size_t>(
                             1, std::min<std::size_t>(std::size_t{t->fils} * 8, n.taille() / 4096))
                       : 1;
  std::vector<char> vus(m, 0);
  auto voit = [&](std::size_t k) {
    // Slices touch without overlap: 10 modules in 3 tasks give 0-3, 3-6, 6-10. Each task writes
    // only its own vus[k].
    for (std::size_t i = n.taille() * k / m; i < n.taille() * (k + 1) / m && !vus[k]; ++i)
      vus[k] = a_voir[n.noms[i]];
  };
  if (m > 1) {
    paires_partagees(n, m, *t, r.paires);
    t->taches(m, voit);
  } else {
    r.paires = paires(n);
    voit(0);
  }
  r.a_parcourir = std::find(vus.begin(), vus.end(), 1) != vus.end();
  return r;
}

TravailNiveau::TravailNiveau(const PreparationLSysteme& p, const Niveau& n,
                             const PairesNiveau& paires, std::uint64_t grain)
    : TravailNotation(p, grain, IndependanceParam(p.regles, 0)),
      n_(n),
      paires_(paires.paires),
      a_parcourir_(paires.a_parcourir) {}

std::unique_ptr<Reprise> TravailNiveau::racine() const {
  auto r = std::make_unique<RepriseNiveau>();
  r->debut = 0;
  r->fin = n_.taille();
  r->pile.budget = p_.regles.budget;
  r->tortue = tortue_de_depart(p_.l.vue);
  return r;
}

std::size_t TravailNiveau::groupe(std::size_t i, std::size_t fin) const {
  if (paires_.empty() || paires_[i] == SANS_PAIRE || paires_[i] >= fin) return 0;
  const std::size_t longueur = paires_[i] - i + 1;
  if (longueur < grain_) return 0;
  if (!a_parcourir_) return longueur;
  int accolades = 0;
  for (std::size_t j = i + 1; j < paires_[i]; ++j) {
    const NomModule x = n_.noms[j];
    if (accolade(x)) {
      // A negative count means a "}" closing a polygon opened before the group.
      if ((accolades += x == '{' ? 1 : -1) < 0) return 0;
    } else if (!crochet(x) && !independance_.equilibre(x, 0)) {
      return 0;
    }
  }
  return accolades == 0 ? longueur : 0;
}
