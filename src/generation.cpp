#include "generation.hpp"

#include "derivation.hpp"
#include "fichier.hpp"
#include "scene.hpp"

void appelle_moulinette(const Config& conf, const char* sortie, const Regle* list,
                        Pile& pile, Flux& console, const char* entree) {
  Tortue t{initPos(0, 0, 0), conf.direction, conf.normale, conf.diametre};
  Boite boite{t.position, t.position};
  FichierScene fichier(sortie, entree);
  Flux& scene = fichier.flux();
  header_pov(scene);
  console.texte("on lance la moulinette\n");
  const Reglages r = prepare_reglages(conf);
  const Productions g = prepare_productions(list, conf.nature.variantes);
  const std::uint32_t qualite = conf.qualite;
  MemoTiges memo;
  Tige tige;
  // Le chemin d'une tige : écho du symbole, commande, texte de la tige,
  // boîte ; tout à la suite, pour chaque symbole du dernier niveau.
  if (!r.nature) {
    moulinette(g, conf.niveau, 0, conf.axiome, [&](char c) {
      console.deux(c, ' ');
      if (dessine_caract(r, c, t, pile, tige)) trace_tige(scene, memo, qualite, tige);
      elargit(boite, t.position);
    });
  } else {
    // Arbres naturels : chaque symbole vient avec son lieu, d'où ses tirages.
    moulinette_lieux(g, conf.niveau, 0, conf.axiome, lieu_racine(conf.nature.graine),
                     [&](char c, std::uint64_t lieu) {
                       console.deux(c, ' ');
                       if (dessine_nature(r, c, t, pile, tige, lieu))
                         trace_tige(scene, memo, qualite, tige);
                       elargit(boite, t.position);
                     });
  }
  console.texte("\nfin de la moulinette\n");
  resize(scene, boite.coin_max, boite.coin_min);
  translation(scene, conf.origine);
  fin_pov(scene);
  fichier.ferme();
}
