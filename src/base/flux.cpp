/*
 * Gathers output bytes in a buffer and sends them to a descriptor, a string in memory or a relay.
 * When the buffer fills or is emptied, vide_tampon passes it to ecris, which picks the
 * destination; a relayed stream instead swaps its full buffer for another. Latin-1 becomes UTF-8
 * only as bytes leave the buffer, so user bytes that must stay intact are written separately,
 * after what was waiting. Failed writes to the descriptor end in faute, which notes them and
 * throws if a message was set.
 */
#include "base/flux.hpp"

#include "base/erreur.hpp"

#include <langinfo.h>
#include <sys/uio.h>
#include <unistd.h>

#include <vector>

#include <clocale>

#include <cerrno>
#include <charconv>

bool ecris_tranches(int fd, iovec* v, std::size_t n, long long position) {
  // Empty slices are skipped here and after each write: a batch holding nothing else would return
  // 0, which is taken below as a failure.
  std::size_t i = 0;
  while (i < n && v[i].iov_len == 0) ++i;
  while (i < n) {
    // 1024 is the Linux limit on slices per call; 3000 slices need at least three calls.
    const int k = static_cast<int>(n - i < 1024 ? n - i : 1024);
    const ssize_t r = position < 0 ? ::writev(fd, v + i, k)
                                   : ::pwritev(fd, v + i, k, static_cast<off_t>(position));
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) return false;
    if (position >= 0) position += r;
    // With slices of 10 and 20 bytes and r = 15, the first is used up, reste falls to 5, and the
    // second resumes 5 bytes further on with 15 left.
    auto reste = static_cast<std::size_t>(r);
    while (i < n && reste >= v[i].iov_len) reste -= v[i++].iov_len;
    if (reste > 0) {
      v[i].iov_base = static_cast<char*>(v[i].iov_base) + reste;
      v[i].iov_len -= reste;
    }
    while (i < n && v[i].iov_len == 0) ++i;
  }
  return true;
}

bool ecris_tout(int fd, const char* p, std::size_t n, long long position) {
  iovec v{const_cast<char*>(p), n};
  return ecris_tranches(fd, &v, 1, position);
}

Flux::Flux(int fd, std::size_t taille)
    : tampon_(new char[taille < TAILLE_MAX_F ? TAILLE_MAX_F : taille]),
      cap_(taille < TAILLE_MAX_F ? TAILLE_MAX_F : taille),
      fd_(fd) {}

Flux::Flux(Relais& r, std::size_t taille)
    : tampon_(nullptr), cap_(taille < TAILLE_MAX_F ? TAILLE_MAX_F : taille), fd_(-1), relais_(&r) {
  tampon_ = r.echange(nullptr, 0);
}

// Does not write what is still in the buffer: vide must be called before if those bytes matter.
Flux::~Flux() {
  if (relais_)
    relais_->rend(tampon_);
  else
    delete[] tampon_;
}

void Flux::entier(std::uint32_t v) {
  char t[16];
  auto r = std::to_chars(t, t + sizeof t, v);
  texte(std::string_view(t, static_cast<std::size_t>(r.ptr - t)));
}

