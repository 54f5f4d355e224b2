#include "generation.hpp"

#include <memory>

#include "compte.hpp"
#include "derivation.hpp"
#include "fichier.hpp"
#include "progres.hpp"
#include "scene.hpp"

namespace {

// Ce qu'une course tient pendant la dérivation.
struct Course {
  const Reglages r;
  const Productions g;
  const Habillage habillage;
  const std::uint32_t qualite;
  Flux& console;
  Flux& scene;
  Tortue t;
  Boite boite;
  Pile& pile;
  MemoTiges memo;
  Tige tige;
  Progres* progres = nullptr;
  std::uint64_t tiges = 0;                // tiges tracées
  std::uint64_t controle = UINT64_MAX;  // prochain appel de progres

  // Le chemin d'une tige : écho du symbole, commande, texte de la tige,
  // boîte ; tout à la suite, pour chaque symbole du dernier niveau.
  template <bool Nature, bool Aspect>
  void symbole(char c, std::uint64_t lieu) {
    console.deux(c, ' ');
    const bool trace = Nature ? dessine_nature(r, c, t, pile, tige, lieu)
                              : dessine_caract(r, c, t, pile, tige);
    if (trace) {
      if constexpr (Aspect)
        trace_tige(scene, memo, qualite, habillage, tige);
      else
        trace_tige(scene, memo, qualite, tige);
      if (++tiges == controle) {
        progres->montre(tiges, scene.octets());
        controle += Progres::PAS;
      }
    }
    elargit(boite, t.position);
  }

  template <bool Aspect>
  void derive(const Config& conf) {
    if (!r.nature) {
      moulinette(g, conf.niveau, 0, conf.axiome, [&](char c) { symbole<false, Aspect>(c, 0); });
    } else {
      // Arbres naturels : chaque symbole vient avec son lieu, d'où ses tirages.
      moulinette_lieux(g, conf.niveau, 0, conf.axiome, lieu_racine(conf.nature.graine),
                       [&](char c, std::uint64_t lieu) { symbole<true, Aspect>(c, lieu); });
    }
  }
};

}  // namespace

void appelle_moulinette(const Config& conf, const char* sortie, const Regle* list,
                        Pile& pile, Flux& console, const char* entree, Flux* terminal) {
  FichierScene fichier(sortie, entree);
  Flux& scene = fichier.flux();
  header_pov(scene);
  console.texte("on lance la moulinette\n");
  const Tortue depart{initPos(0, 0, 0), conf.direction, conf.normale, conf.diametre};
  Course c{prepare_reglages(conf),
           prepare_productions(list, conf.nature.variantes),
           conf.aspect.utilise ? prepare_habillage(conf.aspect) : Habillage{},
           conf.qualite,
           console,
           scene,
           depart,
           {depart.position, depart.position},
           pile,
           {},
           {}};
  std::unique_ptr<Progres> progres;
  if (terminal) {
    progres = std::make_unique<Progres>(*terminal, compte_derivation(c.g, conf.axiome, conf.niveau),
                                        conf.qualite);
    c.progres = progres.get();
    c.controle = Progres::PAS;
  }
  if (conf.aspect.utilise)
    c.derive<true>(conf);
  else
    c.derive<false>(conf);
  progres.reset();
  console.texte("\nfin de la moulinette\n");
  resize(scene, c.boite.coin_max, c.boite.coin_min);
  translation(scene, conf.origine);
  fin_pov(scene);
  fichier.ferme();
}
