#include "sortie/projection.hpp"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Fenêtres préparées d'avance par le fil qui en entame une : la réservation
// (qui met les pages à zéro sur un tmpfs) ne retarde pas les copies.
constexpr std::uint64_t D_AVANCE = 2;

}  // namespace

bool projection_utile(int fd) {
  struct stat st {};
  struct statfs sf {};
  return fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fstatfs(fd, &sf) == 0 &&
         sf.f_type == TMPFS_MAGIC;
}

Projection::Projection(int fd, std::uint64_t debut, Systeme& sys)
    : fd_(fd), debut_(debut), sys_(sys), plus_loin_(debut / FENETRE) {
  const std::string chemin = "/proc/self/fd/" + std::to_string(fd);
  rw_ = sys_.open(chemin.c_str(), O_RDWR | O_CLOEXEC, 0);
}

Projection::~Projection() {
  for (auto& [k, f] : fenetres_)
    if (f.base) ::munmap(f.base, FENETRE);
  if (rw_ >= 0) sys_.close(rw_);
}

std::uint64_t Projection::a_copier(std::uint64_t k) const {
  const std::uint64_t debut = k * FENETRE;
  return debut >= debut_ ? FENETRE : FENETRE - (debut_ - debut);
}

void Projection::prepare(std::uint64_t k, Fenetre& f, std::unique_lock<std::mutex>& v) {
  if (k >= plus_loin_) plus_loin_ = k + 1;
  v.unlock();
  const auto debut = static_cast<off_t>(k * FENETRE);
  void* p = MAP_FAILED;
  const int erreur = errno;
  if (sys_.fallocate(rw_, 0, debut, static_cast<off_t>(FENETRE)) == 0)
    p = ::mmap(nullptr, FENETRE, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, rw_, debut);
  errno = erreur;
  v.lock();
  f.base = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
  f.etat = f.base ? Fenetre::prete : Fenetre::refusee;
  pret_.notify_all();
}

Projection::Fenetre& Projection::prend(std::uint64_t k, std::unique_lock<std::mutex>& v) {
  auto [it, neuve] = fenetres_.try_emplace(k);
  Fenetre& f = it->second;
  ++f.usagers;
  if (neuve) {
    f.restant = a_copier(k);
    prepare(k, f, v);
  } else {
    pret_.wait(v, [&] { return f.etat != Fenetre::en_preparation; });
  }
  return f;
}

void Projection::devance(std::uint64_t k, std::unique_lock<std::mutex>& v) {
  for (std::uint64_t j = k + 1; j <= k + D_AVANCE; ++j) {
    if (j < plus_loin_) continue;
    auto [it, neuve] = fenetres_.try_emplace(j);
    if (!neuve) continue;
    it->second.restant = a_copier(j);
    prepare(j, it->second, v);
  }
}

void Projection::rend(std::uint64_t k, Fenetre& f, std::size_t n, std::unique_lock<std::mutex>& v) {
  --f.usagers;
  f.restant -= n;
  if (f.restant > 0 || f.usagers > 0) return;
  char* base = f.base;
  fenetres_.erase(k);
  if (base) {
    v.unlock();
    ::munmap(base, FENETRE);
    v.lock();
  }
}

bool Projection::copie(std::uint64_t position, const char* p, std::size_t n) {
  std::unique_lock<std::mutex> v(verrou_);
  while (n > 0) {
    const std::uint64_t k = position / FENETRE;
    const std::uint64_t dans = position - k * FENETRE;
    const std::size_t m = n < FENETRE - dans ? n : static_cast<std::size_t>(FENETRE - dans);
    Fenetre& f = prend(k, v);
    char* base = f.base;
    v.unlock();
    bool ok = true;
    if (base)
      std::memcpy(base + dans, p, m);
    else
      ok = sys_.pwrite_tout(fd_, p, m, static_cast<off_t>(position)) == 0;
    const int erreur = errno;
    v.lock();
    rend(k, f, m, v);
    if (!ok) {
      errno = erreur;
      return false;
    }
    devance(k, v);
    position += m;
    p += m;
    n -= m;
  }
  return true;
}

bool Projection::termine(std::uint64_t fin) {
  std::unique_lock<std::mutex> v(verrou_);
  for (auto& [k, f] : fenetres_)
    if (f.base) ::munmap(f.base, FENETRE);
  fenetres_.clear();
  v.unlock();
  // La taille réservée d'avance revient à celle du texte.
  return sys_.ftruncate(fd_, static_cast<off_t>(fin)) == 0 &&
         sys_.lseek(fd_, static_cast<off_t>(fin), SEEK_SET) >= 0;
}
