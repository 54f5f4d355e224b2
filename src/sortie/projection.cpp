#include "sortie/projection.hpp"

#include <fcntl.h>
#include <linux/magic.h>
#include <setjmp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Le saut du fil qui copie dans une fenêtre, pendant sa copie seulement :
// un SIGBUS (système plein) y ramène. Local au fil et de modèle local à
// l'exécutable : lisible sans risque dans le gestionnaire.
// volatile : la copie ne le lit pas, le compilateur ne doit pas en taire
// l'écriture.
thread_local sigjmp_buf* volatile saut_copie = nullptr;

void sur_sigbus(int s, siginfo_t*, void*) {
  if (saut_copie) siglongjmp(*saut_copie, 1);
  // Hors d'une copie : le SIGBUS de toujours.
  ::signal(s, SIG_DFL);
  ::raise(s);
}

// Copie n octets dans la projection ; faux si la page n'a pu être donnée
// (SIGBUS : plus de place). SA_NODEFER : le signal n'est pas retenu après le
// saut, sigsetjmp n'a pas à sauver le masque.
bool copie_gardee(char* vers, const char* p, std::size_t n) {
  sigjmp_buf saut;
  if (sigsetjmp(saut, 0) != 0) {
    saut_copie = nullptr;
    return false;
  }
  saut_copie = &saut;
  std::memcpy(vers, p, n);
  saut_copie = nullptr;
  return true;
}

}  // namespace

bool projection_utile(int fd) {
  struct stat st {};
  struct statfs sf {};
  return fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fstatfs(fd, &sf) == 0 &&
         sf.f_type == TMPFS_MAGIC;
}

Projection::Projection(int fd, std::uint64_t debut, Systeme& sys)
    : fd_(fd), debut_(debut), sys_(sys), taille_(debut) {
  const std::string chemin = "/proc/self/fd/" + std::to_string(fd);
  rw_ = sys_.open(chemin.c_str(), O_RDWR | O_CLOEXEC, 0);
  if (rw_ < 0) return;
  struct sigaction a {};
  a.sa_sigaction = sur_sigbus;
  a.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&a.sa_mask);
  garde_posee_ = ::sigaction(SIGBUS, &a, &ancienne_) == 0;
  if (!garde_posee_) {
    // Sans garde, pas de projection : un SIGBUS tuerait la course.
    sys_.close(rw_);
    rw_ = -1;
  }
}

Projection::~Projection() {
  for (auto& [k, f] : fenetres_)
    if (f.base) ::munmap(f.base, FENETRE);
  if (rw_ >= 0) sys_.close(rw_);
  if (garde_posee_) ::sigaction(SIGBUS, &ancienne_, nullptr);
}

std::uint64_t Projection::a_copier(std::uint64_t k) const {
  const std::uint64_t debut = k * FENETRE;
  return debut >= debut_ ? FENETRE : FENETRE - (debut_ - debut);
}

void Projection::prepare(std::uint64_t k, Fenetre& f, std::unique_lock<std::mutex>& v) {
  const int erreur = errno;
  // Le fichier couvre la fenêtre avant qu'elle soit projetée (une page
  // au-delà de sa fin donnerait SIGBUS) ; il ne rapetisse jamais ici.
  const std::uint64_t fin = (k + 1) * FENETRE;
  bool ok = true;
  if (fin > taille_) {
    ok = sys_.ftruncate(rw_, static_cast<off_t>(fin)) == 0;
    if (ok) taille_ = fin;
  }
  v.unlock();
  void* p = MAP_FAILED;
  if (ok)
    p = ::mmap(nullptr, FENETRE, PROT_READ | PROT_WRITE, MAP_SHARED, rw_,
               static_cast<off_t>(k * FENETRE));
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
    char* base = f.etat == Fenetre::prete ? f.base : nullptr;
    v.unlock();
    bool ok = base && copie_gardee(base + dans, p, m);
    if (!ok) {
      // Fenêtre refusée, ou plus de place pour une page : pwrite dit l'erreur
      // comme l'aurait dite write. Il peut allonger le fichier : compté
      // d'abord, pour qu'aucun ftruncate ne le raccourcisse sous lui.
      v.lock();
      if (base) f.etat = Fenetre::refusee;
      if (position + m > taille_) taille_ = position + m;
      v.unlock();
      ok = sys_.pwrite_tout(fd_, p, m, static_cast<off_t>(position)) == 0;
    }
    const int erreur = errno;
    v.lock();
    rend(k, f, m, v);
    if (!ok) {
      errno = erreur;
      return false;
    }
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
  // La taille donnée par fenêtres revient à celle du texte.
  return sys_.ftruncate(fd_, static_cast<off_t>(fin)) == 0 &&
         sys_.lseek(fd_, static_cast<off_t>(fin), SEEK_SET) >= 0;
}
