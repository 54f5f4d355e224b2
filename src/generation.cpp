/*
 * Runs the whole generation: it opens the scene, derives the axiom, feeds each resulting symbol to
 * the tracer, then writes the closing transformations. The tracer works on the turtle, the stack
 * and the bounding box held by the caller's frame, and the box is read back after the derivation.
 * Closing the scene file comes last, as that is what puts it in place.
 */
#include "generation.hpp"

#include <memory>

#include "compte.hpp"
#include "derivation.hpp"
#include "fichier.hpp"
#include "progres.hpp"
#include "scene.hpp"
#include "traceur.hpp"

namespace {

template <bool Nature, bool Aspect>
void derive(const Config& conf, const Productions& g, Traceur& tr, Progres* progres) {
  // The lambda dereferences progres, which is null without a terminal; appelle_moulinette sets
  // tr.controle only when a Progres exists.
  auto controle = [progres](Traceur& t) {
    progres->montre(t.tiges, t.scene.octets());
    t.controle += Progres::PAS;
  };
  if constexpr (!Nature) {
    moulinette(g, conf.niveau, 0, conf.axiome,
               [&](char c) { tr.symbole<false, Aspect, false>(c, 0, controle); });
  } else {
    // Arbres naturels : chaque symbole vient avec son lieu, d'où ses tirages.
    moulinette_lieux(g, conf.niveau, 0, conf.axiome, lieu_racine(conf.nature.graine),
                     [&](char c, std::uint64_t lieu) {
                       tr.symbole<true, Aspect, false>(c, lieu, controle);
                     });
  }
}

}  // namespace

void appelle_moulinette(const Config& conf, const char* sortie, const Regle* list,
                        Pile& pile, Flux& console, const char* entree, Flux* terminal) {
  // Opened before any derivation, so an unusable output stops the run early. An exception thrown
  // further down unwinds through its destructor, which discards the temporary.
  FichierScene fichier(sortie, entree);
  Flux& scene = fichier.flux();
  header_pov(scene);
  console.texte("on lance la moulinette\n");
  const Reglages r = prepare_reglages(conf);
  const Productions g = prepare_productions(list, conf.nature.variantes);
  const Habillage habillage = conf.aspect.utilise ? prepare_habillage(conf.aspect) : Habillage{};
  Tortue t{initPos(0, 0, 0), conf.direction, conf.normale, conf.diametre};
  // The box starts as the single starting point of the turtle, so both corners are valid even if
  // nothing is drawn.
  Boite boite{t.position, t.position};
  std::unique_ptr<Progres> progres;
  if (terminal)
    progres = std::make_unique<Progres>(*terminal, compte_derivation(g, conf.axiome, conf.niveau),
                                        conf.qualite);
  Traceur tr{r, habillage, conf.qualite, console, scene, t, pile, boite};
  if (progres) tr.controle = Progres::PAS;
  if (r.nature)
    conf.aspect.utilise ? derive<true, true>(conf, g, tr, progres.get())
                        : derive<true, false>(conf, g, tr, progres.get());
  else
    conf.aspect.utilise ? derive<false, true>(conf, g, tr, progres.get())
                        : derive<false, false>(conf, g, tr, progres.get());
  progres.reset();
  console.texte("\nfin de la moulinette\n");
  // The corners are final only after the last symbol, which is why the scaling is written at the
  // end of the scene.
  resize(scene, boite.coin_max, boite.coin_min);
  translation(scene, conf.origine);
  fin_pov(scene);
  fichier.ferme();
}
