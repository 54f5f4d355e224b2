#include "definition/etiquettes_cpfg.hpp"

#include <algorithm>
#include <vector>

#include "langage/format.hpp"

namespace {

void cherche(const std::vector<ModuleEcritCpfg>& ms, std::vector<std::string>& formats) {
  for (std::size_t k = 0; k + 1 < ms.size(); ++k) {
    if (ms[k].symbole != '@' || ms[k + 1].symbole != 'L') continue;
    const std::vector<Programme>& p = ms[k + 1].parametres;
    if (p.empty() || p[0].chaines.empty()) continue;
    const std::string& f = p[0].chaines[0];
    if (std::find(formats.begin(), formats.end(), f) == formats.end()) formats.push_back(f);
  }
}

}  // namespace

std::vector<std::string> formats_etiquettes_cpfg(const LSystemeCpfg& l) {
  std::vector<std::string> formats;
  cherche(l.axiome, formats);
  for (const SectionCpfg* s : {&l.productions, &l.decomposition, &l.homomorphisme})
    for (const ProductionCpfg& p : s->productions) cherche(p.successeur, formats);
  return formats;
}

std::string texte_etiquette_cpfg(const std::vector<std::string>& formats, const float* p,
                                 std::uint8_t n) {
  if (formats.empty() || n == 0) return {};
  const unsigned valeurs = n - 1u;
  const std::string* f = &formats[0];
  for (const std::string& g : formats)
    if (conversions_printf(g) == valeurs) {
      f = &g;
      break;
    }
  // Les valeurs qui manquent valent 0.
  std::vector<double> v(std::max(conversions_printf(*f), valeurs), 0.0);
  for (unsigned k = 0; k < valeurs; ++k) v[k] = p[1 + k];
  return formate_printf(*f, v.data());
}
