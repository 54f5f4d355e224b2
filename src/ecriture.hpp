// ecriture : tampons de sortie et voie unique des erreurs.
//
// Toute la sortie (console et fichier scène) passe par un Flux : un grand
// tampon vidé par write(2), jamais un appel stdio par nombre.
// Toute erreur passe par echec() : l'exception remonte jusqu'à main, qui vide
// la console, écrit les lignes sur la sortie d'erreur et rend le statut 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "nombre.hpp"

// Fin de la course sur erreur : les lignes exactes à écrire sur stderr.
struct Echec {
  std::string lignes;
};

[[noreturn]] void echec(std::string lignes);

// Message de manque de mémoire, commun à tout le programme.
extern const char* const MESSAGE_ALLOCATION;

class Flux {
 public:
  // Sur un descripteur ouvert (non possédé) ; fd < 0 : accumule en mémoire.
  explicit Flux(int fd = -1, std::size_t taille = 1 << 20);
  ~Flux();
  Flux(const Flux&) = delete;
  Flux& operator=(const Flux&) = delete;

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
  // "%f" de glibc, octet pour octet.
  void nombre(double v) {
    if (cap_ - pos_ < TAILLE_MAX_F) vide_tampon();
    pos_ = static_cast<std::size_t>(ecris_f(tampon_ + pos_, v) - tampon_);
  }
  // "%u"
  void entier(std::uint32_t v);

  // Écrit le tampon ; les erreurs sont notées, pas signalées.
  void vide();
  bool en_erreur() const { return erreur_; }
  int fd() const { return fd_; }
  void change_fd(int fd) { fd_ = fd; }
  // Contenu accumulé (mode mémoire), tampon compris.
  std::string contenu() const;
  // Oublie ce qui reste dans le tampon (sortie abandonnée).
  void jette() { pos_ = 0; }

 private:
  void vide_tampon();
  void ecris(const char* p, std::size_t n);

  char* tampon_;
  std::size_t pos_ = 0;
  std::size_t cap_;
  int fd_;
  bool erreur_ = false;
  std::string memoire_;
};

// La console (sortie standard, descripteur 1), tamponnée.
Flux& console();

// Écrit tel quel sur la sortie d'erreur, après avoir vidé la console.
void ecris_erreur(std::string_view lignes);
