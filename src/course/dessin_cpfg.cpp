/*
 * Builds once the tables that the drawing of each module then reads: turtle settings, and a
 * material with its texture text for each of the 256 colour indices. The same set of indices to
 * declare drives the upfront declarations here and the on-demand ones in DessinCpfg. The rest
 * words the turtle's warnings and its refusal.
 */
#include "course/dessin_cpfg.hpp"

#include "base/erreur.hpp"

PreparationCpfg prepare_dessin_cpfg(const VueCpfg& vue, const std::array<Matiere, 256>& matieres,
                                    std::uint32_t qualite, double unite_pixel) {
  PreparationCpfg p{prepare_reglages_cpfg(vue, unite_pixel),
                    {},
                    {},
                    qualite,
                    vue.style == StyleLigne::pixel || vue.mode_rendu <= 2};
  p.cylindres.torsion = vue.torsion_cylindres;
  for (std::size_t i = 0; i < 256; ++i) {
    Matiere m = matieres[i];
    if (m.vide()) continue;  // la scène donne la sienne
    const auto k = static_cast<std::uint8_t>(i);
    // Chaque indice a son nom : le glTF reconnaît une matière au sien.
    if (m.couleur) {
      // The name must be set before texte_texture reads it and before m is moved away; a material
      // without a colour keeps its own name and is not declared.
      m.texture = nom_texture_cpfg(m, k);
      p.a_declarer[i] = true;
    }
    p.habillage.texture[i] = texte_texture(m);
    p.habillage.matiere[i] = std::move(m);
  }
  return p;
}

std::bitset<256> ecris_textures_cpfg(Flux& out, const PreparationCpfg& p) {
  for (std::size_t i = 0; i < 256; ++i)
    if (p.a_declarer[i])
      declare_texture_cpfg(out, p.habillage.matiere[i].texture, p.habillage.matiere[i], p.plate);
  return p.a_declarer;
}

Texte avertissement_cpfg(const PasCpfg& pas) {
  const Saisie nom{pas.nom};
  if (pas.note == PasCpfg::crochet_seul)
    return Texte("Trac\xE9 : ") + nom + " sans [ qui l'ouvre, ignor\xE9\n";
  if (pas.note == PasCpfg::sans_cylindre)
    return Texte("Trac\xE9 : ") + nom + " sans @Gs qui ouvre un cylindre, ignor\xE9\n";
  // Fallback for every other note, so the caller filters out aucune and refuse first.
  return Texte("Trac\xE9 : module ") + nom + " inconnu, saut\xE9\n";
}

void refus_cpfg(const PasCpfg& pas) {
  echec(Texte("Trac\xE9 : le module ") + Saisie{pas.nom} + " n'est pas encore pris en charge\n");
}

std::string texte_etiquettes_sautees_cpfg(std::uint64_t n) {
  // The literal is split after \xE9 because a hex escape takes every hex digit that follows, and
  // the c of "crite" is one.
  return std::to_string(n) + (n == 1 ? " \xE9tiquette @L non \xE9"
                                       "crite en glTF\n"
                                     : " \xE9tiquettes @L non \xE9"
                                       "crites en glTF\n");
}
