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
  EXPECT_EQ(ecrit(cap,
                  [&](Flux& f) {
                    f.texte(plein);
                    f.car('b');
                  }),
            plein + "b");
  // Un texte plus grand que le tampon, après un début déjà tamponné.
  const std::string grand(3 * cap + 7, 'g');
  EXPECT_EQ(ecrit(cap,
                  [&](Flux& f) {
                    f.car('x');
                    f.texte(grand);
                    f.deux('y', 'z');
                  }),
            "x" + grand + "yz");
  // "%c " à cheval sur le bord, puis un nombre qui ne tiendrait pas.
  EXPECT_EQ(ecrit(cap,
                  [&](Flux& f) {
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

// L'UTF-8 valide, et ce qui ne l'est pas : les octets Latin-1 d'un texte
// écrit dans ce jeu, les formes trop longues, les moitiés de paires, au-delà
// de U+10FFFF, une suite coupée.
TEST(Texte, Utf8Valide) {
  const struct {
    const char* octets;
    bool valide;
  } cas[] = {
      {"", true},
      {"d\xC3\xA9j\xC3\xA0 vu", true},
      {"30\xC2\xB0", true},
      {"\xE2\x82\xAC", true},      // €
      {"\xF0\x9F\x8C\xB3", true},  // U+1F333
      {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
      {"d\xE9j\xE0 vu", false},    // Latin-1
      {"\xC3", false},             // coupée
      {"\xC3(", false},
      {"\xC0\xAF", false},  // / trop long
      {"\xE0\x80\xAF", false},
      {"\xED\xA0\x80", false},      // U+D800
      {"\xF4\x90\x80\x80", false},  // U+110000
      {"\xF5\x80\x80\x80", false},
      {"\xBB", false},  // une suite seule
  };
  for (const auto& c : cas) EXPECT_EQ(est_utf8(c.octets), c.valide) << c.octets;
}

// Un Texte : ses octets sont ceux mis bout à bout ; ses saisies, à leur
// place, suivent un texte ajouté à un autre ; le repère copie les
// tabulations de la ligne et s'arrête à sa fin.
TEST(Texte, Tranches) {
  Texte t = "Ligne : " + Saisie{"a\tb\xC3\xA9"} + " fin";
  t += '\n';
  t.repere(3);
  EXPECT_EQ(t.octets, "Ligne : a\tb\xC3\xA9 fin\n \t ");
  ASSERT_EQ(t.saisies.size(), 2u);
  EXPECT_EQ(t.saisies[0].debut, 8u);
  EXPECT_EQ(t.saisies[0].fin, 13u);
  EXPECT_TRUE(t.saisies[1].repere);
  EXPECT_EQ(t.saisies[1].ligne_debut, 8u);
  Texte u("avant ");
  u.ajoute(t);
  EXPECT_EQ(u.octets, "avant " + t.octets);
  EXPECT_EQ(u.saisies[0].debut, 14u);
  EXPECT_EQ(u.saisies[1].ligne_fin, 19u);
  Texte court;
  court += Saisie{"ab"};
  court.repere(10);
  EXPECT_EQ(court.octets, "ab  ");
  // Sans saisie, un repère n'est qu'un texte.
  Texte seul("x");
  seul.repere(2);
  EXPECT_EQ(seul.octets, "x  ");
  EXPECT_TRUE(seul.saisies.empty());
}

// Vers un terminal UTF-8 : le texte de Brolix est converti du Latin-1, une
// saisie en UTF-8 passe telle quelle, une saisie en Latin-1 est convertie,
// le repère compte par caractère sous une ligne qui passe. Ailleurs, les
// octets tels quels.
TEST(Flux, SaisiesAuTerminalUtf8) {
  const Texte t = "d\xE9j\xE0 : " + Saisie{"d\xC3\xA9j\xC3\xA0 F("} + "\n" + Saisie{"\xE9t\xE9"};
  Texte m = "Ligne 1 : " + Saisie{"/* d\xC3\xA9part */ F("};
  m += '\n';
  m.repere(14);
  m += "^\n";
  const std::string utf8 = ecrit(TAILLE_MAX_F, [&](Flux& f) {
    f.convertit_utf8(true);
    f.message(t);
    f.message(m);
    f.saisie("l\xE0");
  });
  EXPECT_EQ(utf8,
            "d\xC3\xA9j\xC3\xA0 : d\xC3\xA9j\xC3\xA0 F(\n\xC3\xA9t\xC3\xA9"
            "Ligne 1 : /* d\xC3\xA9part */ F(\n" +
                std::string(13, ' ') + "^\nl\xC3\xA0");
  const std::string tels = ecrit(TAILLE_MAX_F, [&](Flux& f) {
    f.message(t);
    f.message(m);
    f.saisie("l\xE0");
  });
  EXPECT_EQ(tels, t.octets + m.octets + "l\xE0");
}

// Au terminal, une ligne commencée est finie, une seule fois ; ailleurs,
// rien n'est ajouté.
TEST(Flux, FinitLigne) {
  EXPECT_EQ(ecrit(TAILLE_MAX_F,
                  [](Flux& f) {
                    f.au_terminal(true);
                    f.finit_ligne();  // rien d'écrit : rien à finir
                    f.texte("Motif F => F");
                    f.finit_ligne();
                    f.finit_ligne();
                    f.texte("suite\n");
                    f.vide();
                    f.finit_ligne();
                  }),
            "Motif F => F\nsuite\n");
  // Le dernier octet déjà parti du tampon compte aussi.
  EXPECT_EQ(ecrit(TAILLE_MAX_F,
                  [](Flux& f) {
                    f.au_terminal(true);
                    f.texte("F ");
                    f.vide();
                    f.finit_ligne();
                  }),
            "F \n");
  EXPECT_EQ(ecrit(TAILLE_MAX_F,
                  [](Flux& f) {
                    f.texte("Motif F => F");
                    f.finit_ligne();
                  }),
            "Motif F => F");
}

// La seule erreur : un arrêt s'écrit tel quel ; une faute à sa place
// qu'aucun lecteur n'a mise en texte garde sa place et son message.
TEST(Erreur, ArretEtFauteASaPlace) {
  struct Cas {
    Echec e;
    const char* attendu;
  } cas[] = {
      {Echec(Texte("erreur de pile\n")), "erreur de pile\n"},
      {Echec("boucle sans fin", {3, 4}, Echec::execution),
       "Ligne 3, colonne 5 : boucle sans fin\n"},
  };
  for (const Cas& c : cas) {
    Flux console;
    const std::string s = ecrit(
        64, [&](Flux& erreurs) { ecris_arret(console, erreurs, std::make_exception_ptr(c.e)); });
    EXPECT_EQ(s, c.attendu);
  }
}
