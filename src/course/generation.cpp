#include "course/generation.hpp"

#include <sys/resource.h>

#include <cstring>
#include <memory>

#include "course/dessin.hpp"
#include "course/equipe.hpp"
#include "course/maillage_course.hpp"
#include "course/memoire.hpp"
#include "course/partage.hpp"
#include "course/preparation.hpp"
#include "derivation/compte.hpp"
#include "derivation/moulinette.hpp"
#include "scene/pov.hpp"
#include "sortie/fichier_scene.hpp"
#include "sortie/progres.hpp"
#include "tortue/boite.hpp"

// Une limite de mémoire virtuelle (ulimit -v) assez large pour les piles des
// fils et les blocs des morceaux (moins de 100 Mo) ; sinon un seul fil.
bool memoire_suffisante() {
  rlimit l{};
  return ::getrlimit(RLIMIT_AS, &l) != 0 || l.rlim_cur == RLIM_INFINITY ||
         l.rlim_cur >= (static_cast<rlim_t>(512) << 20);
}

// Un morceau coûte quelques microsecondes à couper, à passer d'un fil à
// l'autre et à écrire : plus petit qu'un 64e de la part d'un fil, il coûterait
// plus qu'il ne rapporte. Le grain demandé vaut au moins cela, sans dépasser
// le grain par défaut (un morceau plus gros ne finirait plus dans la mémoire
// qui lui est permise) ; un petit modèle reste coupé à chaque groupe si on le
// demande.
std::uint64_t grain_utile(std::uint64_t grain, Nombre128 symboles, unsigned fils) {
  const Nombre128 plancher = symboles / (Nombre128{64} * fils);
  const std::uint64_t p =
      plancher < GRAIN_PAR_DEFAUT ? static_cast<std::uint64_t>(plancher) : GRAIN_PAR_DEFAUT;
  return p > grain ? p : grain;
}

bool sortie_glb(const char* sortie) {
  const std::size_t n = std::strlen(sortie);
  return n > 4 && sortie[n - 4] == '.' && (sortie[n - 3] | 0x20) == 'g' &&
         (sortie[n - 2] | 0x20) == 'l' && (sortie[n - 1] | 0x20) == 'b';
}

namespace {

// La course d'un seul fil : la moulinette passe chaque symbole au dessin.
void moulinette_seule(const Preparation& p, Dessin<Boite>& d, Progres* progres) {
  if (progres) d.controle = Progres::PAS;
  auto controle = [progres](Dessin<Boite>& t) {
    progres->montre(t.tiges, t.scene.octets());
    t.controle += Progres::PAS;
  };
  const Config& c = p.conf;
  selon_genre(p, [&]<bool Nature, bool Aspect>() {
    moulinette<Nature>(
        p.productions, c.niveau, c.axiome, p.racine,
        [&](char s, std::uint64_t lieu) { d.symbole<Nature, Aspect>(s, lieu, controle); });
  });
}

}  // namespace

void appelle_moulinette(const Config& conf, const char* sortie, const Regle* list, Pile& pile,
                        Flux& console, const Lancement& lancement) {
  FichierScene fichier(sortie, lancement.entree);
  Flux& scene = fichier.flux();
  const bool glb = sortie_glb(sortie);
  // En glTF, les tiges sont toujours des tubes (8 côtés sans maillage N).
  const std::uint32_t cotes = conf.maillage.value_or(0) ? *conf.maillage : glb ? 8 : 0;
  if (!glb) header_pov(scene);
  console.texte("on lance la moulinette\n");
  // Les niveaux ouverts et la pile de la tortue grandissent avec le modèle :
  // au-delà de la mémoire permise, arrêt sur leur message de manque.
  const Budget budget{espace_pris(), memoire_permise(), &espace_pris};
  Preparation preparation = prepare(conf, list);
  preparation.productions.budget = &budget;
  const Preparation& p = preparation;
  struct Garde {
    Pile& pile;
    ~Garde() { pile.budget = nullptr; }
  } garde{pile};
  pile.budget = &budget;
  Tortue t{initPos(0, 0, 0), conf.direction, conf.normale, conf.diametre};
  Boite boite{t.position, t.position};
  const Compte taille = compte_derivation(p.productions, conf.axiome, conf.niveau);
  std::unique_ptr<Progres> progres;
  if (lancement.terminal)
    progres = std::make_unique<Progres>(*lancement.terminal, taille, conf.qualite);
  // Partagée si plusieurs fils, un fichier ordinaire (un tube ou la console
  // même recevraient l'écho et la scène mêlés), assez de symboles, et la
  // mémoire pour les blocs des morceaux.
  const unsigned fils =
      lancement.fils > 1 && memoire_suffisante() ? fils_utiles(lancement.fils) : 0;
  if (glb) {
    // Le tampon binaire attend dans un fichier de passage : le JSON qui le
    // précède n'est connu qu'à la fin.
    trace_en_glb(
        sortie, scene, cotes, conf.qualite, boite, conf.origine, &budget,
        [&](Maillage& m, Glb& g) {
          Dessin<Boite> d{p, console, scene, t, pile, boite};
          d.maillage = &m;
          d.glb = &g;
          moulinette_seule(p, d, progres.get());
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
    trace_en_mesh2(scene, cotes, conf.qualite, [&](Maillage& m) {
      Dessin<Boite> d{p, console, scene, t, pile, boite};
      d.maillage = &m;
      moulinette_seule(p, d, progres.get());
    });
  } else if (fils > 0 && !fichier.en_place() && taille.symboles >= lancement.grain) {
    moulinette_partagee(p, fils, grain_utile(lancement.grain, taille.symboles, fils), console,
                        scene, progres.get(), boite);
  } else {
    Dessin<Boite> d{p, console, scene, t, pile, boite};
    moulinette_seule(p, d, progres.get());
  }
  progres.reset();
  console.texte("\nfin de la moulinette\n");
  resize(scene, boite.coin_max, boite.coin_min);
  translation(scene, conf.origine);
  fin_pov(scene);
  fichier.ferme();
}
