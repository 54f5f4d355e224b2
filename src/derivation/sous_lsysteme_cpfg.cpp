/*
 * Runs a derivation step on a chain where ?(id, ...) hands over to another L-system until the
 * matching $. The chain is cut into segments, one per call besides the main one, each call tied to
 * an instance with its own globals and locals. The segments are then rewritten with an explicit
 * stack and joined back in order into a single output. The variables of the current segment sit in
 * e itself, swapped in on entry and out on leaving, so the swaps must stay paired. Instances
 * remain in e.instances from step to step, and finit_appels runs their closing blocks.
 */
#include "derivation/sous_lsysteme_cpfg.hpp"

#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "derivation/chaine_cpfg.hpp"
#include "derivation/morceau_cpfg.hpp"

namespace {

// The parameters make the call: a ? without any is left out.
bool appelle(const std::vector<ModuleEcritCpfg>& ms) {
  for (const ModuleEcritCpfg& m : ms)
    if (m.symbole == '?' && !m.parametres.empty()) return true;
  return false;
}

bool successeurs_appellent(const LSystemeCpfg& l) {
  for (const SectionCpfg* s : {&l.productions, &l.decomposition})
    for (const ProductionCpfg& p : s->productions)
      if (appelle(p.successeur)) return true;
  return false;
}

// Le L-système j : 0 le principal, j son sous_lsystemes[j - 1].
const LSystemeCpfg& lsysteme(const LSystemeCpfg& l, std::uint32_t j) {
  return j ? l.sous_lsystemes[j - 1] : l;
}

std::uint32_t cherche(const LSystemeCpfg& l, float id) {
  // Labels are compared as floats because the id comes from the chain's float values. The main
  // L-system is tried first, so it wins over a sub-system with an equal label and can also be
  // called.
  if (static_cast<float>(l.etiquette) == id) return 0;
  for (std::uint32_t k = 0; k < l.sous_lsystemes.size(); ++k)
    if (static_cast<float>(l.sous_lsystemes[k].etiquette) == id) return k + 1;
  char texte[32];
  std::snprintf(texte, sizeof texte, "%g", static_cast<double>(id));
  echec(Texte() + Saisie{l.fichier} + " : un appel ?(" + texte + ", ...) nomme le L-syst\xE8me " +
        texte + ", qu'aucun Lsystem: du fichier ne porte\nArret du programme\n");
}

// Q (le pas) et Z (la longueur de dérivation), s'ils sont parmi les
// globales de x.
void cachee(const LSystemeCpfg& x, std::vector<double>& g, std::string_view nom, double valeur) {
  // Nothing is written when x declares no scalar of that name.
  for (const Globales::Nom& n : x.globales.noms)
    if (n.nom == nom && n.taille == 0 && n.place < g.size()) g[n.place] = valeur;
}

void echange(EtatCpfg& e, InstanceCpfg* x) {
  if (!x) return;
  // A swap undoes itself: a second call with the same x puts both sides back.
  std::swap(e.globales, x->globales);
  std::swap(e.locales, x->locales);
}

// Une instance nouvelle du L-système x : ses tableaux, son Start:.
InstanceCpfg nouvelle(const LSystemeCpfg& l, const LSystemeCpfg& x, EtatCpfg& e) {
  InstanceCpfg i;
  i.globales.assign(x.globales.places, 0.0);
  // This order gives each production its index in locales, which must agree with the
  // premiere_locale of the prepared sections.
  for (const SectionCpfg* s : {&x.productions, &x.decomposition, &x.homomorphisme})
    for (const ProductionCpfg& p : s->productions) i.locales.emplace_back(p.locales, 0.0);
  // Z is set before the blocks run, so that they can read it; the length is the main L-system's,
  // not that of x.
  cachee(x, i.globales, "Z", l.longueur);
  echange(e, &i);
  lance_bloc_cpfg(x.define, e);
  lance_bloc_cpfg(x.debut, e);
  echange(e, &i);
  return i;
}

// Un tronçon : son L-système, son instance (nulle : le principal, dont
// l'état est e même), ses modules, les appels qu'il fait (le rang de
// l'appel dans ses modules, le tronçon appelé).
struct Troncon {
  std::uint32_t lsysteme = 0, rang = 0;
  InstanceCpfg* instance = nullptr;
  ChaineCpfg chaine;
  std::vector<std::uint32_t> places;
  std::vector<std::pair<std::size_t, std::uint32_t>> appels;
  VoisinageCpfg voisins;
};

// La chaîne coupée en tronçons (le premier : le principal), les instances
// nouvelles créées.
std::vector<Troncon> coupe_en_troncons(const LSystemeCpfg& l, EtatCpfg& e, const ChaineCpfg& c) {
  std::vector<Troncon> t(1);
  std::vector<std::uint32_t> pile{0};
  std::vector<std::uint32_t> vus(1 + l.sous_lsystemes.size(), 0);
  e.instances.resize(vus.size());
  std::size_t v = 0;
  for (std::size_t k = 0; k < c.symboles.size(); v += c.nombres[k++]) {
    const unsigned char s = c.symboles[k];
    // The $ closes the segment before being stored, so it belongs to the caller: A ?(2,1) B $ C
    // gives A ? $ C to the caller and B to the called segment. In the main segment a $ is a plain
    // module.
    if (s == '$' && pile.size() > 1) pile.pop_back();
    Troncon& haut = t[pile.back()];
    haut.places.push_back(static_cast<std::uint32_t>(haut.chaine.valeurs.size()));
    garde_place(e, haut.chaine, 1, c.nombres[k]);
    ajoute_module(haut.chaine, s, c.valeurs.data() + v, c.nombres[k]);
    if (s != '?' || c.nombres[k] == 0) continue;
    Troncon n;
    n.lsysteme = cherche(l, c.valeurs[v]);
    n.rang = vus[n.lsysteme]++;
    // haut refers into t, so its last use must come before the push_back below, which may move the
    // segments.
    haut.appels.emplace_back(haut.chaine.symboles.size() - 1, static_cast<std::uint32_t>(t.size()));
    pile.push_back(static_cast<std::uint32_t>(t.size()));
    t.push_back(std::move(n));
  }
  for (Troncon& x : t) x.places.push_back(static_cast<std::uint32_t>(x.chaine.valeurs.size()));
  for (std::size_t i = 1; i < t.size(); ++i) {
    std::vector<InstanceCpfg>& de = e.instances[t[i].lsysteme];
    // Ranks of an L-system rise in the order of t, so its list lacks at most the next one here. A
    // rank already present takes up the instance of an earlier step, variables included.
    if (t[i].rang == de.size()) de.push_back(nouvelle(l, lsysteme(l, t[i].lsysteme), e));
  }
  // Pointers are taken in a separate pass, once the lists have stopped growing; a later push_back
  // could leave them dangling.
  for (std::size_t i = 1; i < t.size(); ++i) t[i].instance = &e.instances[t[i].lsysteme][t[i].rang];
  return t;
}

// Où en est la réécriture d'un tronçon : le prochain appel, le prochain
// module.
struct Cadre {
  std::uint32_t troncon;
  std::size_t appel = 0, i = 0;
};

}  // namespace

