#include "sortie/recopie.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "sortie/signaux.hpp"
#include "sortie/temporaires.hpp"

namespace {

// Les n premiers octets de de, recopiés au début de vers.
bool copie(Systeme& sys, int de, int vers, off_t n) {
  char tampon[1 << 16];
  for (off_t pos = 0; pos < n;) {
    std::size_t voulu = static_cast<std::size_t>(
        n - pos < static_cast<off_t>(sizeof tampon) ? n - pos : static_cast<off_t>(sizeof tampon));
    ssize_t r = sys.pread(de, tampon, voulu, pos);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    if (sys.pwrite_tout(vers, tampon, static_cast<std::size_t>(r), pos) != 0) return false;
    pos += r;
  }
  return true;
}

// La cible pourra-t-elle recevoir n octets ? Réserve la place qui manque,
// sans changer la taille ni le contenu.
bool reserve(Systeme& sys, int f, off_t ancien, off_t n) {
  struct rlimit l;
  if (sys.getrlimit(RLIMIT_FSIZE, &l) == 0 && l.rlim_cur != RLIM_INFINITY &&
      static_cast<rlim_t>(n) > l.rlim_cur)
    return false;
  if (n <= ancien) return true;
  if (sys.fallocate(f, FALLOC_FL_KEEP_SIZE, 0, n) == 0) return true;
  if (errno != EOPNOTSUPP && errno != ENOSYS) return false;
  // Système de fichiers sans réservation : au moins la place libre, avec
  // une marge pour ses propres blocs.
  struct statvfs v;
  if (sys.fstatvfs(f, &v) != 0) return false;
  unsigned long long libre = static_cast<unsigned long long>(v.f_bavail) * v.f_frsize;
  unsigned long long manque = static_cast<unsigned long long>(n - ancien);
  return libre >= manque + manque / 32 + (1u << 20);
}

// Lieu où mettre l'ancien contenu de côté, signaux bloqués : nommé, pour
// qu'il survive à tout et puisse être repris à la main.
int sauvegarde(Systeme& sys, const LieuxRecopie& lieux, std::string& garde) {
  const char* reps[4];
  int n = 0;
  if (!lieux.ailleurs.empty()) reps[n++] = lieux.ailleurs.c_str();
  const char* autres[2];
  for (int i = 0, m = repertoires_temporaires(autres); i < m; ++i)
    if (lieux.ailleurs != autres[i]) reps[n++] = autres[i];
  if (!lieux.rep_cible.empty()) reps[n++] = lieux.rep_cible.c_str();
  for (int i = 0; i < n; ++i) {
    std::string t;
    int f = cree_libre(sys, reps[i], "brolix-ancien", t);
    if (f >= 0) {
      garde = t;
      return f;
    }
  }
  return -1;
}

}  // namespace

// Ne survivent pas : SIGKILL ou une erreur du disque qui empêche aussi la
// remise ; l'ancien contenu reste alors dans garde.
bool recopie(Systeme& sys, const LieuxRecopie& lieux, int source, std::string& garde) {
  garde.clear();
  off_t n = sys.lseek(source, 0, SEEK_END);
  if (n < 0) return false;
  int f = sys.open(lieux.nom, O_RDWR | O_CLOEXEC, 0);
  if (f < 0) return false;
  // L'attente du verrou reste interruptible : rien n'est encore touché.
  while (sys.flock(f, LOCK_EX) != 0)
    if (errno != EINTR) {
      sys.close(f);
      return false;
    }
  BloqueTout b;
  struct stat st;
  bool ok = sys.fstat(f, &st) == 0 && S_ISREG(st.st_mode) &&
            !(lieux.entree && meme_fichier(st, *lieux.entree)) && reserve(sys, f, st.st_size, n);
  int g = ok ? sauvegarde(sys, lieux, garde) : -1;
  if (g >= 0) {
    off_t ancien = st.st_size;
    if (!copie(sys, f, g, ancien)) {
      ok = false;
    } else {
      ok = copie(sys, source, f, n) && sys.ftruncate(f, n) == 0 && sys.fsync(f) == 0;
      if (!ok &&
          !(copie(sys, g, f, ancien) && sys.ftruncate(f, ancien) == 0 && sys.fsync(f) == 0)) {
        // La remise a échoué aussi : l'ancien contenu reste dans garde.
        sys.close(g);
        sys.close(f);
        return false;
      }
    }
    sys.close(g);
    sys.unlink(garde.c_str());
    garde.clear();
  } else {
    ok = false;
  }
  // Après un fsync réussi, une erreur de fermeture n'apprend plus rien.
  sys.close(f);
  if (ok) annonce(Interruption::en_place);
  return ok;
}
