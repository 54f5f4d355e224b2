/*
 * Indexes the productions of a section by first symbol, chooses one for a module and writes its
 * successor. choisit leaves the formals in the Choix and applique reads them from there, so no
 * other choice may use the same Choix between the two calls. Programs run on the globals and
 * locals held in EtatCpfg, so even a production that ends up refused can leave its mark there.
 * Room in the output is checked before a successor is appended.
 */
#include "derivation/section_cpfg.hpp"

#include <algorithm>
#include <string>

#include "derivation/chaine_cpfg.hpp"

namespace {

// Le prédécesseur de p épelle-t-il les modules de m depuis k ? Si oui,
// leurs paramètres vont dans formels.
bool epelle(const ProductionCpfg& p, const VueModules& m, std::size_t k, std::size_t v,
            double* formels) {
  // A predecessor that would run past the end of the view fails here, before a module is read.
  if (k + p.predecesseur.size() > m.taille) return false;
  std::size_t n = 0;
  for (std::size_t d = 0; d < p.predecesseur.size(); ++d) {
    const MotifCpfg& motif = p.predecesseur[d];
    if (m.symboles[k + d] != motif.symbole || m.nombres[k + d] != motif.arite) return false;
    n += motif.arite;
  }
  const float* valeurs = m.valeurs + v;
  for (std::size_t a = 0; a < n; ++a) formels[a] = valeurs[a];
  return true;
}

// Les contextes de p vont-ils autour du module k (le prédécesseur en
// prenant longueur) ?
bool contextes_vont(const ProductionCpfg& p, const ProductionPrete& q, const Ancres& a,
                    std::size_t k, double* formels) {
  // Without neighbours, a production that asks for a context cannot match.
  if (!a.voisins) return false;
  const std::size_t g = a.relatif ? k : a.gauche;
  const std::size_t d = a.relatif ? k + q.longueur : a.droite;
  if (!p.gauche.empty() && !gauche_cpfg(*a.voisins, g, p.gauche, formels)) return false;
  return p.droite.empty() || droite_cpfg(*a.voisins, d, p.droite, formels + q.place_droite);
}

// Une candidate du choix tiré : ses formels gardés, son poids.
void retient(const ProductionCpfg& p, EtatCpfg& e, std::uint32_t indice, std::uint32_t locale,
             std::uint32_t formels, Choix& c) {
  // The weight is computed on the formals as pre and the condition left them. They are then
  // copied, since the next production tried overwrites c.formels.
  const double poids = p.probabilite ? lance(*p.probabilite, e, c.formels.data(), locale) : 1.0;
  c.candidates.insert(c.candidates.end(), c.formels.begin(), c.formels.begin() + formels);
  c.poids.emplace_back(indice, poids);
}

// L'une des candidates, en proportion des poids ; ses formels remis en place.
std::int32_t tire(Hasard48& h, std::uint32_t formels, Choix& c) {
  // No candidate means no draw, so the generator keeps its state.
  if (c.poids.empty()) return -1;
  double total = 0;
  for (const auto& [i, p] : c.poids) total += p;
  const double r = tire48(h) * total;
  std::size_t k = 0;
  // Weights 1 and 3 total 4: a draw of 0.2 makes r 0.8 and picks the first, a draw of 0.5 makes r
  // 2 and picks the second. Stopping at the last candidate keeps k in range even if rounding
  // leaves the running sum at or below r.
  for (double cumul = 0; k + 1 < c.poids.size(); ++k) {
    cumul += c.poids[k].second;
    if (r < cumul) break;
  }
  std::copy_n(c.candidates.begin() + static_cast<std::ptrdiff_t>(k * formels), formels,
              c.formels.begin());
  return static_cast<std::int32_t>(c.poids[k].first);
}

}  // namespace

// NOLINTNEXTLINE(readability-non-const-parameter) : une production peut affecter ses formels
double lance(const Programme& p, EtatCpfg& e, double* formels, std::uint32_t locale) {
  Etat m;
  m.parametres = formels;
  m.globales = e.globales.data();
  // The locals are used in place, so what a program stores there is still present at its next run.
  std::vector<double>& l = e.locales[locale];
  m.locales = l.empty() ? nullptr : l.data();
  m.sortie = e.sortie;
  m.hasard48 = &e.expressions;
  m.hote = &e.hote;
  return execute(p, m);
}

void lance_bloc_cpfg(const std::optional<Programme>& p, EtatCpfg& e) {
  if (!p) return;
  // A header block has no module to read: it gets zeroed formals and is given no locals.
  double formels[PARAMETRES_CPFG_MAX] = {};
  Etat m;
  m.parametres = formels;
  m.globales = e.globales.data();
  m.sortie = e.sortie;
  m.hasard48 = &e.expressions;
  m.hote = &e.hote;
  execute(*p, m);
}

