// systeme : les appels système du fichier scène, derrière une interface.
//
// FichierScene et ses aides ne parlent au noyau que par un Systeme : une
// méthode par appel, mêmes arguments, même résultat (-1 et errno en cas
// d'erreur). Le vrai (systeme_reel) les passe tels quels ; un test en met un
// autre devant pour faire échouer un appel choisi. Un appel par opération
// sur un fichier, jamais par octet : le texte de la scène va au descripteur
// par le Flux, sans passer par ici.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <ctime>

struct rlimit;
struct statvfs;

class Systeme {
 public:
  virtual int stat(const char* chemin, struct stat* st) = 0;
  virtual int lstat(const char* chemin, struct stat* st) = 0;
  virtual int fstat(int fd, struct stat* st) = 0;
  virtual int access(const char* chemin, int mode) = 0;
  virtual int open(const char* chemin, int drapeaux, mode_t droits) = 0;
  virtual int close(int fd) = 0;
  virtual ssize_t readlink(const char* chemin, char* tampon, std::size_t taille) = 0;
  virtual int linkat(int rep_de, const char* de, int rep_vers, const char* vers, int drapeaux) = 0;
  virtual int rename(const char* de, const char* vers) = 0;
  virtual int unlink(const char* chemin) = 0;
  virtual int fchown(int fd, uid_t uid, gid_t gid) = 0;
  virtual int fchmod(int fd, mode_t droits) = 0;
  virtual int flock(int fd, int operation) = 0;
  virtual int fallocate(int fd, int mode, off_t debut, off_t longueur) = 0;
  virtual int fstatvfs(int fd, struct statvfs* v) = 0;
  // La ressource est une constante RLIMIT_*.
  virtual int getrlimit(int ressource, struct rlimit* l) = 0;
  virtual int ftruncate(int fd, off_t taille) = 0;
  virtual int fsync(int fd) = 0;
  virtual off_t lseek(int fd, off_t position, int depuis) = 0;
  virtual ssize_t pread(int fd, void* tampon, std::size_t n, off_t position) = 0;
  // Les n octets de p à partir de position, par pwritev jusqu'au dernier
  // (ecris_tout de base/flux) : 0, ou -1 et errno (inchangé si le fichier
  // n'accepte plus rien).
  virtual int pwrite_tout(int fd, const char* p, std::size_t n, off_t position) = 0;
  // fcntl(fd, F_DUPFD_CLOEXEC, minimum)
  virtual int dup_cloexec(int fd, int minimum) = 0;
  virtual int clock_gettime(clockid_t horloge, struct timespec* t) = 0;

 protected:
  ~Systeme() = default;
};

// Le noyau lui-même ; sans état, partagé par toutes les courses.
Systeme& systeme_reel();
