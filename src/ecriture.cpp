/*
 * Gathers output text in a buffer that drains to a descriptor or into a string, and turns the
 * exception that ends a run into lines on standard error. A full buffer goes through vide_tampon
 * to ecris, which picks between memory and ecris_tout. A failed write only sets a flag, so a
 * caller has to flush and then test en_erreur to learn of it.
 */
#include "ecriture.hpp"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <new>
#include <stdexcept>

const char* const MESSAGE_ALLOCATION = "defaut d'allocation de memoire - arret\n";

void echec(std::string lignes) { throw Echec(std::move(lignes)); }

// A write may take fewer bytes than asked: with n at 10 and 4 accepted, p moves on by 4 and 6
// remain. An interrupted call is simply tried again.
bool ecris_tout(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t r = ::write(fd, p, n);
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

// The capacity never goes below TAILLE_MAX_F, because nombre formats straight into the buffer and
// counts on an emptied one to hold a whole number.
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
  if (!erreur_ && !ecris_tout(fd_, p, n)) erreur_ = true;
}

void Flux::vide_tampon() {
  std::size_t n = pos_;
  pos_ = 0;
  ecris(tampon_, n);
}

void Flux::vide() { vide_tampon(); }

std::string Flux::contenu() const { return memoire_ + std::string(tampon_, pos_); }

// The console is flushed first so that the text already produced comes out before the error lines.
void ecris_erreur(Flux& console, std::string_view lignes) {
  console.vide();
  ecris_tout(2, lignes.data(), lignes.size());
}

void ecris_arret(Flux& console, std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const Echec& x) {
    ecris_erreur(console, x.lignes);
  } catch (const std::bad_alloc&) {
    ecris_erreur(console, MESSAGE_ALLOCATION);
  } catch (const std::length_error&) {
    // Une taille que le conteneur ne peut pas prendre : de la mémoire aussi.
    ecris_erreur(console, MESSAGE_ALLOCATION);
  } catch (const std::exception& x) {
    ecris_erreur(console, "Erreur interne : ");
    ecris_erreur(console, x.what());
    ecris_erreur(console, "\nArret du programme\n");
  } catch (...) {
    ecris_erreur(console, "Erreur interne inconnue\nArret du programme\n");
  }
}
