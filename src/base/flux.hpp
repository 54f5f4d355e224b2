// flux : les tampons de sortie.
//
// Toute la sortie (console et fichier scène) passe par un Flux : un grand
// tampon vidé par write(2), jamais un appel stdio par nombre.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/nombre.hpp"
#include "base/texte.hpp"

struct iovec;

// Écrit les tranches v[0..n) sur fd, à la suite, ou à partir de position
// si elle n'est pas négative ; reprend après EINTR et après une écriture
// partielle (v est alors avancé). Faux sur une erreur. La seule boucle
// d'écriture du programme.
bool ecris_tranches(int fd, struct iovec* v, std::size_t n, long long position = -1);

// Les n octets de p sur fd, de même.
bool ecris_tout(int fd, const char* p, std::size_t n, long long position = -1);

// Qui reçoit les tampons pleins d'un Flux relayé (les morceaux d'une course
// partagée entre plusieurs fils).
class Relais {
 public:
  // Prend le tampon plein (n octets, n peut être nul) et rend le suivant,
  // de même taille ; peut attendre, ou lever une exception (le tampon plein
  // reste alors au flux).
  virtual char* echange(char* plein, std::size_t n) = 0;
  // Reprend le tampon d'un flux qui disparaît.
  virtual void rend(char* tampon) = 0;

 protected:
  ~Relais() = default;
};

// Sortie tamponnée vers un descripteur, accumulée en mémoire, ou relayée.
class Flux {
 public:
  // Sur un descripteur ouvert (non possédé) ; fd < 0 : accumule en mémoire.
  explicit Flux(int fd = -1, std::size_t taille = 1 << 20);
  // Relayé : les tampons de taille octets viennent de r et lui reviennent.
  Flux(Relais& r, std::size_t taille);
  ~Flux();
  Flux(const Flux&) = delete;
  Flux& operator=(const Flux&) = delete;

  // Un octet.
  void car(char c) {
    if (pos_ == cap_) vide_tampon();
    tampon_[pos_++] = c;
  }
  // Deux octets d'un coup (l'écho "%c ").
  void deux(char a, char b) {
    if (cap_ - pos_ < 2) vide_tampon();
    tampon_[pos_] = a;
    tampon_[pos_ + 1] = b;
    pos_ += 2;
  }
  // Un texte ; plus grand que le tampon, il part directement.
  void texte(std::string_view s) {
    if (s.size() > cap_ - pos_) {
      vide_tampon();
      if (s.size() > cap_) {
        ecris(s.data(), s.size());
        return;
      }
    }
    std::memcpy(tampon_ + pos_, s.data(), s.size());
    pos_ += s.size();
  }
  // Une place d'au moins n octets au bout du tampon (n au plus sa
  // capacité), à remplir sur place puis à valider par ajoute(k) : un texte
  // fait morceau par morceau sans copie.
  char* place(std::size_t n) {
    if (cap_ - pos_ < n) vide_tampon();
    return tampon_ + pos_;
  }
  void ajoute(std::size_t k) { pos_ += k; }
  std::size_t capacite() const { return cap_; }
  // "%f" de glibc, octet pour octet.
  void nombre(double v) {
    if (cap_ - pos_ < TAILLE_MAX_F) vide_tampon();
    pos_ = static_cast<std::size_t>(ecris_f(tampon_ + pos_, v) - tampon_);
  }
  // "%u"
  void entier(std::uint32_t v);
  // De grands textes écrits à la suite sans passer par le tampon (vidé
  // d'abord), en aussi peu d'appels système que possible.
  void direct(const std::string_view* textes, std::size_t n);

  // n octets écrits à sa suite hors du flux, tampon vide (une projection du
  // fichier, par plusieurs fils), le dernier valant dernier : comptés comme
  // les siens.
  void compte_ailleurs(std::uint64_t n, char dernier) {
    ecrits_ += n;
    if (n) dernier_ = dernier;
  }
  // Une écriture hors du flux a échoué : comme si la sienne avait échoué.
  void faute_ailleurs() { faute(); }

  // Écrit le tampon ; les erreurs sont notées, et signalées seulement si
  // arrete_sur_erreur l'a demandé.
  void vide();
  // Vrai si une écriture a échoué depuis la création.
  bool en_erreur() const { return erreur_; }
  // Dès qu'une écriture échoue, lever Echec avec ce message (nullptr : ne
  // rien lever, noter seulement). Un fichier scène qui ne peut plus rien
  // recevoir arrête la dérivation tout de suite.
  void arrete_sur_erreur(const char* message) { arret_ = message; }
  // Le descripteur (négatif en mode mémoire).
  int fd() const { return fd_; }
  // Change de descripteur sans vider le tampon.
  void change_fd(int fd) { fd_ = fd; }
  // Octets reçus depuis la création (tampon compris), avant conversion.
  std::uint64_t octets() const { return ecrits_ + pos_; }
  // Convertit le Latin-1 en UTF-8 en écrivant (un terminal UTF-8).
  void convertit_utf8(bool oui) { utf8_ = oui; }
  // Des octets de l'utilisateur (une ligne de son fichier, un mot, un nom) :
  // vers un terminal UTF-8, tels quels s'ils sont de l'UTF-8 valide,
  // convertis du Latin-1 sinon ; ailleurs, tels quels, comme texte().
  void saisie(std::string_view s);
  // Les blancs d'un repère sous les n premiers octets de la ligne citée
  // (les tabulations gardées) : un par octet, ou un par caractère quand la
  // ligne passe en UTF-8, pour que le ^ tombe sous sa colonne.
  void repere(std::string_view ligne, std::size_t n);
  // Un texte dont les tranches de l'utilisateur sont des saisies.
  void message(std::string_view octets, const std::vector<Tranche>& saisies);
  void message(const Texte& t) { message(t.octets, t.saisies); }
  // Le flux écrit sur un terminal (la console quand la sortie standard en
  // est un) : finit_ligne y a un sens.
  void au_terminal(bool oui) { terminal_ = oui; }
  // Au terminal, finit la ligne commencée (un saut de ligne si le dernier
  // octet reçu n'en est pas un), avant ce qui doit commencer la sienne ;
  // ailleurs rien : un fichier ou un tube reçoit les octets de toujours.
  void finit_ligne() {
    if (terminal_ && (pos_ ? tampon_[pos_ - 1] : dernier_) != '\n') car('\n');
  }
  // Contenu accumulé (mode mémoire), tampon compris.
  std::string contenu() const;
  // Oublie ce qui reste dans le tampon (sortie abandonnée).
  void jette() { pos_ = 0; }

 private:
  void vide_tampon();
  // Écrit n octets, convertis du Latin-1 vers un terminal UTF-8 sauf si
  // tels_quels.
  void ecris(const char* p, std::size_t n, bool tels_quels = false);
  void faute();

  char* tampon_;
  std::size_t pos_ = 0;
  std::size_t cap_;
  int fd_;
  Relais* relais_ = nullptr;
  bool erreur_ = false;
  const char* arret_ = nullptr;
  bool utf8_ = false;
  bool terminal_ = false;
  char dernier_ = '\n';  // le dernier octet sorti du tampon
  std::uint64_t ecrits_ = 0;
  std::string memoire_;
};

// Vrai si fd est un terminal et que la langue de l'utilisateur (LC_CTYPE,
// LC_ALL, LANG) écrit en UTF-8 : ce qu'on y écrit doit alors être converti.
bool terminal_utf8(int fd);
