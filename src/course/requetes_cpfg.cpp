/*
 * Walks the turtle over the chain's image, noting its position and axes at each query reached,
 * then fills them all in.
 */
#include "course/requetes_cpfg.hpp"

#include <vector>

#include "derivation/homomorphisme_cpfg.hpp"
#include "derivation/requete_cpfg.hpp"
#include "tortue/tortue_cpfg.hpp"

void tour_des_requetes_cpfg(const VueCpfg& v, const Budget* budget, const LSystemeCpfg& l,
                            ChaineCpfg& c, EtatCpfg& e) {
  const ReglagesCpfg r = prepare_reglages_cpfg(v);
  TortueCpfg t = tortue_cpfg(r);
  t.budget = budget;
  std::vector<RequeteCpfg> trouvees;
  interprete_cpfg_indexe(
      l, e, c, [&](unsigned char s, const float* p, std::uint32_t n, std::size_t k) {
        // La lettre d'une requête complète le "?" que la tortue attend.
        const bool apres_point = t.n_prefixe == 1 && t.prefixe[0] == '?';
        // The prefix is tested before this call, which can change it.
        dessine_cpfg(r, t, s, p, static_cast<std::uint8_t>(n));
        if (apres_point && k != SANS_INDICE_CPFG && est_requete(c, k))
          trouvees.push_back({k, {t.etat.position, t.etat.h, t.etat.l, t.etat.u}});
      });
  // Filling waits until the walk has finished reading c.
  remplit_requetes(c, trouvees);
}
