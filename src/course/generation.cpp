#include "course/generation.hpp"

#include <sys/resource.h>

#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>

#include "course/cpfg.hpp"
#include "course/equipe.hpp"
#include "course/graine.hpp"
#include "course/lsysteme.hpp"
#include "course/maillage_course.hpp"
#include "course/notation.hpp"
#include "course/partage.hpp"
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

// La course d'un seul fil : la notation dérive et trace, l'avancement suit.
template <Notation N>
void moulinette_seule(const N& n, const Sorties& s, Progres* progres,
                      const std::atomic<std::uint64_t>* ecrits = nullptr) {
  Avancement a{progres, s.scene};
  a.ecrits = ecrits;
  n.trace_seul(s, a);
}

// La course, la même pour toute notation.
template <Notation N>
void court(N& n, const char* sortie, Flux& console, const Lancement& lancement) {
  n.avant_fichier();
  FichierScene fichier(sortie, lancement.entree);
  Flux& scene = fichier.flux();
  const bool glb = sortie_glb(sortie);
  const auto& vue = n.vue();
  // En glTF, les tiges sont toujours des tubes (8 côtés sans maillage N).
  const std::uint32_t cotes = vue.maillage.value_or(0) ? *vue.maillage : glb ? 8 : 0;
  if (!glb) header_pov(scene);
  console.texte("on lance la moulinette\n");
  n.lance();
  Boite boite{n.depart(), n.depart()};
  std::unique_ptr<Progres> progres;
  if (lancement.terminal) progres = n.progres(*lancement.terminal);
  if (glb) {
    // Le tampon binaire attend dans un fichier de passage : le JSON qui le
    // précède n'est connu qu'à la fin.
    trace_en_glb(
        sortie, scene, cotes, vue.qualite, boite, vue.origine, n.budget(),
        [&](Maillage& m, Glb& g) {
          moulinette_seule(n, {console, scene, boite, &m, &g}, progres.get());
        },
        [&] {
          progres.reset();
          console.texte("\nfin de la moulinette\n");
        },
        lancement.compact,
        // Sur plusieurs fils, les deux notations qui ne posent que tiges,
        // objets, sphères et polygones (le cpfg pose bien d'autres choses).
        !std::is_same_v<N, NotationCpfg> && lancement.fils > 1 && memoire_suffisante()
            ? fils_utiles(lancement.fils)
            : 0);
    fichier.ferme();
    return;
  }
  // Partagée si plusieurs fils, une scène qui n'est pas la console même
  // (l'écho et la scène s'y mêleraient), assez de symboles, et la mémoire
  // pour les blocs des morceaux. Un tube ou un périphérique reçoit les blocs
  // dans l'ordre du flux, d'un seul écrivain.
  const unsigned fils = n.partageable() && lancement.fils > 1 && memoire_suffisante()
                            ? fils_utiles(lancement.fils)
                            : 0;
  std::optional<Nombre128> partage;
  if (cotes == 0 && fils > 0 && fichier.partageable())
    partage = n.symboles_partages(lancement.grain);
  if (cotes > 0) {
    // En maillage, le dessin sur ce fil (les sommets d'un mesh2 se
    // numérotent d'une tige à l'autre), le texte des morceaux sur les autres,
    // aux mêmes conditions que le partage, la notation mise à part.
    const unsigned textes = lancement.fils > 1 && memoire_suffisante() && !fichier.en_place()
                                ? fils_utiles(lancement.fils)
                                : 0;
    trace_en_mesh2(scene, cotes, vue.qualite, textes,
                   [&](Maillage& m, Flux& dessin, const std::atomic<std::uint64_t>* ecrits) {
                     moulinette_seule(n, {console, dessin, boite, &m}, progres.get(), ecrits);
                   });
  } else if (partage) {
    moulinette_partagee(n.preparation(), fils, grain_utile(lancement.grain, *partage, fils),
                        console, scene, progres.get(), boite);
  } else {
    moulinette_seule(n, {console, scene, boite}, progres.get());
  }
  progres.reset();
  console.texte("\nfin de la moulinette\n");
  resize(scene, boite.coin_max, boite.coin_min);
  translation(scene, vue.origine);
  fin_pov(scene);
  fichier.ferme();
}

}  // namespace

void appelle_moulinette(const Config& conf, const char* sortie, const Regle* list, Pile& pile,
                        Flux& console, const Lancement& lancement) {
  NotationGraine n(conf, list, pile);
  court(n, sortie, console, lancement);
}

void appelle_moulinette(const LSysteme& l, const char* sortie, Flux& console,
                        const Lancement& lancement) {
  NotationLivre n(l, lancement.fils, lancement.grain);
  court(n, sortie, console, lancement);
}

Boite appelle_moulinette(const ModeleCpfg& m, const char* sortie, Flux& console,
                         const Lancement& lancement, Flux* avertissements) {
  NotationCpfg n(m, console, avertissements, lancement.fils, lancement.grain);
  n.vers(sortie);
  court(n, sortie, console, lancement);
  return n.boite();
}
