/*
 * Writes the scene into a temporary file and puts it in the place of the target only when the run
 * closes it successfully. The constructor chooses one of several routes: an unnamed file, a hidden
 * named file beside the target, a copy kept elsewhere, or writing in place. The flags it sets tell
 * ferme how to finish and abandonne what to throw away. If ferme has not completed, the destructor
 * gives up the pending output.
 */
#include "fichier.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// The directory that goes with each form of path: "a/b" gives "a", "/b" gives "/" and a bare "b"
// gives ".".
std::string repertoire_de(const std::string& chemin) {
  std::size_t i = chemin.rfind('/');
  if (i == std::string::npos) return ".";
  if (i == 0) return "/";
  return chemin.substr(0, i);
}

std::string base_de(const std::string& chemin) {
  std::size_t i = chemin.rfind('/');
  return i == std::string::npos ? chemin : chemin.substr(i + 1);
}

// Suit les liens symboliques jusqu'au fichier visé (qui peut ne pas exister).
std::string suit_liens(const std::string& nom) {
  std::string chemin = nom;
  // The bound of 40 ends a loop of links that point at one another. A path that does not exist
  // makes lstat fail, which leaves the loop with the name to create.
  for (int i = 0; i < 40; ++i) {
    struct stat l;
    if (::lstat(chemin.c_str(), &l) != 0 || !S_ISLNK(l.st_mode)) break;
    char t[4096];
    ssize_t n = ::readlink(chemin.c_str(), t, sizeof t - 1);
    if (n < 0) break;
    t[n] = 0;
    // A relative link is read from the directory that holds it: "d/l" pointing to "x" becomes
    // "d/x".
    if (t[0] == '/' || chemin.find('/') == std::string::npos)
      chemin = t;
    else
      chemin = repertoire_de(chemin) + "/" + t;
  }
  return chemin;
}

// Un nom caché libre à côté de la cible.
std::string nom_temporaire(const std::string& cible, unsigned essai) {
  static unsigned compteur = 0;
  char suffixe[64];
  // The process number separates concurrent runs, and the counter separates successive calls
  // within one run.
  std::snprintf(suffixe, sizeof suffixe, ".%ld.%u.%u", static_cast<long>(::getpid()),
                ++compteur, essai ^ static_cast<unsigned>(std::time(nullptr)));
  std::string rep = repertoire_de(cible);
  return (rep == "/" ? std::string("/") : rep + "/") + "." + base_de(cible) + suffixe +
         ".tmp";
}

[[noreturn]] void impossible(const char* nom) {
  echec(std::string("Impossible d'ouvrir le fichier ") + nom + "\n");
}

}  // namespace