SectionPrete prepare_section(const LSystemeCpfg& l, const SectionCpfg& s,
                             std::uint32_t premiere_locale) {
  SectionPrete r;
  r.section = &s;
  r.lsysteme = &l;
  r.premiere_locale = premiere_locale;
  std::array<std::uint32_t, 256> compte{};
  for (const ProductionCpfg& p : s.productions) {
    ProductionPrete q;
    // Formals are laid out as left context, predecessor, right context. For a left A(x), a
    // predecessor B(y,z) and a right C(w), they start at 0, 1 and 3, and four places are needed.
    q.place_predecesseur = arites(p.gauche);
    q.place_droite = q.place_predecesseur + arites(p.predecesseur);
    q.longueur = static_cast<std::uint32_t>(p.predecesseur.size());
    const auto pret = [](const std::optional<Programme>& x, ProgrammePret& v) {
      if (x) v.vite = forme_cpfg(*x, v.forme);
    };
    pret(p.pre, q.pre);
    pret(p.condition, q.condition);
    pret(p.post, q.post);
    for (const ModuleEcritCpfg& m : p.successeur) {
      for (const Programme& x : m.parametres) {
        ProgrammePret v;
        v.vite = forme_cpfg(x, v.forme);
        q.parametres.push_back(v);
      }
      q.symboles.push_back(m.symbole);
      q.nombres.push_back(static_cast<std::uint8_t>(m.parametres.size()));
      q.valeurs += static_cast<std::uint32_t>(m.parametres.size());
    }
    r.formels = std::max({r.formels, p.formels, q.place_droite + arites(p.droite)});
    r.contextes |= !p.gauche.empty() || !p.droite.empty();
    r.pretes.push_back(std::move(q));
    if (!p.predecesseur.empty()) ++compte[p.predecesseur[0].symbole];
  }
  // Running sums turn the counts into ranges: two productions for A, one for B and none elsewhere
  // give debut 0 at A, 2 at B and 3 just after B.
  for (std::size_t c = 0; c < 256; ++c) r.debut[c + 1] = r.debut[c] + compte[c];
  r.ordre.resize(r.debut[256]);
  std::array<std::uint32_t, 256> place{};
  for (std::uint32_t i = 0; i < s.productions.size(); ++i) {
    const ProductionCpfg& p = s.productions[i];
    // Skipped here as in the count above: the two tests must agree, or the ranges would not match
    // what is placed in them.
    if (p.predecesseur.empty()) continue;
    const unsigned char c = p.predecesseur[0].symbole;
    r.ordre[r.debut[c] + place[c]++] = i;
  }
  return r;
}

std::int32_t choisit(const SectionPrete& s, EtatCpfg& e, const VueModules& m, std::size_t k,
                     std::size_t v, const Ancres& a, Hasard48* tirage, Choix& c) {
  // Sized for the section's largest production before the pointer is taken, so that each attempt
  // writes within the buffer.
  if (c.formels.size() < s.formels) c.formels.resize(s.formels);
  c.candidates.clear();
  c.poids.clear();
  const unsigned char symbole = m.symboles[k];
  for (std::uint32_t o = s.debut[symbole]; o < s.debut[symbole + 1u]; ++o) {
    const std::uint32_t i = s.ordre[o];
    const ProductionCpfg& p = s.section->productions[i];
    const ProductionPrete& q = s.pretes[i];
    double* formels = c.formels.data();
    if (!epelle(p, m, k, v, formels + q.place_predecesseur)) continue;
    if ((!p.gauche.empty() || !p.droite.empty()) && !contextes_vont(p, q, a, k, formels)) continue;
    const std::uint32_t locale = s.premiere_locale + i;
    // pre runs even when the condition then fails, and what it changed in the globals is not
    // undone.
    if (p.pre) lance_pret(q.pre, *p.pre, e, formels, locale);
    if (p.condition && lance_pret(q.condition, *p.condition, e, formels, locale) == 0) continue;
    // Returning at once leaves this production's formals in place and keeps the pre blocks of
    // later productions from running.
    if (!tirage) return static_cast<std::int32_t>(i);
    retient(p, e, i, locale, s.formels, c);
  }
  return tirage ? tire(*tirage, s.formels, c) : -1;
}

void applique(const SectionPrete& s, EtatCpfg& e, std::uint32_t indice, Choix& c,
              ChaineCpfg& sortie) {
  const ProductionCpfg& p = s.section->productions[indice];
  const ProductionPrete& q = s.pretes[indice];
  const std::uint32_t locale = s.premiere_locale + indice;
  double* formels = c.formels.data();
  // post may change formals that the successor's parameters read, hence its place ahead of them.
  if (p.post) lance_pret(q.post, *p.post, e, formels, locale);
  garde_place(e, sortie, q.symboles.size(), q.valeurs, s.image);
  ajoute_bloc(sortie.symboles, q.symboles.data(), q.symboles.size());
  ajoute_bloc(sortie.nombres, q.nombres.data(), q.nombres.size());
  if (q.valeurs == 0) return;
  std::size_t k = 0;
  // k follows the flat list that prepare_section filled with the same double loop; if the two
  // orders differed, a parameter would be computed with another one's form.
  for (const ModuleEcritCpfg& m : p.successeur)
    for (const Programme& x : m.parametres)
      sortie.valeurs.push_back(
          static_cast<float>(lance_pret(q.parametres[k++], x, e, formels, locale)));
}

void demande_place_cpfg(const EtatCpfg& e, const ChaineCpfg& c, std::size_t modules,
                        std::size_t valeurs, bool image) {
  // With no budget nothing is reserved here, and the vectors grow by themselves as they are
  // written.
  if (!e.budget) return;
  const auto refus = [&](std::size_t octets) {
    // pas counts the finished steps, so the step under way is pas + 1.
    const std::string ou = image ? "tracer ce mod\xE8le : dans l'homomorphisme"
                                 : "d\xE9river ce mod\xE8le : au pas " + std::to_string(e.pas + 1);
    memoire_insuffisante(ou + ", plus de " + std::to_string(c.symboles.size()) + " modules", octets,
                         e.budget->permis);
  };
  demande_place(e.budget, c.symboles, modules, refus, 1);
  demande_place(e.budget, c.valeurs, valeurs, refus);
}
