/*
 * Finds, for each symbol, a production that plain formulas can apply, and writes its successor
 * directly at the end of a chain. The table is built from a prepared section and points into its
 * pretes, which must therefore outlive the table.
 */
#include "derivation/rapide_cpfg.hpp"

namespace {

// Sans bloc, sans contexte, sans condition, un module : rapide si chaque
// paramètre a une forme.
bool rapide(const ProductionCpfg& p, const ProductionPrete& q, ProductionRapide& r) {
  if (p.predecesseur.size() != 1 || !p.gauche.empty() || !p.droite.empty() || p.pre ||
      p.condition || p.post)
    return false;
  r.arite = p.predecesseur[0].arite;
  r.prete = &q;
  for (const ModuleEcritCpfg& m : p.successeur)
    for (const Programme& x : m.parametres) {
      FormeCpfg f{};
      // A formula may read just the module's own values: with arity 2, an index of 2 would read
      // past v.
      if (!forme_cpfg(x, f) || f.affecte || (f.genre != FormeCpfg::constante && f.k >= r.arite))
        return false;
      r.formes.push_back(f);
    }
  return true;
}

}  // namespace

RapidesCpfg prepare_rapides(const SectionPrete& s, bool tirage) {
  RapidesCpfg r;
  r.indice.fill(-1);
  if (tirage) return r;
  r.productions.reserve(256);
  for (std::size_t c = 0; c < 256; ++c) {
    if (s.debut[c] == s.debut[c + 1]) continue;
    // The first production alone is tried: if it is not fast, a fast second one must not take its
    // place, so the symbol keeps -1.
    const std::uint32_t i = s.ordre[s.debut[c]];
    ProductionRapide p;
    if (!rapide(s.section->productions[i], s.pretes[i], p)) continue;
    r.indice[c] = static_cast<std::int32_t>(r.productions.size());
    r.productions.push_back(std::move(p));
  }
  return r;
}

void applique_rapide(const EtatCpfg& e, const ProductionRapide& r, const float* v,
                     ChaineCpfg& sortie) {
  const ProductionPrete& q = *r.prete;
  garde_place(e, sortie, q.symboles.size(), q.valeurs);
  for (const unsigned char s : q.symboles) sortie.symboles.push_back(s);
  for (const std::uint8_t n : q.nombres) sortie.nombres.push_back(n);
  for (const FormeCpfg& f : r.formes)
    sortie.valeurs.push_back(static_cast<float>(calcule_forme(f, v)));
}
