#include "derivation/independance.hpp"

#include "definition/symboles.hpp"
#include "derivation/coupe_commune.hpp"

#include <vector>

namespace {

// Toutes les productions d'une lettre (la règle et ses variantes), avec
// leur part du poids.
template <class F>
void pour_chaque_production(const Productions& g, unsigned char c, F&& f) {
  if (g.nombre[c] == 0) {
    f(g.production[c], 1.0);
    return;
  }
  const Alternative* a = &g.alternatives[g.premiere[c]];
  const double total = static_cast<double>(a[g.nombre[c] - 1].cumul);
  std::uint64_t avant = 0;
  for (std::uint32_t k = 0; k < g.nombre[c]; ++k) {
    f(a[k].production, static_cast<double>(a[k].cumul - avant) / total);
    avant = a[k].cumul;
  }
}

// Profondeurs tabulées au plus : au-delà, la dernière ligne sert de borne.
constexpr std::uint32_t PROFONDEUR_TABLE = 4096;

}  // namespace

Independance::Independance(const Productions& g, std::uint32_t niveau) {
  // Équilibre : r = 0, tout symbole sauf les crochets. Puis chaque ligne
  // ne peut que perdre des symboles (la suite décroît) : elle se stabilise
  // en moins de 27 pas, après quoi la dernière vaut pour toute profondeur.
  std::vector<bool> e(256, true);
  for (int c = 0; c < 256; ++c)
    e[c] = symbole(static_cast<unsigned char>(c)).crochet == Crochet::aucun;
  equilibres_.push_back(e);
  tire_jusqu_a_stabilite(equilibres_, niveau, UINT32_MAX, [&](const std::vector<bool>& avant) {
    std::vector<bool> l(256, false);
    for (int c = 0; c < 256; ++c) {
      if (!e[c] || !g.production[c]) continue;
      bool ok = true;
      pour_chaque_production(g, static_cast<unsigned char>(c), [&](const char* p, double) {
        int ouverts = 0;
        for (; *p && ok; ++p) {
          const Crochet k = symbole(*p).crochet;
          if (k == Crochet::ouvre) {
            ++ouverts;
          } else if (k == Crochet::ferme) {
            ok = --ouverts >= 0;
          } else {
            ok = avant[static_cast<unsigned char>(*p)];
          }
        }
        ok = ok && ouverts == 0;
      });
      l[c] = ok;
    }
    return l;
  });
  // Symboles : r = 0, un chacun ; puis la moyenne sur les productions.
  symboles_.push_back(std::vector<double>(26, 1.0));
  tire_jusqu_a_stabilite(symboles_, niveau, PROFONDEUR_TABLE,
                         [&](const std::vector<double>& avant) {
                           std::vector<double> l(26, 1.0);
                           for (int i = 0; i < 26; ++i) {
                             const unsigned char c = static_cast<unsigned char>('A' + i);
                             if (!g.production[c]) continue;
                             double n = 0;
                             pour_chaque_production(g, c, [&](const char* p, double part) {
                               double s = 0;
                               for (; *p; ++p) s += *p >= 'A' && *p <= 'Z' ? avant[*p - 'A'] : 1;
                               n += part * s;
                             });
                             l[i] = n;
                           }
                           return l;
                         });
  // Le plus grand de chaque ligne, 1 au moins.
  for (const std::vector<double>& l : symboles_) {
    double m = 1;
    for (double v : l) m = v > m ? v : m;
    maxima_.push_back(m);
  }
}
