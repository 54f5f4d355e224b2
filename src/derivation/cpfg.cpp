#include "derivation/cpfg.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "derivation/chaine_cpfg.hpp"
#include "derivation/reecriture_cpfg.hpp"

namespace {

// Un bloc de l'en-tête (define:, Start:...) : ses noms sont globaux.
void bloc(const std::optional<Programme>& p, EtatCpfg& e) {
  if (!p) return;
  double formels[PARAMETRES_CPFG_MAX] = {};
  Etat m;
  m.parametres = formels;
  m.globales = e.globales.data();
  m.sortie = e.sortie;
  m.hasard48 = &e.expressions;
  m.hote = &e.hote;
  execute(*p, m);
}

// Q (le pas) et Z (la longueur de dérivation), s'ils sont parmi les
// globales.
void cachee(const LSystemeCpfg& l, EtatCpfg& e, std::string_view nom, double valeur) {
  for (const Globales::Nom& g : l.globales.noms)
    if (g.nom == nom && g.taille == 0 && g.place < e.globales.size()) e.globales[g.place] = valeur;
}

// Un pas en cours : les sections prêtes, les voisins de avant si une
// production en cherche, la place de travail.
struct Pas {
  const LSystemeCpfg& l;
  EtatCpfg& e;
  const ChaineCpfg& avant;
  ChaineCpfg& apres;
  SectionPrete productions, decomposition;
  VoisinageCpfg voisins;
  Ancres ancres;
  Recursion r;
  Choix choix;
  std::array<bool, 256> recopie{};  // ni production, ni coupe, ni décomposition
};

void vers_apres(void* d, unsigned char s, const float* p, std::uint32_t n, std::uint32_t) {
  Pas& x = *static_cast<Pas*>(d);
  garde_place(x.e, x.apres, 1, n);
  ajoute_module(x.apres, s, p, n);
}

// Décompose le niveau ouvert dans la réserve, le module d'origine étant
// avant[gauche, droite).
void decompose(Pas& x, std::size_t gauche, std::size_t droite) {
  ouvre(x.r, 0, 0, 0);
  deroule(x.decomposition, x.e, x.r, {x.ancres.voisins, gauche, droite, false}, {vers_apres, &x});
}

// Recopie les modules de avant depuis i tant qu'aucune production ne les
// prend ; rend le premier qui reste.
std::size_t recopie(Pas& x, std::size_t i, std::size_t& v) {
  const ChaineCpfg& a = x.avant;
  std::size_t j = i, w = v;
  while (j < a.symboles.size() && x.recopie[a.symboles[j]]) w += a.nombres[j++];
  garde_place(x.e, x.apres, j - i, w - v);
  x.apres.symboles.insert(x.apres.symboles.end(), a.symboles.data() + i, a.symboles.data() + j);
  x.apres.nombres.insert(x.apres.nombres.end(), a.nombres.data() + i, a.nombres.data() + j);
  x.apres.valeurs.insert(x.apres.valeurs.end(), a.valeurs.data() + v, a.valeurs.data() + w);
  v = w;
  return j;
}

// La coupe du "%" en i : jusqu'au "]" de sa branche (qui reste) ou au bout.
std::size_t coupe(const ChaineCpfg& a, std::size_t i, std::size_t& v) {
  std::size_t profondeur = 0;
  for (; i < a.symboles.size(); v += a.nombres[i++]) {
    if (a.symboles[i] == '[') ++profondeur;
    if (a.symboles[i] == ']' && profondeur-- == 0) break;
  }
  return i;
}

// Le module i de avant (ses paramètres en v) : réécrit, coupé ou recopié,
// puis décomposé ; rend le module qui suit ce qu'il a pris.
std::size_t reecrit(Pas& x, std::size_t i, std::size_t& v) {
  const VueModules m = vue(x.avant);
  const unsigned char s = m.symboles[i];
  Hasard48* tirage = x.l.graine ? &x.e.choix : nullptr;
  const std::int32_t c =
      x.productions.a(s) ? choisit(x.productions, x.e, m, i, v, x.ancres, tirage, x.choix) : -1;
  const bool decompose_tout = !x.decomposition.section->productions.empty();
  if (c >= 0) {
    const std::uint32_t longueur = x.productions.pretes[static_cast<std::size_t>(c)].longueur;
    applique(x.productions, x.e, static_cast<std::uint32_t>(c), x.choix,
             decompose_tout ? x.r.reserve : x.apres);
    if (decompose_tout) decompose(x, i, i + longueur);
    for (std::uint32_t d = 0; d < longueur; ++d) v += m.nombres[i + d];
    return i + longueur;
  }
  if (s == '%') return coupe(x.avant, i, v);
  if (!x.decomposition.a(s)) {
    garde_place(x.e, x.apres, 1, m.nombres[i]);
    ajoute_module(x.apres, s, m.valeurs + v, m.nombres[i]);
  } else {
    ajoute_module(x.r.reserve, s, m.valeurs + v, m.nombres[i]);
    decompose(x, i, i + 1);
  }
  v += m.nombres[i];
  return i + 1;
}

}  // namespace

