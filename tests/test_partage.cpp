// Les parties de la course partagée qui se testent seules : l'ordre des
// morceaux et leur budget de mémoire, la réserve de blocs, les fils.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <memory>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "course/equipe.hpp"
#include "course/morceaux.hpp"
#include "course/partage.hpp"
#include "course/preparation.hpp"
#include "course/tampons.hpp"
#include "course/travail_exact.hpp"
#include "grammaire_essai.hpp"

namespace {

std::unique_ptr<Reprise> reprise(std::uint32_t marque) {
  auto r = std::make_unique<RepriseExacte>();
  r->exacts.push_back({"", marque, 0, 0});
  return r;
}

std::uint32_t marque(const Morceau* m) {
  return static_cast<const RepriseExacte&>(*m->reprise).exacts[0].profondeur;
}

}  // namespace

TEST(Morceaux, OrdreDuFlux) {
  // Une suite coupée se range juste après le morceau qui l'a coupée : celle
  // coupée en dernier passe devant les suites plus anciennes du même morceau.
  Tampons t;
  Morceaux l(reprise(0), t);
  Morceau* racine = l.tete();
  EXPECT_EQ(l.premier_en_attente(), racine);
  std::unique_ptr<Reprise> r = l.prend(racine);
  EXPECT_EQ(l.premier_en_attente(), nullptr);
  l.insere_apres(racine, reprise(1));
  l.insere_apres(racine, reprise(2));
  l.insere_apres(racine->suivant->suivant, reprise(3));
  const std::uint32_t ordre[] = {2, 1, 3};
  const Morceau* m = racine->suivant;
  for (std::uint32_t attendu : ordre) {
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(marque(m), attendu);
    m = m->suivant;
  }
  EXPECT_EQ(m, nullptr);
  EXPECT_EQ(l.en_attente(), 3u);
  EXPECT_EQ(marque(l.premier_en_attente()), 2u);
  l.retire_tete();
  EXPECT_EQ(marque(l.tete()), 2u);
}

TEST(Morceaux, BudgetDeMemoire) {
  // La tête range toujours ; un autre morceau s'arrête à son plafond, et
  // tous hors tête à la limite commune ; sortir les blocs de la tête rend
  // la place.
  Tampons t;
  Morceaux l(reprise(0), t);
  Morceau* tete = l.tete();
  l.insere_apres(tete, reprise(1));
  Morceau* autre = tete->suivant;
  const std::size_t plafond = Morceaux::PLAFOND_MORCEAU / Tampons::TAILLE;
  for (std::size_t i = 0; i < plafond; ++i) {
    EXPECT_TRUE(l.peut_ranger(autre)) << i;
    l.range(autre, i % 2 == 0, {t.prend(), 1, 0});
  }
  EXPECT_FALSE(l.peut_ranger(autre));
  EXPECT_TRUE(l.peut_demarrer(autre));
  while (l.tenu() < Morceaux::LIMITE) l.range(tete, false, {t.prend(), 1, 0});
  EXPECT_TRUE(l.peut_ranger(tete));
  EXPECT_TRUE(l.peut_demarrer(tete));
  EXPECT_FALSE(l.peut_demarrer(autre));
  // Sortis pour être écrits, les blocs comptent jusqu'à ce qu'ils le soient.
  std::deque<Bloc> echo, scene;
  l.sort_tete(echo, scene);
  EXPECT_FALSE(l.peut_demarrer(autre));
  for (const Bloc& b : scene) t.rend(b.octets);
  l.rend_place(scene.size() * Tampons::TAILLE);
  EXPECT_EQ(l.tenu(), Morceaux::PLAFOND_MORCEAU);
  EXPECT_TRUE(l.peut_demarrer(autre));
}

TEST(Morceaux, ReprisesBornees) {
  // Les reprises en attente comptent : au-delà de leur limite, plus de coupe
  // (une pile profonde n'est pas copiée sans fin).
  Tampons t;
  Morceaux l(reprise(0), t);
  l.prend(l.tete());
  auto grosse = std::make_unique<RepriseExacte>();
  grosse->pile.etats.resize(Morceaux::LIMITE_REPRISES / sizeof(Tortue) / 2);
  const std::size_t octets = grosse->octets();
  EXPECT_TRUE(l.peut_couper(octets));
  l.insere_apres(l.tete(), std::move(grosse));
  EXPECT_TRUE(l.peut_couper(octets / 2));
  EXPECT_FALSE(l.peut_couper(octets));
  l.prend(l.tete()->suivant);
  EXPECT_TRUE(l.peut_couper(octets));
}

TEST(Equipe, FilsSourdsAuxSignauxDArret) {
  // Seul le fil principal reçoit SIGINT, SIGTERM et SIGHUP : son
  // gestionnaire est le seul à lire l'état des signaux. Le masque du fil qui
  // crée est rendu tel qu'il était.
  sigset_t avant;
  pthread_sigmask(SIG_SETMASK, nullptr, &avant);
  std::atomic<int> sourds{0};
  Equipe e;
  const unsigned nes = e.lance(
      3,
      [](void* a) -> void* {
        sigset_t m;
        pthread_sigmask(SIG_SETMASK, nullptr, &m);
        if (sigismember(&m, SIGINT) && sigismember(&m, SIGTERM) && sigismember(&m, SIGHUP))
          ++*static_cast<std::atomic<int>*>(a);
        return nullptr;
      },
      &sourds);
  e.rejoint();
  EXPECT_EQ(nes, 3u);
  EXPECT_EQ(sourds.load(), 3);
  sigset_t apres;
  pthread_sigmask(SIG_SETMASK, nullptr, &apres);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) EXPECT_EQ(sigismember(&apres, s), sigismember(&avant, s));
}

TEST(Atelier, EcritureRateeAuFilPrincipal) {
  // Sans autre fil, le fil principal trace la tête et écrit ses blocs au
  // fil de l'eau ; le fichier scène refuse tout (/dev/full) : la course
  // s'arrête sur l'erreur de clôture, et chaque bloc revient une seule fois
  // à la réserve (un bloc rendu deux fois, ou perdu, est une faute sous les
  // sanitizers).
  Grammaire gr({{'f', "f[+f]f[-f]f"}});
  Config conf;
  conf.niveau = 6;
  std::strcpy(conf.axiome, "f");
  const Preparation p = prepare(conf, gr.l.tete);
  const int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  Flux console(-1), scene(fd, 1 << 16);
  scene.arrete_sur_erreur("BEEEP\n");
  Boite boite{};
  EXPECT_THROW(moulinette_partagee(p, 0, 1, console, scene, nullptr, boite), Echec);
  scene.arrete_sur_erreur(nullptr);
  ::close(fd);
}
