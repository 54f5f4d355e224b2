/*
 * Collects the label formats written in an L-system, then builds the text of one label from its
 * numeric parameters. formats_etiquettes_cpfg goes through the axiom and the three sections with
 * cherche; texte_etiquette_cpfg later receives that list, picks a format by its count of
 * conversions and expands it piece by piece.
 */
#include "definition/etiquettes_cpfg.hpp"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "base/nombre.hpp"

namespace {

// A label is two neighbouring modules, @ then L. An L without parameters, or whose first one holds
// no string, is passed over. Writing k + 1 < size also keeps an empty list from wrapping.
void cherche(const std::vector<ModuleEcritCpfg>& ms, std::vector<std::string>& formats) {
  for (std::size_t k = 0; k + 1 < ms.size(); ++k) {
    if (ms[k].symbole != '@' || ms[k + 1].symbole != 'L') continue;
    const std::vector<Programme>& p = ms[k + 1].parametres;
    if (p.empty() || p[0].chaines.empty()) continue;
    const std::string& f = p[0].chaines[0];
    if (std::find(formats.begin(), formats.end(), f) == formats.end()) formats.push_back(f);
  }
}

// Les conversions d'un format (%% à part).
unsigned conversions(const std::string& f) {
  unsigned n = 0;
  for (std::size_t i = 0; i < f.size(); ++i)
    if (f[i] == '%') {
      if (i + 1 < f.size() && f[i + 1] == '%')
        ++i;
      else
        ++n;
    }
  return n;
}

// Une conversion de nombre (drapeaux, largeur et précision lus) appliquée à v.
std::string convertit(const std::string& conversion, char c, double v) {
  char t[512];
  if (c == 'd' || c == 'i') {
    // La partie entière, bornée : hors des long, pas de conversion sans faute.
    const long e = !(v == v)      ? 0
                   : v >= 9.2e18  ? LONG_MAX
                   : v <= -9.2e18 ? LONG_MIN
                                  : static_cast<long>(v);
    // The caller has dropped any l of the format, so ld is put back to match the long: "%03d" with
    // 7.9 becomes "%03ld" with 7 and gives 007.
    std::snprintf(t, sizeof t, (conversion + "ld").c_str(), e);
  } else {
    std::snprintf(t, sizeof t, (conversion + c).c_str(), v);
  }
  return t;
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
  // p[0] stands for the format itself. The test for n == 0 above keeps this subtraction from
  // wrapping. With formats "%d" and "%g/%g", n = 3 asks for two values and 3, 4 give "3/4".
  const unsigned valeurs = n - 1u;
  const std::string* f = &formats[0];
  for (const std::string& g : formats)
    if (conversions(g) == valeurs) {
      f = &g;
      break;
    }
  std::string r;
  unsigned prise = 0;
  for (std::size_t i = 0; i < f->size(); ++i) {
    const char c = (*f)[i];
    if (c != '%') {
      r += c;
      continue;
    }
    if (i + 1 < f->size() && (*f)[i + 1] == '%') {
      r += '%';
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    while (j < f->size() && std::strchr("-+ #0123456789.", (*f)[j])) ++j;
    std::string conversion = borne_conversion(f->substr(i, j - i));
    while (j < f->size() && (*f)[j] == 'l') ++j;
    if (j >= f->size() || !std::strchr("eEfFgGaAdi", (*f)[j])) {
      r += f->substr(i, j - i);
      // Steps back by one so that the character which stopped the scan is copied as ordinary text
      // on the next turn. No value is consumed.
      i = j - 1;
      continue;
    }
    const double v = prise < valeurs ? p[1 + prise] : 0.0;
    ++prise;
    r += convertit(conversion, (*f)[j], v);
    i = j;
  }
  return r;
}
