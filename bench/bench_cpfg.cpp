// Vitesse de la dérivation des modèles cpfg, sur un fil : la courbe de Koch
// quadratique (F --> F+F-F-FF+F+F-F depuis -F, 7 pas, 3,9 millions de
// modules, sans paramètre), puis un arbre à paramètres dont les productions
// ont des conditions (un peu moins d'un million de modules), puis le même
// arbre passé par un homomorphisme, et un signal qui monte par un contexte
// gauche (ses modules par seconde comptent la chaîne finale, non les vingt
// pas). Rend le meilleur temps de quelques passes.
// Construction : cmake --build build --target bench_cpfg (make bench le fait).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "derivation/cpfg.hpp"
#include "langage/compilateur.hpp"

namespace {

constexpr Dialecte CPFG{true, true};

// "A(x+1,2)B" : les modules écrits, chaque paramètre compilé sur formels.
std::vector<ModuleEcritCpfg> modules(const std::string& texte,
                                     const std::vector<std::string>& formels, Globales& g) {
  std::vector<ModuleEcritCpfg> r;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    ModuleEcritCpfg m{static_cast<unsigned char>(texte[i]), {}, {}};
    if (i + 1 < texte.size() && texte[i + 1] == '(') {
      std::size_t k = i + 2;
      do {
        Programme p;
        k = compile_expression(texte, k, Noms{&formels, nullptr, &g}, p, CPFG);
        m.parametres.push_back(std::move(p));
      } while (texte[k++] == ',');
      i = k - 1;
    }
    r.push_back(std::move(m));
  }
  return r;
}

// symbole(formels...) : condition --> successeur
ProductionCpfg production(char symbole, const std::vector<std::string>& formels,
                          const std::string& condition, const std::string& successeur,
                          Globales& g) {
  ProductionCpfg p;
  p.predecesseur = {
      {static_cast<unsigned char>(symbole), static_cast<std::uint8_t>(formels.size())}};
  p.formels = static_cast<std::uint32_t>(formels.size());
  if (!condition.empty()) {
    p.condition.emplace();
    compile_expression(condition, 0, Noms{&formels, nullptr, &g}, *p.condition, CPFG);
  }
  p.successeur = modules(successeur, formels, g);
  return p;
}

double secondes(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Le meilleur temps de passes dérivations de l, et la taille de la chaîne.
void mesure(const char* nom, const LSystemeCpfg& l, int passes) {
  double meilleur = 1e9;
  std::size_t modules = 0;
  for (int k = 0; k < passes; ++k) {
    EtatCpfg e;
    const auto t0 = std::chrono::steady_clock::now();
    const ChaineCpfg c = derive_cpfg(l, e);
    meilleur = std::min(meilleur, secondes(t0));
    modules = c.symboles.size();
  }
  std::printf("%-34s %9zu modules  %7.3f s  %6.1f Mmodules/s\n", nom, modules, meilleur,
              static_cast<double>(modules) / meilleur / 1e6);
}

LSystemeCpfg koch() {
  LSystemeCpfg l;
  l.longueur = 7;
  l.axiome = modules("-F", {}, l.globales);
  l.productions.productions.push_back(production('F', {}, "", "F+F-F-FF+F+F-F", l.globales));
  return l;
}

// Un arbre : l'apex A pousse tant que sa longueur passe un seuil, chaque
// entre-nœud I s'allonge, les feuilles L vieillissent puis tombent.
LSystemeCpfg arbre() {
  LSystemeCpfg l;
  l.longueur = 11;
  Globales& g = l.globales;
  l.axiome = modules("A(1,0)", {}, g);
  auto& p = l.productions.productions;
  p.push_back(production('A', {"s", "n"}, "s>0.01 && n<40",
                         "I(s)[+(30)A(s*0.7,n+1)L(0)][-(30)A(s*0.6,n+1)]/(137.5)A(s*0.9,n+1)", g));
  p.push_back(production('A', {"s", "n"}, "s<=0.01", "L(0)", g));
  p.push_back(production('I', {"x"}, "x<2", "I(x*1.02)", g));
  p.push_back(production('L', {"a"}, "a<3", "L(a+1)", g));
  p.push_back(production('L', {"a"}, "a>=3", "", g));
  return l;
}

// Un signal qui monte d'un module par pas le long d'un axe de 300 000
// modules à branches (S < A --> S, les "+" ignorés), 20 pas.
LSystemeCpfg signal() {
  LSystemeCpfg l;
  l.longueur = 20;
  l.ignore['+'] = true;
  std::string axiome = "S";
  for (int k = 0; k < 60000; ++k) axiome += "A[+A]";
  l.axiome = modules(axiome, {}, l.globales);
  ProductionCpfg p = production('A', {}, "", "S", l.globales);
  p.gauche = {{'S', 0}};
  l.productions.productions.push_back(std::move(p));
  return l;
}

}  // namespace

int main() {
  mesure("Koch quadratique, 7 pas", koch(), 5);
  LSystemeCpfg a = arbre();
  mesure("arbre a conditions, 11 pas", a, 3);
  // L'homomorphisme de l'arbre : chaque I en deux F, chaque L en une feuille.
  std::vector<std::string> x = {"x"};
  a.homomorphisme.productions.push_back(production('I', x, "", "F(x/2)F(x/2)", a.globales));
  a.homomorphisme.productions.push_back(production('L', {"a"}, "", "[~(a)]", a.globales));
  EtatCpfg e;
  const ChaineCpfg c = derive_cpfg(a, e);
  double meilleur = 1e9;
  std::size_t n = 0;
  for (int k = 0; k < 3; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    n = 0;
    interprete_cpfg(a, e, c, [&](unsigned char, const float*, std::uint32_t) { ++n; });
    meilleur = std::min(meilleur, secondes(t0));
  }
  std::printf("%-34s %9zu modules  %7.3f s  %6.1f Mmodules/s\n", "homomorphisme de l'arbre", n,
              meilleur, static_cast<double>(n) / meilleur / 1e6);
  mesure("signal par contexte, 20 pas", signal(), 3);
}