void Flux::ecris(const char* p, std::size_t n, bool tels_quels) {
  if (n > 0) dernier_ = p[n - 1];
  if (relais_) {
    // Relayé : tout passe par les tampons.
    while (n > 0) {
      if (pos_ == cap_) vide_tampon();
      const std::size_t k = n < cap_ - pos_ ? n : cap_ - pos_;
      std::memcpy(tampon_ + pos_, p, k);
      pos_ += k;
      p += k;
      n -= k;
    }
    return;
  }
  // Counted before conversion, and even if the write then fails: octets() reports bytes received,
  // not bytes written.
  ecrits_ += n;
  if (fd_ < 0) {
    memoire_.append(p, n);
    return;
  }
  // Après une erreur on n'insiste pas : la sortie est perdue, on le sait.
  if (erreur_) return;
  if (!utf8_ || tels_quels) {
    if (!ecris_tout(fd_, p, n)) faute();
    return;
  }
  // Vers un terminal UTF-8 : chaque octet de 128 à 255 devient deux octets ;
  // les suites ASCII passent telles quelles.
  char t[8192];
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    // One input byte can give two output bytes, so room for both is needed before converting it.
    if (k + 2 > sizeof t) {
      if (!ecris_tout(fd_, t, k)) faute();
      k = 0;
    }
    if (c < 0x80) {
      t[k++] = static_cast<char>(c);
    } else {
      // 0xE9 gives 0xC3 then 0xA9: its two high bits go in the first byte, its six low bits in the
      // second.
      t[k++] = static_cast<char>(0xC0 | (c >> 6));
      t[k++] = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  if (!erreur_ && !ecris_tout(fd_, t, k)) faute();
}

void Flux::direct(const std::string_view* textes, std::size_t n) {
  vide_tampon();
  // These modes need the conversion, memory or relay handling in ecris; only a plain descriptor
  // can take the slices as they are.
  if (fd_ < 0 || utf8_ || relais_) {
    for (std::size_t i = 0; i < n; ++i) ecris(textes[i].data(), textes[i].size());
    return;
  }
  std::vector<iovec> v;
  v.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    ecrits_ += textes[i].size();
    if (!textes[i].empty()) dernier_ = textes[i].back();
    v.push_back({const_cast<char*>(textes[i].data()), textes[i].size()});
  }
  if (!erreur_ && !ecris_tranches(fd_, v.data(), v.size())) faute();
}

void Flux::saisie(std::string_view s) {
  if (!utf8_ || !hors_ascii(s) || !est_utf8(s)) {
    texte(s);
    return;
  }
  // Le tampon attend sa conversion : il part d'abord, la saisie ensuite.
  vide_tampon();
  ecris(s.data(), s.size(), true);
}

void Flux::repere(std::string_view ligne, std::size_t n) {
  // The same test as in saisie, so that the blanks are counted the way the quoted line is shown.
  const bool caracteres = utf8_ && hors_ascii(ligne) && est_utf8(ligne);
  for (std::size_t i = 0; i < n && i < ligne.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(ligne[i]);
    // Un octet de suite d'UTF-8 n'ouvre pas de colonne.
    if (caracteres && (c & 0xC0) == 0x80) continue;
    car(c == '\t' ? '\t' : ' ');
  }
}

// The slices must be in order and must not overlap, since the text between two of them is cut from
// i to r.debut.
void Flux::message(std::string_view octets, const std::vector<Tranche>& saisies) {
  std::size_t i = 0;
  for (const Tranche& r : saisies) {
    texte(octets.substr(i, r.debut - i));
    if (r.repere)
      repere(octets.substr(r.ligne_debut, r.ligne_fin - r.ligne_debut), r.fin - r.debut);
    else
      saisie(octets.substr(r.debut, r.fin - r.debut));
    i = r.fin;
  }
  texte(octets.substr(i));
}

void Flux::faute() {
  erreur_ = true;
  if (arret_) echec(arret_);
}

bool terminal_utf8(int fd) {
  if (!::isatty(fd)) return false;
  // La langue de l'utilisateur le temps de lire son jeu de caractères, puis
  // retour à "C" : rien d'autre dans Brolix ne dépend de la langue.
  if (!std::setlocale(LC_CTYPE, "")) return false;
  const char* jeu = ::nl_langinfo(CODESET);
  // Compared before the locale is restored, because setlocale may overwrite the string that jeu
  // points to.
  const bool utf8 = jeu && (std::strcmp(jeu, "UTF-8") == 0 || std::strcmp(jeu, "utf8") == 0);
  std::setlocale(LC_CTYPE, "C");
  return utf8;
}

void Flux::vide_tampon() {
  std::size_t n = pos_;
  if (relais_) {
    if (n == 0) return;
    dernier_ = tampon_[n - 1];
    // If the exchange throws, pos_ and ecrits_ have not moved and the full buffer still belongs to
    // this stream.
    tampon_ = relais_->echange(tampon_, n);
    ecrits_ += n;
    pos_ = 0;
    return;
  }
  // Reset before writing: ecris may throw, and it adds these n bytes to ecrits_, so octets() would
  // otherwise count them twice.
  pos_ = 0;
  ecris(tampon_, n);
}

void Flux::vide() { vide_tampon(); }

std::string Flux::contenu() const { return memoire_ + std::string(tampon_, pos_); }