void demarre_cpfg(const LSystemeCpfg& l, EtatCpfg& e, ChaineCpfg& axiome) {
  e.globales.assign(l.globales.places, 0.0);
  e.locales.clear();
  for (const SectionCpfg* s : {&l.productions, &l.decomposition, &l.homomorphisme})
    for (const ProductionCpfg& p : s->productions) e.locales.emplace_back(p.locales, 0.0);
  e.choix = Hasard48{};
  if (l.graine) {
    // La conversion (long) de C sur x86 : hors des long, INT64_MIN.
    const double g = *l.graine;
    const std::int64_t s = g >= -9223372036854775808.0 && g < 9223372036854775808.0
                               ? static_cast<std::int64_t>(g)
                               : INT64_MIN;
    e.choix = hasard48(static_cast<std::uint16_t>(s), 0, 155);
  }
  e.expressions = Hasard48{};
  e.pas = 0;
  cachee(l, e, "Z", l.longueur);
  bloc(l.define, e);
  bloc(l.debut, e);
  axiome = {};
  double formels[PARAMETRES_CPFG_MAX] = {};
  for (const ModuleEcritCpfg& m : l.axiome) {
    axiome.symboles.push_back(m.symbole);
    axiome.nombres.push_back(static_cast<std::uint8_t>(m.parametres.size()));
    for (const Programme& p : m.parametres) {
      Etat x;
      x.parametres = formels;
      x.globales = e.globales.data();
      x.sortie = e.sortie;
      x.hasard48 = &e.expressions;
      x.hote = &e.hote;
      axiome.valeurs.push_back(static_cast<float>(execute(p, x)));
    }
  }
}

void pas_cpfg(const LSystemeCpfg& l, EtatCpfg& e, const ChaineCpfg& avant, ChaineCpfg& apres) {
  apres.symboles.clear();
  apres.nombres.clear();
  apres.valeurs.clear();
  Pas x{l,
        e,
        avant,
        apres,
        prepare_section(l, l.productions, 0),
        prepare_section(l, l.decomposition,
                        static_cast<std::uint32_t>(l.productions.productions.size())),
        {},
        {},
        {},
        {},
        {}};
  x.decomposition.nom =
      "la d\xE9"
      "composition";
  if (x.productions.contextes || x.decomposition.contextes) {
    x.voisins = voisinage_cpfg(avant, l);
    x.ancres.voisins = &x.voisins;
  }
  for (std::size_t s = 0; s < 256; ++s)
    x.recopie[s] = !x.productions.a(static_cast<unsigned char>(s)) && s != '%' &&
                   !x.decomposition.a(static_cast<unsigned char>(s));
  cachee(l, e, "Q", e.pas + 1);
  bloc(l.debut_chaque, e);
  std::size_t v = 0;
  for (std::size_t i = 0; i < avant.symboles.size();)
    i = x.recopie[avant.symboles[i]] ? recopie(x, i, v) : reecrit(x, i, v);
  bloc(l.fin_chaque, e);
  ++e.pas;
}

ChaineCpfg derive_cpfg(const LSystemeCpfg& l, EtatCpfg& e,
                       std::optional<std::uint32_t> pas_voulus) {
  ChaineCpfg courante, suivante;
  demarre_cpfg(l, e, courante);
  const std::uint32_t n = pas_voulus.value_or(l.longueur);
  for (std::uint32_t k = 0; k < n; ++k) {
    pas_cpfg(l, e, courante, suivante);
    std::swap(courante, suivante);
  }
  bloc(l.fin, e);
  return courante;
}
