/*
 * Builds the ring trace from the disc that rond_cpfg returns, and the label trace from the
 * formatted text. Both take position and colour from the current turtle state.
 */
#include "tortue/anneau_cpfg.hpp"

#include <algorithm>
#include <cmath>

#include "definition/etiquettes_cpfg.hpp"
#include "tortue/gestes_cpfg.hpp"

TraceCpfg anneau_cpfg(const ReglagesCpfg& r, const EtatTortueCpfg& e, Dir normale, const float* p,
                      std::uint8_t n) {
  TraceCpfg t = rond_cpfg(r, e, TraceCpfg::anneau, normale, p, n);
  // Le trait : la largeur courante, en unités du modèle comme un segment.
  const double demi = rayon_ligne_cpfg(r, e.largeur);
  // A negative diameter parameter gives a negative radius, hence the absolute value.
  const double cercle = std::fabs(t.rayon_debut);
  t.rayon_debut = cercle + demi;
  t.rayon_fin = t.rayon_debut;
  // Circle radius 3 and half-width 1 give edges 4 and 2; radius 0.5 gives 1.5 and a hole of 0, a
  // full disc.
  t.rayon_trou = std::max(cercle - demi, 0.0);
  return t;
}

void etiquette_cpfg(const ReglagesCpfg& r, TortueCpfg& t, const float* p, std::uint8_t n,
                    PasCpfg& pas) {
  ++t.etiquettes;
  t.etiquette = texte_etiquette_cpfg(r.vue->formats_etiquettes, p, n);
  if (t.etiquette.empty()) return;
  TraceCpfg x;
  x.genre = TraceCpfg::etiquette;
  x.debut = x.fin = t.etat.position;
  x.normale = r.vers_spectateur;
  x.couleur = static_cast<std::uint8_t>(t.etat.couleur);
  sort_cpfg(pas, x);
}
