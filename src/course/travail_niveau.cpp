#include "course/travail_niveau.hpp"

namespace {

bool accolade(NomModule n) { return n == '{' || n == '}'; }
bool crochet(NomModule n) { return n == '[' || n == ']'; }

}  // namespace

std::size_t octets_partage_niveau(const Niveau& n) { return n.taille() * sizeof(std::uint32_t); }

TravailNiveau::TravailNiveau(const PreparationLSysteme& p, const Niveau& n, std::uint64_t grain)
    : TravailNotation(p, grain, IndependanceParam(p.regles, 0)), n_(n) {
  if (!independance_.permise()) return;
  paires_ = paires(n);
  for (const NomModule x : n.noms)
    if (accolade(x) || (!crochet(x) && !independance_.equilibre(x, 0))) {
      a_parcourir_ = true;
      break;
    }
}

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
      if ((accolades += x == '{' ? 1 : -1) < 0) return 0;
    } else if (!crochet(x) && !independance_.equilibre(x, 0)) {
      return 0;
    }
  }
  return accolades == 0 ? longueur : 0;
}
