// Flux : les octets écrits sont ceux donnés, dans l'ordre, quelle que soit
// leur place par rapport aux bords du tampon.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/erreur.hpp"
#include "base/flux.hpp"

namespace {

// Ce que le flux a écrit sur un fichier temporaire.
template <class F>
std::string ecrit(std::size_t taille, F&& remplit) {
  char nom[] = "/tmp/brolix-flux-XXXXXX";
  int fd = mkstemp(nom);
  {
    Flux f(fd, taille);
    remplit(f);
    f.vide();
    EXPECT_FALSE(f.en_erreur());
  }
  std::string s;
  char t[4096];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(fd, t, sizeof t)) > 0;) s.append(t, static_cast<std::size_t>(n));
  ::close(fd);
  ::unlink(nom);
  return s;
}

}  // namespace

TEST(Flux, BordsDuTampon) {
  // La taille minimale du tampon est TAILLE_MAX_F octets.
  const std::size_t cap = TAILLE_MAX_F;
  const std::string plein(cap, 'a');
  EXPECT_EQ(ecrit(cap, [&](Flux& f) { f.texte(plein); }), plein);
  EXPECT_EQ(ecrit(cap, [&](Flux& f) {
              f.texte(plein);
              f.car('b');
            }),
            plein + "b");
  // Un texte plus grand que le tampon, après un début déjà tamponné.
  const std::string grand(3 * cap + 7, 'g');
  EXPECT_EQ(ecrit(cap, [&](Flux& f) {
              f.car('x');
              f.texte(grand);
              f.deux('y', 'z');
            }),
            "x" + grand + "yz");
  // "%c " à cheval sur le bord, puis un nombre qui ne tiendrait pas.
  EXPECT_EQ(ecrit(cap, [&](Flux& f) {
              f.texte(std::string(cap - 1, 'c'));
              f.deux('F', ' ');
              f.nombre(-1.5);
              f.entier(4294967295u);
            }),
            std::string(cap - 1, 'c') + "F -1.5000004294967295");
}

TEST(Flux, MemoireEtErreur) {
  Flux m;
  m.texte("abc");
  m.nombre(0.1);
  EXPECT_EQ(m.contenu(), "abc0.100000");
  int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  Flux f(fd, 1024);
  f.texte("perdu");
  EXPECT_FALSE(f.en_erreur());
  f.vide();
  EXPECT_TRUE(f.en_erreur());
  ::close(fd);
}