bool a_des_appels(const LSystemeCpfg& l) {
  if (appelle(l.axiome) || successeurs_appellent(l)) return true;
  for (const LSystemeCpfg& x : l.sous_lsystemes)
    if (successeurs_appellent(x)) return true;
  return false;
}

void reecrit_appels(const LSystemeCpfg& l, EtatCpfg& e, const ChaineCpfg& avant,
                    ChaineCpfg& apres) {
  apres.symboles.clear();
  apres.nombres.clear();
  apres.valeurs.clear();
  std::vector<Troncon> t = coupe_en_troncons(l, e, avant);
  // Les productions de chaque L-système, prêtes une fois par pas.
  std::vector<std::optional<PasPrepare>> prets(1 + l.sous_lsystemes.size());
  const ChaineCpfg vide;
  const auto entre = [&](Troncon& x) {
    std::optional<PasPrepare>& p = prets[x.lsysteme];
    const LSystemeCpfg& ls = lsysteme(l, x.lsysteme);
    if (!p) prepare_pas(p.emplace(), ls, vide);
    // The neighbourhood is built from the segment's own chain, where the ? and the $ of a call are
    // side by side, without the called modules.
    if (p->productions.contextes || p->decomposition.contextes)
      x.voisins = voisinage_cpfg(x.chaine, ls);
    echange(e, x.instance);
    // Set after the swap, since e.globales then holds the instance's globals.
    if (x.instance) cachee(ls, e.globales, "Q", e.pas + 1);
  };
  std::vector<Cadre> cadres{{0}};
  entre(t[0]);
  while (!cadres.empty()) {
    Cadre& f = cadres.back();
    Troncon& x = t[f.troncon];
    const PasPrepare& p = *prets[x.lsysteme];
    const VoisinageCpfg* voisins = x.voisins.chaine ? &x.voisins : nullptr;
    const auto jusqua = [&](std::size_t fin) {
      // A predecessor of several modules can carry f.i beyond fin, hence the test before each run.
      if (f.i < fin) f.i = reecrit_dans(p, x.chaine, voisins, e, f.i, fin, x.places[f.i], apres);
    };
    // With no call left, the rest of the segment is rewritten and its variables are put away
    // before the caller's come back into e.
    if (f.appel == x.appels.size()) {
      jusqua(x.chaine.symboles.size());
      echange(e, x.instance);
      cadres.pop_back();
      if (!cadres.empty()) echange(e, t[cadres.back().troncon].instance);  // l'appelant reprend
      continue;
    }
    const auto [rang, appele] = x.appels[f.appel++];
    jusqua(rang);
    // With the call at 4 and a two-module predecessor applied at 3, f.i becomes 5: the called
    // segment is never entered and its modules do not reach the output.
    if (f.i != rang) continue;  // l'appel est pris : son tronçon aussi
    jusqua(rang + 1);
    // e must get its own arrays back before the called segment's are swapped in, or the two sets
    // would end up crossed.
    echange(e, x.instance);
    entre(t[appele]);
    // Adding a frame may move the others, so f must not be used after this.
    cadres.push_back({appele});
  }
}

void finit_appels(const LSystemeCpfg& l, EtatCpfg& e) {
  for (std::uint32_t j = 0; j < e.instances.size(); ++j)
    for (InstanceCpfg& i : e.instances[j]) {
      echange(e, &i);
      // The block works on e, so each instance is swapped in for its turn, even if its call has
      // since left the chain.
      lance_bloc_cpfg(lsysteme(l, j).fin, e);
      echange(e, &i);
    }
}
