#include "derivation/chaine_cpfg.hpp"

#include <cstdio>

#include "base/flux.hpp"

namespace {

// Le nombre de caractères sur la ligne après lequel cpfg passe à la
// suivante, avant le module d'après.
constexpr std::size_t LARGEUR = 70;

}  // namespace

void ecris_chaine_cpfg(Flux& out, const ChaineCpfg& c) {
  std::size_t colonne = 0, v = 0;
  char nombre[64];
  for (std::size_t i = 0; i < c.symboles.size(); ++i) {
    if (colonne >= LARGEUR) {
      out.car('\n');
      colonne = 0;
    }
    out.car(static_cast<char>(c.symboles[i]));
    ++colonne;
    const std::uint32_t n = c.nombres[i];
    for (std::uint32_t k = 0; k < n; ++k) {
      out.car(k == 0 ? '(' : ',');
      const int t = std::snprintf(nombre, sizeof nombre, "%g", static_cast<double>(c.valeurs[v++]));
      out.texte({nombre, static_cast<std::size_t>(t)});
      // cpfg ne compte pas la virgule entre deux paramètres.
      colonne += (k == 0 ? 1 : 0) + static_cast<std::size_t>(t);
    }
    if (n) {
      out.car(')');
      ++colonne;
    }
  }
  out.car('\n');
}
