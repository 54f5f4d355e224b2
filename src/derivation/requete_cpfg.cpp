/*
 * Detects queries written in an L-system and fills those met by a walk of the turtle. The walk's
 * findings come as a list, which is copied into the chain in a single forward pass.
 */
#include "derivation/requete_cpfg.hpp"

namespace {

bool lettre(unsigned char s) { return s == 'P' || s == 'H' || s == 'L' || s == 'U'; }

bool ecrit_requete(const std::vector<ModuleEcritCpfg>& ms) {
  // Written as k + 1 < size because size - 1 would wrap round on an empty list.
  for (std::size_t k = 0; k + 1 < ms.size(); ++k)
    if (ms[k].symbole == '?' && ms[k].parametres.empty() && lettre(ms[k + 1].symbole)) return true;
  return false;
}

}  // namespace

bool a_des_requetes(const LSystemeCpfg& l) {
  if (ecrit_requete(l.axiome)) return true;
  for (const SectionCpfg* s : {&l.productions, &l.decomposition})
    for (const ProductionCpfg& p : s->productions)
      if (ecrit_requete(p.successeur)) return true;
  return false;
}

bool est_requete(const ChaineCpfg& c, std::size_t k) {
  return k > 0 && k < c.symboles.size() && lettre(c.symboles[k]) && c.symboles[k - 1] == '?' &&
         c.nombres[k - 1] == 0;
}

void remplit_requetes(ChaineCpfg& c, const std::vector<RequeteCpfg>& trouvees) {
  std::size_t k = 0, v = 0;  // le module k, ses paramètres depuis v
  for (const RequeteCpfg& q : trouvees) {
    // k and v just move forward, so the list must be sorted by module: an entry lying before k
    // would be written at the wrong place.
    for (; k < q.module; ++k) v += c.nombres[k];
    const RepereCpfg& r = q.repere;
    const unsigned char s = c.symboles[k];
    const double x[3][3] = {
        {r.position.x, r.position.y, r.position.z},
        {r.h.x, r.h.y, r.h.z},
        {s == 'L' ? r.l.x : r.u.x, s == 'L' ? r.l.y : r.u.y, s == 'L' ? r.l.z : r.u.z}};
    const double* valeurs = x[s == 'P' ? 0 : s == 'H' ? 1 : 2];
    // With two parameters, x and y are written; a fourth parameter would keep its value.
    for (std::uint8_t a = 0; a < c.nombres[k] && a < 3; ++a)
      c.valeurs[v + a] = static_cast<float>(valeurs[a]);
  }
}
