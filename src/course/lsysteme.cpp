#include "course/lsysteme.hpp"

#include <bit>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>

#include "base/hasard.hpp"
#include "course/dessin_lsysteme.hpp"
#include "course/equipe.hpp"
#include "course/generation.hpp"
#include "course/maillage_course.hpp"
#include "course/memoire.hpp"
#include "course/partage.hpp"
#include "derivation/contexte.hpp"
#include "derivation/coupe_parametrique.hpp"
#include "scene/pov.hpp"
#include "sortie/fichier_scene.hpp"
#include "sortie/progres.hpp"
#include "tortue/boite.hpp"

PreparationLSysteme prepare(const LSysteme& l) {
  PreparationLSysteme p{l,
                        prepare_regles(l),
                        prepare_reglages_lsysteme(l),
                        prepare_habillage(l.aspect),
                        std::vector<std::string>(NOMS_MODULES),
                        lieu_racine(l.vue.nature.graine.value_or(1))};
  for (const auto& [m, nom] : l.aspect.objets) p.objets[m] = nom;
  return p;
}

void ecris_module(Flux& out, MemoG& memo, const ModuleLivre& m) {
  // Au plus : le nom, chaque paramètre et son séparateur, la parenthèse.
  const std::size_t plus_long = 4 + m.nombre * (sizeof MemoG::Case::texte + 1);
  char local[4 + 256 * 32];
  char* const t = plus_long <= out.capacite() ? out.place(plus_long) : local;
  char* p = t;
  p = ecris_nom_module(p, m.nom);
  for (std::uint32_t k = 0; k < m.nombre; ++k) {
    *p++ = k ? ',' : '(';
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(m.parametres[k]);
    MemoG::Case& c = memo.cases[(bits ^ (bits >> 29) ^ (bits >> 47)) % MemoG::TAILLE];
    if (c.n == 0 || c.bits != bits) {
      c.bits = bits;
      c.n = static_cast<std::uint8_t>(std::to_chars(c.texte, c.texte + sizeof c.texte,
                                                    m.parametres[k], std::chars_format::general, 6)
                                          .ptr -
                                      c.texte);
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

namespace {

// La course d'un seul fil : chaque module que donne derive (dérivation en
// profondeur, ou le dernier niveau d'une dérivation par niveaux) va au dessin.
template <class Derive>
void moulinette_seule(const PreparationLSysteme& p, Flux& console, Flux& scene, Boite& boite,
                      Progres* progres, Derive&& derive, Maillage* maillage = nullptr,
                      Glb* glb = nullptr) {
  Tortue3 t = tortue_de_depart(p.l.vue);
  Pile3 pile;
  pile.budget = p.regles.budget;
  DessinLSysteme<Boite> d{p, console, scene, t, pile, boite};
  d.maillage = maillage;
  d.glb = glb;
  std::uint64_t controle = progres ? Progres::PAS : UINT64_MAX;
  derive([&](const ModuleLivre& m) {
    d.module(m);
    if (d.tiges >= controle) {
      progres->montre(d.tiges, scene.octets());
      controle += Progres::PAS;
    }
  });
}

}  // namespace

void appelle_moulinette_lsysteme(const LSysteme& l, const char* sortie, Flux& console,
                                 const Lancement& lancement) {
  // Ce que la course peut prendre de mémoire : les niveaux d'un modèle à
  // contextes, puis tout ce qui grandit avec le modèle pendant le tracé.
  const std::size_t permis = memoire_permise();
  const Budget budget{espace_pris(), permis, &espace_pris};
  PreparationLSysteme preparation = prepare(l);
  preparation.regles.budget = &budget;
  const PreparationLSysteme& p = preparation;
  // Des contextes : le dernier niveau est construit en entier, avant que le
  // fichier scène soit ouvert (un modèle trop grand pour la mémoire
  // s'arrête sans y toucher), puis tracé sur un seul fil.
  const bool par_niveaux = l.contextuel();
  Niveau dernier;
  if (par_niveaux) dernier = derive_niveaux(p.regles, p.racine, permis);
  FichierScene fichier(sortie, lancement.entree);
  Flux& scene = fichier.flux();
  const bool glb = sortie_glb(sortie);
  // En glTF, les tiges sont toujours des tubes (8 côtés sans maillage N).
  const std::uint32_t cotes = l.vue.maillage.value_or(0) ? *l.vue.maillage : glb ? 8 : 0;
  if (!glb) header_pov(scene);
  console.texte("on lance la moulinette\n");
  const Tortue3 depart = tortue_de_depart(l.vue);
  Boite boite{depart.position, depart.position};
  std::unique_ptr<Progres> progres;
  if (lancement.terminal) progres = std::make_unique<Progres>(*lancement.terminal);
  // Partagée aux mêmes conditions que la notation d'aujourd'hui ; la taille
  // du modèle est une borne tirée des productions.
  const unsigned fils =
      !par_niveaux && lancement.fils > 1 && memoire_suffisante() ? fils_utiles(lancement.fils) : 0;
  double taille = 0;
  if (fils > 0 && !fichier.en_place()) {
    const IndependanceParam ind(p.regles, l.longueur);
    for (NomModule n : l.axiome.noms) taille += ind.modules(n, l.longueur);
  }
  auto derive = [&](auto&& livre) {
    if (par_niveaux)
      for (std::size_t i = 0; i < dernier.taille(); ++i) livre(dernier.module(i));
    else
      moulinette_parametrique(p.regles, p.racine, livre);
  };
  if (glb) {
    // Le tampon binaire attend dans un fichier de passage : le JSON qui le
    // précède n'est connu qu'à la fin.
    trace_en_glb(
        sortie, scene, cotes, l.vue.qualite, boite, l.vue.origine, &budget,
        [&](Maillage& m, Glb& g) {
          moulinette_seule(p, console, scene, boite, progres.get(), derive, &m, &g);
        },
        [&] {
          progres.reset();
          console.texte("\nfin de la moulinette\n");
        });
    fichier.ferme();
    return;
  }
  if (cotes > 0) {
    // En maillage, un seul fil : les sommets d'un mesh2 se numérotent
    // d'une tige à l'autre.
    trace_en_mesh2(scene, cotes, l.vue.qualite, [&](Maillage& m) {
      moulinette_seule(p, console, scene, boite, progres.get(), derive, &m);
    });
  } else if (fils > 0 && !fichier.en_place() && taille >= static_cast<double>(lancement.grain)) {
    const Nombre128 symboles = taille < 1e38 ? static_cast<Nombre128>(taille) : NOMBRE_MAX;
    moulinette_partagee_lsysteme(p, fils, grain_utile(lancement.grain, symboles, fils), console,
                                 scene, progres.get(), boite);
  } else if (par_niveaux) {
    moulinette_seule(p, console, scene, boite, progres.get(), [&](auto&& livre) {
      for (std::size_t i = 0; i < dernier.taille(); ++i) livre(dernier.module(i));
    });
  } else {
    moulinette_seule(p, console, scene, boite, progres.get(),
                     [&](auto&& livre) { moulinette_parametrique(p.regles, p.racine, livre); });
  }
  progres.reset();
  console.texte("\nfin de la moulinette\n");
  resize(scene, boite.coin_max, boite.coin_min);
  translation(scene, l.vue.origine);
  fin_pov(scene);
  fichier.ferme();
}
