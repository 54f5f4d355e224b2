#include "ecriture.hpp"

#include <unistd.h>

#include <cerrno>
#include <charconv>

const char* const MESSAGE_ALLOCATION = "defaut d'allocation de memoire - arret\n";

void echec(std::string lignes) { throw Echec{std::move(lignes)}; }

Flux::Flux(int fd, std::size_t taille)
    : tampon_(new char[taille < TAILLE_MAX_F ? TAILLE_MAX_F : taille]),
      cap_(taille < TAILLE_MAX_F ? TAILLE_MAX_F : taille),
      fd_(fd) {}

Flux::~Flux() { delete[] tampon_; }

void Flux::entier(std::uint32_t v) {
  char t[16];
  auto r = std::to_chars(t, t + sizeof t, v);
  texte(std::string_view(t, static_cast<std::size_t>(r.ptr - t)));
}

void Flux::ecris(const char* p, std::size_t n) {
  if (fd_ < 0) {
    memoire_.append(p, n);
    return;
  }
  // Après une erreur on n'insiste pas : la sortie est perdue, on le sait.
  while (n > 0 && !erreur_) {
    ssize_t r = ::write(fd_, p, n);
    if (r < 0) {
      if (errno == EINTR) continue;
      erreur_ = true;
      break;
    }
    p += r;
    n -= static_cast<std::size_t>(r);
  }
}

void Flux::vide_tampon() {
  std::size_t n = pos_;
  pos_ = 0;
  ecris(tampon_, n);
}

void Flux::vide() { vide_tampon(); }

std::string Flux::contenu() const {
  return memoire_ + std::string(tampon_, pos_);
}

Flux& console() {
  static Flux f(1);
  return f;
}

void ecris_erreur(std::string_view lignes) {
  console().vide();
  const char* p = lignes.data();
  std::size_t n = lignes.size();
  while (n > 0) {
    ssize_t r = ::write(2, p, n);
    if (r < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += r;
    n -= static_cast<std::size_t>(r);
  }
}
