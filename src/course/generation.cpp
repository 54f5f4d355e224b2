#include "course/generation.hpp"

#include <sys/resource.h>

#include <memory>

#include "course/dessin.hpp"
#include "course/partage.hpp"
#include "derivation/compte.hpp"
#include "derivation/moulinette.hpp"
#include "scene/pov.hpp"
#include "sortie/fichier_scene.hpp"
#include "sortie/progres.hpp"

namespace {

// Une limite de mémoire virtuelle (ulimit -v) assez large pour les piles des
// fils et les tampons des morceaux (moins de 100 Mo) ; sinon un seul fil.
bool memoire_suffisante() {
  rlimit l{};
  return ::getrlimit(RLIMIT_AS, &l) != 0 || l.rlim_cur == RLIM_INFINITY ||
         l.rlim_cur >= (static_cast<rlim_t>(512) << 20);
}

template <bool Nature, bool Aspect>
void derive(const Config& conf, const Productions& g, Dessin& tr, Progres* progres) {
  auto controle = [progres](Dessin& t) {
    progres->montre(t.tiges, t.scene.octets());
    t.controle += Progres::PAS;
  };
  if constexpr (!Nature) {
    moulinette<false>(g, conf.niveau, conf.axiome, 0, [&](char c, std::uint64_t) {
      tr.symbole<false, Aspect, false>(c, 0, controle);
    });
  } else {
    // Arbres naturels : chaque symbole vient avec son lieu, d'où ses tirages.
    moulinette<true>(g, conf.niveau, conf.axiome, lieu_racine(conf.nature.graine),
                     [&](char c, std::uint64_t lieu) {
                       tr.symbole<true, Aspect, false>(c, lieu, controle);
                     });
  }
}

}  // namespace

void appelle_moulinette(const Config& conf, const char* sortie, const Regle* list,
                        Pile& pile, Flux& console, const OptionsCourse& options) {
  FichierScene fichier(sortie, options.entree);
  Flux& scene = fichier.flux();
  header_pov(scene);
  console.texte("on lance la moulinette\n");
  const ReglagesTortue r = prepare_reglages(conf);
  const Productions g = prepare_productions(list, conf.nature.variantes);
  const Habillage habillage = conf.aspect.utilise ? prepare_habillage(conf.aspect) : Habillage{};
  Tortue t{initPos(0, 0, 0), conf.direction, conf.normale, conf.diametre};
  Boite boite{t.position, t.position};
  const Compte taille = compte_derivation(g, conf.axiome, conf.niveau);
  std::unique_ptr<Progres> progres;
  if (options.terminal) progres = std::make_unique<Progres>(*options.terminal, taille, conf.qualite);
  // Partagée si plusieurs fils, un fichier ordinaire (un tube ou la console
  // même recevraient l'écho et la scène mêlés), assez de symboles, et la
  // mémoire pour les tampons des morceaux.
  if (options.fils > 1 && !fichier.en_place() && taille.symboles >= options.grain &&
      memoire_suffisante()) {
    derive_partage({conf, g, r, habillage, options.fils, options.grain}, console, scene,
                   progres.get(), boite);
  } else {
    Dessin tr{r, habillage, conf.qualite, console, scene, t, pile, boite};
    if (progres) tr.controle = Progres::PAS;
    if (r.nature)
      conf.aspect.utilise ? derive<true, true>(conf, g, tr, progres.get())
                          : derive<true, false>(conf, g, tr, progres.get());
    else
      conf.aspect.utilise ? derive<false, true>(conf, g, tr, progres.get())
                          : derive<false, false>(conf, g, tr, progres.get());
  }
  progres.reset();
  console.texte("\nfin de la moulinette\n");
  resize(scene, boite.coin_max, boite.coin_min);
  translation(scene, conf.origine);
  fin_pov(scene);
  fichier.ferme();
}
