/*
 * Rewrites modules depth first, with the levels stacked in one flat reserve and one frame per open
 * level. ouvre pushes a frame over the modules just appended; deroule works on the top frame,
 * opens a level for each production it applies and hands the modules left as they are to the
 * callback. The caller fills the reserve and opens the first level, or the loop has nothing to do.
 */
#include "derivation/reecriture_cpfg.hpp"

#include <string>

#include "base/flux.hpp"
#include "definition/faute_ligne.hpp"

void ouvre(Recursion& r, std::size_t debut, std::size_t valeurs, std::uint32_t profondeur) {
  const auto d = static_cast<std::uint32_t>(debut), v = static_cast<std::uint32_t>(valeurs);
  r.cadres.push_back(
      {d, static_cast<std::uint32_t>(r.reserve.symboles.size()), d, v, v, profondeur});
}

void avertit_profondeur(const SectionPrete& s, EtatCpfg& e, Recursion& r, std::uint32_t indice) {
  if (r.averti || !s.section->avertit || !e.hote.avertissements) return;
  r.averti = true;
  const ProductionCpfg& p = s.section->productions[indice];
  const Texte message("la profondeur maximale de " + std::string(s.nom) + " (" +
                      std::to_string(s.section->profondeur) +
                      ") arr\xEAte cette production, qui allait encore");
  e.hote.avertissements->message(
      message_fichier(s.lsysteme->fichier, p.position.ligne, p.ligne, p.position.colonne, message));
}

void deroule(const SectionPrete& s, EtatCpfg& e, Recursion& r, const Ancres& a,
             const Rappel& sortie) {
  Ancres fixes = a;
  // Modules of a successor live in the reserve, not in the chain that voisins describes, so their
  // index k cannot serve as an anchor.
  fixes.relatif = false;
  const std::uint32_t maximum = s.section->profondeur;
  while (!r.cadres.empty()) {
    CadreCpfg& f = r.cadres.back();
    // The top level ends where the reserve ends, so cutting back to debut drops just its own
    // modules and leaves the parent's tail intact.
    if (f.suivant == f.fin) {
      r.reserve.symboles.resize(f.debut);
      r.reserve.nombres.resize(f.debut);
      r.reserve.valeurs.resize(f.valeurs);
      r.cadres.pop_back();
      continue;
    }
    const VueModules m = vue(r.reserve);
    const std::size_t k = f.suivant;
    const unsigned char symbole = m.symboles[k];
    if (s.a(symbole)) {
      const std::int32_t c = choisit(s, e, m, k, f.valeur, fixes, nullptr, r.choix);
      if (c >= 0 && f.profondeur < maximum) {
        const std::uint32_t longueur = s.pretes[static_cast<std::size_t>(c)].longueur;
        std::uint32_t valeurs = 0;
        for (std::uint32_t d = 0; d < longueur; ++d) valeurs += m.nombres[k + d];
        // The parent skips the whole predecessor before the new level opens. With three modules,
        // the first rewritten into two, the new frame is [3, 5) and the parent waits at 1.
        f.suivant += longueur;
        f.valeur += valeurs;
        const std::uint32_t profondeur = f.profondeur + 1;  // f ne vit plus après l'ajout
        const std::size_t debut = r.reserve.symboles.size(), vdebut = r.reserve.valeurs.size();
        applique(s, e, static_cast<std::uint32_t>(c), r.choix, r.reserve);
        ouvre(r, debut, vdebut, profondeur);
        continue;
      }
      if (c >= 0) avertit_profondeur(s, e, r, static_cast<std::uint32_t>(c));
    }
    const std::uint32_t n = m.nombres[k];
    sortie.f(sortie.d, symbole, m.valeurs + f.valeur, n, f.profondeur);
    ++f.suivant;
    f.valeur += n;
  }
}
