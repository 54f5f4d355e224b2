#include "course/lsysteme.hpp"

#include <bit>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/hasard.hpp"
#include "derivation/parametrique.hpp"
#include "scene/pov.hpp"
#include "sortie/fichier_scene.hpp"
#include "sortie/progres.hpp"
#include "tortue/boite.hpp"
#include "tortue/tortue_lsysteme.hpp"

void ecris_module(Flux& out, MemoG& memo, const ModuleLivre& m) {
  // Au plus : le nom, chaque paramètre et son séparateur, la parenthèse.
  const std::size_t plus_long = 4 + m.nombre * (sizeof MemoG::Case::texte + 1);
  char local[4 + 256 * 32];
  char* const t = plus_long <= out.capacite() ? out.place(plus_long) : local;
  char* p = t;
  if (m.nom >= 256) {
    *p++ = '@';
    *p++ = static_cast<char>(m.nom - 256);
  } else {
    *p++ = static_cast<char>(m.nom);
  }
  for (std::uint32_t k = 0; k < m.nombre; ++k) {
    *p++ = k ? ',' : '(';
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(m.parametres[k]);
    MemoG::Case& c = memo.cases[(bits ^ (bits >> 29) ^ (bits >> 47)) % MemoG::TAILLE];
    if (c.n == 0 || c.bits != bits) {
      c.bits = bits;
      c.n = static_cast<std::uint8_t>(
          std::to_chars(c.texte, c.texte + sizeof c.texte, m.parametres[k],
                        std::chars_format::general, 6).ptr - c.texte);
    }
    // Longueur fixe : une copie sans appel, la place est là.
    std::memcpy(p, c.texte, sizeof c.texte);
    p += c.n;
  }
  if (m.nombre) *p++ = ')';
  *p++ = ' ';
  if (t == local)
    out.texte(std::string_view(t, static_cast<std::size_t>(p - t)));
  else
    out.ajoute(static_cast<std::size_t>(p - t));
}

void appelle_moulinette_lsysteme(const LSysteme& l, const char* sortie, Flux& console,
                                 const Lancement& lancement) {
  FichierScene fichier(sortie, lancement.entree);
  Flux& scene = fichier.flux();
  header_pov(scene);
  console.texte("on lance la moulinette\n");
  const Regles g = prepare_regles(l);
  const ReglagesLSysteme r = prepare_reglages_lsysteme(l);
  // La texture de chaque indice de couleur, l'objet de chaque module.
  Habillage h;
  for (const auto& [i, nom] : l.aspect.textures) h.texture[i] = " texture { " + nom + " }";
  std::vector<std::string> objets(NOMS_MODULES);
  for (const auto& [m, nom] : l.aspect.objets) objets[m] = nom;
  Tortue3 t = tortue_de_depart(l.vue);
  Pile3 pile;
  Boite boite{t.position, t.position};
  MemoTiges memo;
  auto memo_g = std::make_unique<MemoG>();
  std::unique_ptr<Progres> progres;
  if (lancement.terminal) progres = std::make_unique<Progres>(*lancement.terminal);
  std::uint64_t tiges = 0, controle = progres ? Progres::PAS : UINT64_MAX;
  const std::uint32_t qualite = l.vue.qualite;
  moulinette_parametrique(g, lieu_racine(l.vue.nature.graine.value_or(1)),
                          [&](const ModuleLivre& m) {
    ecris_module(console, *memo_g, m);
    const Trace tr = dessine_module(r, m, t, pile);
    if (tr.genre != Trace::rien) {
      const std::string& texture = h.texture[static_cast<unsigned char>(tr.trait.symbole)];
      if (tr.genre == Trace::tige)
        trace_tige(scene, memo, qualite, h, tr.trait);
      else if (tr.genre == Trace::sphere)
        trace_sphere(scene, tr.trait.debut, tr.trait.rayon, texture);
      else
        trace_objet(scene, objets[m.nom], texture, tr.trait);
      if (++tiges == controle) {
        progres->montre(tiges, scene.octets());
        controle += Progres::PAS;
      }
    }
    elargit(boite, t.position);
  });
  progres.reset();
  console.texte("\nfin de la moulinette\n");
  resize(scene, boite.coin_max, boite.coin_min);
  translation(scene, l.vue.origine);
  fin_pov(scene);
  fichier.ferme();
}
