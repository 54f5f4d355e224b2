// Aide des tests de la dérivation cpfg : un L-système cpfg écrit à la main,
// en morceaux de texte (modules, contextes, blocs, conditions), compilés par
// le compilateur d'aujourd'hui ; sa chaîne écrite comme cpfg l'écrit.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/flux.hpp"
#include "definition/modele_cpfg.hpp"
#include "derivation/chaine_cpfg.hpp"
#include "langage/compilateur.hpp"

namespace essai_cpfg {

// Builds a cpfg L-system from short pieces of text and turns a derived string back into text, so a
// test can state both its input and its expected result as strings. lsysteme reserves the named
// globals first, then compiles the axiom and the rules against that same Globales. For each rule,
// production collects the formals of the contexts and predecessor into one list, and the other
// pieces are compiled against it.
constexpr Dialecte CPFG{true, true};

// Une production écrite en morceaux, comme dans le fichier : contextes et
// prédécesseur en modules à paramètres formels, blocs, condition,
// successeur, probabilité ; "" : absent.
struct Ecrite {
  const char* gauche = "";
  const char* predecesseur = "";
  const char* droite = "";
  const char* pre = "";
  const char* condition = "";
  const char* post = "";
  const char* successeur = "";
  const char* probabilite = "";
};

inline Programme expression(const std::string& texte, const std::vector<std::string>& formels,
                            Globales& g) {
  Programme p;
  // The compiler returns where it stopped. Text left over fails the test without ending it, and p
  // is still returned.
  const std::size_t fin = compile_expression(texte, 0, Noms{&formels, nullptr, &g}, p, CPFG);
  EXPECT_EQ(fin, texte.size()) << texte;
  return p;
}

inline Programme enonces(const std::string& texte, const std::vector<std::string>& formels,
                         Globales& g) {
  Programme p;
  compile_enonces(texte, Noms{&formels, nullptr, &g}, p, CPFG);
  return p;
}

// "A(x,y)B[C" : les motifs, leurs formels ajoutés à formels.
inline std::vector<MotifCpfg> motifs(const std::string& texte, std::vector<std::string>& formels) {
  std::vector<MotifCpfg> r;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    MotifCpfg m{static_cast<unsigned char>(texte[i]), 0};
    if (i + 1 < texte.size() && texte[i + 1] == '(') {
      const std::size_t fin = texte.find(')', i);
      // The added comma closes the last name, so the loop treats every name alike: "(x,y)" becomes
      // "x,y," and gives x, then y, for an arity of 2.
      std::string noms = texte.substr(i + 2, fin - i - 2) + ",";
      for (std::size_t d = 0, v; (v = noms.find(',', d)) != std::string::npos; d = v + 1) {
        formels.push_back(noms.substr(d, v - d));
        ++m.arite;
      }
      i = fin;
    }
    r.push_back(m);
  }
  return r;
}

// "A(x+1,2)B" : les modules écrits, chaque paramètre compilé.
inline std::vector<ModuleEcritCpfg> modules(const std::string& texte,
                                            const std::vector<std::string>& formels, Globales& g) {
  std::vector<ModuleEcritCpfg> r;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    ModuleEcritCpfg m{static_cast<unsigned char>(texte[i]), {}, {}};
    if (i + 1 < texte.size() && texte[i + 1] == '(') {
      std::size_t d = i + 2, profondeur = 0, k = d;
      // Only a comma outside nested parentheses separates parameters, and only a ")" at depth 0
      // ends the list: "A((x+y)/2,1)" gives "(x+y)/2" and "1". The closing parenthesis must be
      // present, as nothing else stops the scan.
      for (; profondeur > 0 || texte[k] != ')'; ++k) {
        if (texte[k] == '(') ++profondeur;
        if (texte[k] == ')') --profondeur;
        if (profondeur == 0 && texte[k] == ',') {
          m.parametres.push_back(expression(texte.substr(d, k - d), formels, g));
          d = k + 1;
        }
      }
      m.parametres.push_back(expression(texte.substr(d, k - d), formels, g));
      i = k;
    }
    r.push_back(std::move(m));
  }
  return r;
}

inline ProductionCpfg production(const Ecrite& e, Globales& g, std::uint32_t ligne) {
  ProductionCpfg p;
  std::vector<std::string> formels;
  // The order of these three calls fixes the order of the formals: a left A(a), predecessor B(b)
  // and right C(c) give a, b, c. All must be read before any expression is compiled.
  p.gauche = motifs(e.gauche, formels);
  p.predecesseur = motifs(e.predecesseur, formels);
  p.droite = motifs(e.droite, formels);
  p.formels = static_cast<std::uint32_t>(formels.size());
  if (*e.pre) p.pre = enonces(e.pre, formels, g);
  if (*e.condition) p.condition = expression(e.condition, formels, g);
  if (*e.post) p.post = enonces(e.post, formels, g);
  p.successeur = modules(e.successeur, formels, g);
  if (*e.probabilite) p.probabilite = expression(e.probabilite, formels, g);
  // The blocks are compiled separately, so the larger count is kept, not the sum: 2 locals in one
  // and 3 in the other give 3.
  for (const auto* x : {&p.pre, &p.post})  // les locales que ses blocs créent
    if (*x) p.locales = std::max(p.locales, (*x)->locales);
  p.position = {ligne, 0};
  p.ligne = std::string(e.predecesseur) + " --> " + e.successeur;
  return p;
}

struct Modele {
  const char* axiome;
  std::vector<Ecrite> productions;
  std::uint32_t longueur = 1;
  std::vector<const char*> globales = {};  // créées avant tout, à 0
  const char* ignore = "";
  bool anneau = false;
  std::vector<Ecrite> decomposition = {}, homomorphisme = {};
  std::uint32_t profondeur = 1;  // de la décomposition et de l'homomorphisme
};

inline LSystemeCpfg lsysteme(const Modele& m) {
  LSystemeCpfg l;
  l.fichier = "essai.l";
  l.longueur = m.longueur;
  l.anneau = m.anneau;
  // The cast keeps a byte above 127 from becoming a negative index where char is signed.
  for (const char* c = m.ignore; *c; ++c) l.ignore[static_cast<unsigned char>(*c)] = true;
  for (const char* n : m.globales) l.globales.noms.push_back({n, l.globales.places++, 0});
  l.axiome = modules(m.axiome, {}, l.globales);
  // The numbering runs on through all three groups, so two productions and one decomposition rule
  // get 1, 2 and 3, and no two rules share a position.
  std::uint32_t ligne = 1;
  for (const Ecrite& e : m.productions)
    l.productions.productions.push_back(production(e, l.globales, ligne++));
  for (const Ecrite& e : m.decomposition)
    l.decomposition.productions.push_back(production(e, l.globales, ligne++));
  for (const Ecrite& e : m.homomorphisme)
    l.homomorphisme.productions.push_back(production(e, l.globales, ligne++));
  l.decomposition.profondeur = l.homomorphisme.profondeur = m.profondeur;
  return l;
}

inline std::string ecrit(const ChaineCpfg& c) {
  Flux f;
  ecris_chaine_cpfg(f, c);
  std::string s = f.contenu();
  s.pop_back();  // le saut de ligne final
  return s;
}

}  // namespace essai_cpfg
