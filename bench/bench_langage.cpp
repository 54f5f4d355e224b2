// Vitesse de la machine du langage sur un programme d'énoncés : l'arbre de
// Honda dérivé à 18 niveaux, et pour chaque module une fonction compilée
// de dix énoncés (variables locales, un if, un while de trois tours, de
// l'arithmétique, une globale) sur son premier paramètre. Rend les modules
// par seconde de la dérivation seule, puis avec la fonction.
// Construction : cmake --build build --target bench_langage (make bench le fait).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/flux.hpp"
#include "definition/lecture_lsysteme.hpp"
#include "derivation/parametrique.hpp"
#include "langage/compilateur.hpp"
#include "langage/machine.hpp"

namespace {

const char* const MODELE[] = {
    "#define r1 0.9\n",
    "#define r2 0.6\n",
    "lsystem: 1\n",
    "derivation length: 18\n",
    "axiom: A(1,10)\n",
    "A(l,w) : * --> !(w)F(l)[&(45)B(l*r2,w*0.707)]/(137.5)A(l*r1,w*0.707)\n",
    "B(l,w) : * --> !(w)F(l)[-(45)$C(l*r2,w*0.707)]C(l*r1,w*0.707)\n",
    "C(l,w) : * --> !(w)F(l)[+(45)$B(l*r2,w*0.707)]B(l*r1,w*0.707)\n",
    "endlsystem\n",
};

const char* const FONCTION =
    "s = p * 2;\n"
    "n = 0;\n"
    "if (s > 1) { s = s / 2; } else { s = s + 1; }\n"
    "while (n < 3) { s = s * 0.5 + n; n = n + 1; }\n"
    "t = s - p;\n"
    "u = t * t + 1;\n"
    "v = sqrt(u);\n"
    "g = g + v;\n";

double secondes(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main() {
  LSysteme l;
  Flux echo;
  lis_lsysteme(std::vector<std::string>(std::begin(MODELE), std::end(MODELE)), l, echo);
  const Regles g = prepare_regles(l);

  const std::vector<std::string> formels = {"p"};
  Globales globales;
  globales.noms = {{"g", 0, 0}};
  globales.places = 1;
  Noms noms{&formels, nullptr, &globales};
  Programme fonction;
  compile_enonces(FONCTION, noms, fonction);

  std::uint64_t modules = 0;
  auto t0 = std::chrono::steady_clock::now();
  moulinette_parametrique(g, 1, [&](const ModuleLivre&) { ++modules; });
  const double seule = secondes(t0);

  double global = 0, locales[LOCALES_MAX];
  const double zero = 0;
  t0 = std::chrono::steady_clock::now();
  moulinette_parametrique(g, 1, [&](const ModuleLivre& m) {
    Etat e{m.nombre > 0 ? m.parametres : &zero, m.lieu, 0};
    e.globales = &global;
    e.locales = locales;
    execute(fonction, e);
  });
  const double avec = secondes(t0);
  std::printf(
      "langage : %llu modules ; d\xE9rivation seule %.0f modules/s, avec la fonction de "
      "dix \xE9nonc\xE9s %.0f modules/s (g = %.6g)\n",
      static_cast<unsigned long long>(modules), modules / seule, modules / avec, global);
  return 0;
}