FichierScene::FichierScene(const char* nom, const char* entree) {
  cible_ = suit_liens(nom);
  struct stat st;
  bool existe = ::stat(cible_.c_str(), &st) == 0;
  // Seul un fichier ordinaire peut être écrasé ; un terminal partagé par
  // l'entrée et la sortie n'est pas une collision.
  if (existe && entree && S_ISREG(st.st_mode)) {
    // Device and inode are compared rather than names, so another path or a hard link to the
    // definition file is recognised too.
    struct stat se;
    if (::stat(entree, &se) == 0 && se.st_dev == st.st_dev && se.st_ino == st.st_ino)
      echec(std::string("Le fichier de sortie ") + nom + " est le fichier d'entree\n");
  }
  int fd = -1;
  if (existe && !S_ISREG(st.st_mode)) {
    // Périphérique, tube... : écrit en place, comme fopen "w".
    fd = ::open(nom, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) impossible(nom);
    direct_ = true;
    flux_.change_fd(fd);
    return;
  }
  // Un fichier que fopen "w" ne pourrait pas ouvrir n'est pas remplacé.
  if (existe && ::access(cible_.c_str(), W_OK) != 0) impossible(nom);
  std::string rep = repertoire_de(cible_);
#ifdef O_TMPFILE
  // ferme names the unnamed file through /proc/self/fd, so this route is taken only when that
  // directory can be reached.
  if (::access("/proc/self/fd", X_OK) == 0) {
    fd = ::open(rep.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) anonyme_ = true;
  }
#endif
  for (unsigned essai = 0; fd < 0 && essai < 100; ++essai) {
    std::string t = nom_temporaire(cible_, essai);
    // O_EXCL refuses a name already taken, and only that refusal is worth another attempt; any
    // other error would come back with every name.
    fd = ::open(t.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      temporaire_ = t;
    } else if (errno != EEXIST) {
      break;
    }
  }
  if (fd < 0 && existe) {
    // Répertoire fermé mais fichier inscriptible : le texte attend dans un
    // temporaire anonyme hors du répertoire, et n'est recopié dans la cible
    // qu'une fois la course réussie.
    fd = temporaire_ailleurs();
    if (fd >= 0) {
      copie_ = true;
    } else {
      fd = ::open(cible_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      direct_ = true;
    }
  }
  if (fd < 0) impossible(nom);
  flux_.change_fd(fd);
}

int FichierScene::temporaire_ailleurs() {
  const char* rep = "/tmp";
#ifdef O_TMPFILE
  int fd = ::open(rep, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  for (unsigned essai = 0; essai < 100; ++essai) {
    std::string t = nom_temporaire(std::string(rep) + "/brolix", essai);
    // Opened for reading as well, since recopie reads the text back. Once unlinked, the file lives
    // only as long as its descriptor, so nothing has to be removed later.
    int f = ::open(t.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (f >= 0) {
      ::unlink(t.c_str());
      return f;
    }
    if (errno != EEXIST) break;
  }
  return -1;
}

// Recopie le temporaire dans la cible, vidée seulement maintenant.
bool FichierScene::recopie(int source) {
  int cible = ::open(cible_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (cible < 0) return false;
  // Writing left the offset at the end of the temporary, so it must be rewound or the copy would
  // read nothing.
  bool ok = ::lseek(source, 0, SEEK_SET) == 0;
  char tampon[1 << 16];
  while (ok) {
    ssize_t n = ::read(source, tampon, sizeof tampon);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Zero bytes read is the normal end of the file, while a negative count is a failure.
      ok = n == 0;
      break;
    }
    for (ssize_t fait = 0; ok && fait < n;) {
      ssize_t w = ::write(cible, tampon + fait, static_cast<std::size_t>(n - fait));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) ok = false;
      else fait += w;
    }
  }
  if (::close(cible) != 0) ok = false;
  return ok;
}

void FichierScene::abandonne() {
  int fd = flux_.fd();
  // Written in place, the buffered text still goes out; on the other routes it is dropped along
  // with the temporary.
  if (direct_) flux_.vide();
  flux_.jette();
  if (fd >= 0) ::close(fd);
  flux_.change_fd(-1);
  if (!temporaire_.empty()) ::unlink(temporaire_.c_str());
  temporaire_.clear();
  fini_ = true;
}

FichierScene::~FichierScene() {
  if (!fini_) abandonne();
}

void FichierScene::ferme() {
  flux_.vide();
  bool erreur = flux_.en_erreur();
  int fd = flux_.fd();
  if (!erreur && anonyme_) {
    // Le fichier anonyme reçoit un nom caché, puis remplace la cible.
    std::string proc = "/proc/self/fd/" + std::to_string(fd);
    // Failure is assumed until a link succeeds, so running out of names or meeting another error
    // leaves it set.
    erreur = true;
    for (unsigned essai = 0; essai < 100; ++essai) {
      std::string t = nom_temporaire(cible_, essai);
      if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, t.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temporaire_ = t;
        erreur = false;
        break;
      }
      if (errno != EEXIST) break;
    }
  }
  if (!erreur && copie_ && !recopie(fd)) erreur = true;
  flux_.change_fd(-1);
  if (::close(fd) != 0) erreur = true;
  // The temporary was created in the directory of the target, so the rename stays on one file
  // system and swaps the old scene for the new in one step.
  if (!erreur && !direct_ && !copie_ && ::rename(temporaire_.c_str(), cible_.c_str()) != 0)
    erreur = true;
  if (erreur) {
    if (!temporaire_.empty()) ::unlink(temporaire_.c_str());
    temporaire_.clear();
    // Set before echec throws, otherwise the destructor would call abandonne on an output already
    // closed.
    fini_ = true;
    echec("BEEEP : ERREUR DE CLOTURE\n");
  }
  temporaire_.clear();
  fini_ = true;
}

