/*
 * Walks the string once, left to right, sending its image to a callback: a module goes out as it
 * stands, or the successor of its chosen production is unrolled from r.reserve by deroule.
 */
#include "derivation/homomorphisme_cpfg.hpp"

void interprete_cpfg_rappel(const LSystemeCpfg& l, EtatCpfg& e, const ChaineCpfg& c,
                            const Rappel& sortie, std::size_t* indice) {
  // Productions are numbered across the sections, in the order demarre_cpfg fills e.locales: after
  // 3 productions and 2 decompositions, the first one here is 5.
  const std::uint32_t premiere = static_cast<std::uint32_t>(l.productions.productions.size() +
                                                            l.decomposition.productions.size());
  SectionPrete h = prepare_section(l, l.homomorphisme, premiere);
  h.nom = "l'homomorphisme";
  h.image = true;
  VoisinageCpfg voisins;
  if (h.contextes) voisins = voisinage_cpfg(c, l);
  const Ancres ancres{h.contextes ? &voisins : nullptr, 0, 0, true};
  Recursion r;
  const VueModules m = vue(c);
  const std::uint32_t maximum = h.section->profondeur;
  std::size_t v = 0;
  for (std::size_t k = 0; k < m.taille;) {
    const unsigned char symbole = m.symboles[k];
    const std::int32_t choisie =
        h.a(symbole) ? choisit(h, e, m, k, v, ancres, nullptr, r.choix) : -1;
    if (choisie >= 0 && maximum > 0) {
      const std::uint32_t longueur = h.pretes[static_cast<std::size_t>(choisie)].longueur;
      applique(h, e, static_cast<std::uint32_t>(choisie), r.choix, r.reserve);
      ouvre(r, 0, 0, 1);
      // Set before deroule, because the callback reads it during delivery.
      if (indice) *indice = SANS_INDICE_CPFG;
      deroule(h, e, r, {ancres.voisins, k, k + longueur, false}, sortie);
      // v must pass the parameters of the whole predecessor: two modules with 1 and 3 parameters
      // move k by 2 and v by 4.
      for (std::uint32_t d = 0; d < longueur; ++d) v += m.nombres[k + d];
      k += longueur;
      continue;
    }
    if (choisie >= 0) avertit_profondeur(h, e, r, static_cast<std::uint32_t>(choisie));
    if (indice) *indice = k;
    sortie.f(sortie.d, symbole, m.valeurs + v, m.nombres[k], 0);
    v += m.nombres[k];
    ++k;
  }
}
