#include "derivation/cpfg.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "derivation/morceau_cpfg.hpp"
#include "derivation/partage_cpfg.hpp"
#include "derivation/requete_cpfg.hpp"
#include "derivation/sous_lsysteme_cpfg.hpp"

namespace {

// Un bloc de l'en-tête (define:, Start:...) : ses noms sont globaux.
void bloc(const std::optional<Programme>& p, EtatCpfg& e) { lance_bloc_cpfg(p, e); }

// Q (le pas) et Z (la longueur de dérivation), s'ils sont parmi les
// globales.
void cachee(const LSystemeCpfg& l, EtatCpfg& e, std::string_view nom, double valeur) {
  for (const Globales::Nom& g : l.globales.noms)
    if (g.nom == nom && g.taille == 0 && g.place < e.globales.size()) e.globales[g.place] = valeur;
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
  e.instances.clear();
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

namespace {

// Un pas : StartEach:, la chaîne réécrite (par morceaux sur les fils de t
// si t le permet ; tronçon par tronçon si le L-système appelle), EndEach:.
void pas(const LSystemeCpfg& l, EtatCpfg& e, const ChaineCpfg& avant, ChaineCpfg& apres,
         PartageCpfg* t, bool appels) {
  PasPrepare p;
  if (!appels) prepare_pas(p, l, avant);
  cachee(l, e, "Q", e.pas + 1);
  bloc(l.debut_chaque, e);
  if (appels) {
    reecrit_appels(l, e, avant, apres);
  } else if (!t || t->seul || !reecrit_partage(p, e, apres, *t)) {
    apres.symboles.clear();
    apres.nombres.clear();
    apres.valeurs.clear();
    reecrit_morceau(p, e, 0, avant.symboles.size(), 0, apres);
  }
  bloc(l.fin_chaque, e);
  ++e.pas;
}

}  // namespace

void pas_cpfg(const LSystemeCpfg& l, EtatCpfg& e, const ChaineCpfg& avant, ChaineCpfg& apres) {
  pas(l, e, avant, apres, nullptr, a_des_appels(l));
}

ChaineCpfg derive_cpfg(const LSystemeCpfg& l, EtatCpfg& e,
                       std::optional<std::uint32_t> pas_voulus) {
  ChaineCpfg courante, suivante;
  demarre_cpfg(l, e, courante);
  const std::uint32_t n = pas_voulus.value_or(l.longueur);
  PartageCpfg partage;
  partage.fils = e.fils;
  partage.grain = e.grain;
  const bool appels = a_des_appels(l);
  const bool partagee = e.fils > 1 && !appels && partageable_cpfg(l);
  // Le tour des requêtes, sur le fil de la course, entre deux pas.
  const bool requetes = e.requetes && a_des_requetes(l);
  for (std::uint32_t k = 0; k < n; ++k) {
    if (requetes && !e.requetes_apres) e.requetes(courante, e);
    pas(l, e, courante, suivante, partagee ? &partage : nullptr, appels);
    std::swap(courante, suivante);
    if (requetes && e.requetes_apres) e.requetes(courante, e);
  }
  bloc(l.fin, e);
  if (appels) finit_appels(l, e);
  return courante;
}
