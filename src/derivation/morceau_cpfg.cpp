#include "derivation/morceau_cpfg.hpp"

#include "derivation/chaine_cpfg.hpp"
#include "derivation/reecriture_cpfg.hpp"

namespace {

// Un morceau en cours : la préparation du pas, l'état (à ce fil), la place
// de travail.
struct Pas {
  const PasPrepare& p;
  EtatCpfg& e;
  const ChaineCpfg& avant;
  ChaineCpfg& apres;
  Ancres ancres;
  Recursion r;
  Choix choix;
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
  deroule(x.p.decomposition, x.e, x.r, {x.ancres.voisins, gauche, droite, false}, {vers_apres, &x});
}

// Recopie les modules de avant depuis i tant qu'aucune production ne les
// prend (sans passer fin) ; rend le premier qui reste.
std::size_t recopie(Pas& x, std::size_t i, std::size_t fin, std::size_t& v) {
  const ChaineCpfg& a = x.avant;
  std::size_t j = i, w = v;
  while (j < fin && x.p.recopie[a.symboles[j]]) w += a.nombres[j++];
  garde_place(x.e, x.apres, j - i, w - v);
  ajoute_bloc(x.apres.symboles, a.symboles.data() + i, j - i);
  ajoute_bloc(x.apres.nombres, a.nombres.data() + i, j - i);
  ajoute_bloc(x.apres.valeurs, a.valeurs.data() + v, w - v);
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
  if (const std::int32_t r = x.p.rapides.indice[s]; r >= 0) {
    const ProductionRapide& p = x.p.rapides.productions[static_cast<std::size_t>(r)];
    if (p.arite == m.nombres[i]) {
      applique_rapide(x.e, p, m.valeurs + v, x.apres);
      v += p.arite;
      return i + 1;
    }
  }
  Hasard48* tirage = x.p.l->graine ? &x.e.choix : nullptr;
  const std::int32_t c =
      x.p.productions.a(s) ? choisit(x.p.productions, x.e, m, i, v, x.ancres, tirage, x.choix) : -1;
  const bool decompose_tout = !x.p.decomposition.section->productions.empty();
  if (c >= 0) {
    const std::uint32_t longueur = x.p.productions.pretes[static_cast<std::size_t>(c)].longueur;
    applique(x.p.productions, x.e, static_cast<std::uint32_t>(c), x.choix,
             decompose_tout ? x.r.reserve : x.apres);
    if (decompose_tout) decompose(x, i, i + longueur);
    for (std::uint32_t d = 0; d < longueur; ++d) v += m.nombres[i + d];
    return i + longueur;
  }
  if (s == '%') return coupe(x.avant, i, v);
  if (!x.p.decomposition.a(s)) {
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

void prepare_pas(PasPrepare& p, const LSystemeCpfg& l, const ChaineCpfg& avant) {
  p.l = &l;
  p.avant = &avant;
  p.productions = prepare_section(l, l.productions, 0);
  p.decomposition = prepare_section(l, l.decomposition,
                                    static_cast<std::uint32_t>(l.productions.productions.size()));
  p.decomposition.nom =
      "la d\xE9"
      "composition";
  p.rapides = prepare_rapides(p.productions, l.graine.has_value());
  // Un successeur qu'il faudrait décomposer suit le chemin de toujours.
  for (std::int32_t& r : p.rapides.indice) {
    if (r < 0) continue;
    for (const unsigned char c : p.rapides.productions[static_cast<std::size_t>(r)].prete->symboles)
      if (p.decomposition.a(c)) r = -1;
  }
  if (p.productions.contextes || p.decomposition.contextes) p.voisins = voisinage_cpfg(avant, l);
  for (std::size_t s = 0; s < 256; ++s)
    p.recopie[s] = !p.productions.a(static_cast<unsigned char>(s)) && s != '%' &&
                   !p.decomposition.a(static_cast<unsigned char>(s));
}

void reecrit_morceau(const PasPrepare& p, EtatCpfg& e, std::size_t debut, std::size_t fin,
                     std::size_t v, ChaineCpfg& apres) {
  const bool contextes = p.productions.contextes || p.decomposition.contextes;
  reecrit_dans(p, *p.avant, contextes ? &p.voisins : nullptr, e, debut, fin, v, apres);
}

std::size_t reecrit_dans(const PasPrepare& p, const ChaineCpfg& avant, const VoisinageCpfg* voisins,
                         EtatCpfg& e, std::size_t debut, std::size_t fin, std::size_t v,
                         ChaineCpfg& apres) {
  Pas x{p, e, avant, apres, {}, {}, {}};
  x.ancres.voisins = voisins;
  std::size_t i = debut;
  while (i < fin) i = p.recopie[avant.symboles[i]] ? recopie(x, i, fin, v) : reecrit(x, i, v);
  return i;
}
