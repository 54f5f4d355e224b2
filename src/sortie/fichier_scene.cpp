#include "sortie/fichier_scene.hpp"

#include "base/erreur.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

namespace {

const char* const MESSAGE_CLOTURE = "BEEEP : ERREUR DE CLOTURE\n";

// --- Signaux -----------------------------------------------------------------

constexpr int SIGNAUX_ARRET[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int NOMBRE_SIGNAUX = sizeof SIGNAUX_ARRET / sizeof SIGNAUX_ARRET[0];

const char* const INTERROMPU_CONSERVE =
    "Course interrompue : le fichier scene precedent est conserve\n";
const char* const INTERROMPU_AUCUN = "Course interrompue : aucun fichier scene n'est cree\n";
const char* const INTERROMPU_EN_PLACE = "Course interrompue : la scene ecrite est incomplete\n";
const char* const INTERROMPU_FINI =
    "Course interrompue : le nouveau fichier scene est deja en place\n";

// Ce que lit le gestionnaire de signal. Un gestionnaire n'a que des variables
// de portée fichier pour savoir quoi effacer : c'est le seul endroit du
// programme où l'on s'en sert. Elles ne changent que signaux bloqués.
char temporaire_signal[PATH_MAX];  // vide : rien à effacer
const char* message_signal = INTERROMPU_AUCUN;
struct sigaction anciens_signaux[NOMBRE_SIGNAUX];
int installations = 0;

// Appels sûrs dans un gestionnaire seulement : unlink, write, _exit.
extern "C" void sur_signal(int) {
  if (temporaire_signal[0]) ::unlink(temporaire_signal);
  const char* m = message_signal;
  std::size_t n = 0;
  while (m[n]) ++n;
  ssize_t r = ::write(2, m, n);
  (void)r;
  ::_exit(1);
}

// Un signal ignoré au lancement (nohup, tâche de fond) le reste.
void installe_signaux() {
  if (installations++ > 0) return;
  struct sigaction sa {};
  sa.sa_handler = sur_signal;
  sigfillset(&sa.sa_mask);
  for (int i = 0; i < NOMBRE_SIGNAUX; ++i) {
    ::sigaction(SIGNAUX_ARRET[i], nullptr, &anciens_signaux[i]);
    if (anciens_signaux[i].sa_handler != SIG_IGN) ::sigaction(SIGNAUX_ARRET[i], &sa, nullptr);
  }
}

void rend_signaux() {
  if (installations == 0 || --installations > 0) return;
  for (int i = 0; i < NOMBRE_SIGNAUX; ++i)
    ::sigaction(SIGNAUX_ARRET[i], &anciens_signaux[i], nullptr);
}

// Tous les signaux qu'on peut retenir sont retenus le temps d'une portée :
// création et inscription d'un temporaire nommé, mise en place, recopie. Les
// fautes du programme lui-même (SIGSEGV...) restent fatales.
class Bloque {
 public:
  Bloque() {
    sigset_t tous;
    sigfillset(&tous);
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) sigdelset(&tous, s);
    ::sigprocmask(SIG_BLOCK, &tous, &avant_);
  }
  ~Bloque() { ::sigprocmask(SIG_SETMASK, &avant_, nullptr); }
  Bloque(const Bloque&) = delete;
  Bloque& operator=(const Bloque&) = delete;

 private:
  sigset_t avant_;
};

// À appeler signaux bloqués. Faux si le chemin ne tient pas dans le tampon.
bool note_temporaire(const std::string& t) {
  if (t.size() >= sizeof temporaire_signal) return false;
  std::memcpy(temporaire_signal, t.c_str(), t.size() + 1);
  return true;
}

void oublie_temporaire() { temporaire_signal[0] = 0; }

// --- Chemins -----------------------------------------------------------------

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

std::string dans(const std::string& rep, const std::string& nom) {
  return (rep == "/" ? std::string("/") : rep + "/") + nom;
}

// Suit les liens symboliques jusqu'au fichier visé (qui peut ne pas
// exister). Faux si le chemin ne se laisse pas suivre.
bool suit_liens(const std::string& nom, std::string& chemin) {
  chemin = nom;
  for (int i = 0; i < 40; ++i) {
    struct stat l;
    if (::lstat(chemin.c_str(), &l) != 0) return errno == ENOENT;
    if (!S_ISLNK(l.st_mode)) return true;
    char t[PATH_MAX];
    ssize_t n = ::readlink(chemin.c_str(), t, sizeof t - 1);
    if (n < 0) return false;
    t[n] = 0;
    if (t[0] == '/' || chemin.find('/') == std::string::npos)
      chemin = t;
    else
      chemin = repertoire_de(chemin) + "/" + t;
  }
  return false;
}

// Un nom caché à côté de la cible ; court si le nom de la cible est trop
// près de la longueur permise. L'heure à la nanoseconde le rend neuf d'un
// appel à l'autre ; O_EXCL fait le reste.
std::string nom_temporaire(const std::string& cible, unsigned essai, bool court) {
  timespec t{};
  ::clock_gettime(CLOCK_REALTIME, &t);
  char suffixe[64];
  std::snprintf(suffixe, sizeof suffixe, ".%ld.%u.%lx.tmp", static_cast<long>(::getpid()), essai,
                static_cast<unsigned long>(t.tv_nsec) ^ static_cast<unsigned long>(t.tv_sec));
  std::string base = base_de(cible);
  if (court || 1 + base.size() + std::strlen(suffixe) > NAME_MAX) base = "brolix";
  return dans(repertoire_de(cible), "." + base + suffixe);
}

// Essaie les noms que donne nom (essai, court) jusqu'à ce que cree (chemin)
// réussisse : un nom déjà pris (EEXIST) en fait essayer un autre, un nom trop
// long (ENAMETOOLONG) un plus court, toute autre erreur arrête. Rend le
// chemin créé, ou vide.
template <class Nom, class Cree>
std::string premier_nom_libre(Nom&& nom, Cree&& cree) {
  bool court = false;
  for (unsigned essai = 0; essai < 100; ++essai) {
    std::string t = nom(essai, court);
    if (cree(t)) return t;
    if (errno == ENAMETOOLONG && !court)
      court = true;
    else if (errno != EEXIST)
      break;
  }
  return {};
}

// Un nom caché libre à côté de la cible, que cree (chemin) prend ; assez
// court pour le gestionnaire de signaux, qui doit pouvoir l'effacer.
template <class Cree>
std::string temporaire_libre(const std::string& cible, Cree&& cree) {
  return premier_nom_libre(
      [&](unsigned essai, bool court) { return nom_temporaire(cible, essai, court); },
      [&](const std::string& nom) {
        if (nom.size() >= sizeof temporaire_signal) {
          errno = ENAMETOOLONG;
          return false;
        }
        return cree(nom);
      });
}

// Un nom visible libre dans rep : prefixe.pid.n
std::string nom_libre(const std::string& rep, const char* prefixe, unsigned essai) {
  char suffixe[64];
  std::snprintf(suffixe, sizeof suffixe, ".%ld.%u", static_cast<long>(::getpid()), essai);
  return dans(rep, prefixe + std::string(suffixe));
}

bool meme_fichier(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Un fichier neuf prefixe.pid.n dans rep, lisible du seul propriétaire ;
// rend son descripteur (négatif si rien n'a pu être créé) et son nom.
int cree_libre(const char* rep, const char* prefixe, std::string& nom) {
  int f = -1;
  nom = premier_nom_libre(
      [&](unsigned essai, bool) { return nom_libre(rep, prefixe, essai); },
      [&](const std::string& n) {
        f = ::open(n.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        return f >= 0;
      });
  return nom.empty() ? -1 : f;
}

// TMPDIR d'abord, s'il est donné, puis /tmp.
int repertoires_temporaires(const char* (&reps)[2]) {
  int n = 0;
  const char* t = std::getenv("TMPDIR");
  if (t && *t) reps[n++] = t;
  if (n == 0 || std::strcmp(t, "/tmp") != 0) reps[n++] = "/tmp";
  return n;
}

// --- Copie -------------------------------------------------------------------

// Les n premiers octets de de, recopiés au début de vers.
bool copie(int de, int vers, off_t n) {
  char tampon[1 << 16];
  for (off_t pos = 0; pos < n;) {
    std::size_t voulu = static_cast<std::size_t>(
        n - pos < static_cast<off_t>(sizeof tampon) ? n - pos : static_cast<off_t>(sizeof tampon));
    ssize_t r = ::pread(de, tampon, voulu, pos);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    if (!ecris_tout(vers, tampon, static_cast<std::size_t>(r), pos)) return false;
    pos += r;
  }
  return true;
}

// La cible pourra-t-elle recevoir n octets ? Réserve la place qui manque,
// sans changer la taille ni le contenu.
bool reserve(int f, off_t ancien, off_t n) {
  struct rlimit l;
  if (::getrlimit(RLIMIT_FSIZE, &l) == 0 && l.rlim_cur != RLIM_INFINITY &&
      static_cast<rlim_t>(n) > l.rlim_cur)
    return false;
  if (n <= ancien) return true;
  if (::fallocate(f, FALLOC_FL_KEEP_SIZE, 0, n) == 0) return true;
  if (errno != EOPNOTSUPP && errno != ENOSYS) return false;
  // Système de fichiers sans réservation : au moins la place libre, avec
  // une marge pour ses propres blocs.
  struct statvfs v;
  if (::fstatvfs(f, &v) != 0) return false;
  unsigned long long libre = static_cast<unsigned long long>(v.f_bavail) * v.f_frsize;
  unsigned long long manque = static_cast<unsigned long long>(n - ancien);
  return libre >= manque + manque / 32 + (1u << 20);
}

[[noreturn]] void impossible(const std::string& nom) {
  echec("Impossible d'ouvrir le fichier " + nom + "\n");
}

}  // namespace

FichierScene::FichierScene(const char* nom, const struct stat* entree) : nom_(nom) {
  if (entree) {
    entree_ = *entree;
    entree_connue_ = true;
  }
  struct stat st;
  if (::stat(nom, &st) == 0) {
    existe_ = true;
  } else if (errno == ENOMEM) {
    throw std::bad_alloc();
  } else if (errno != ENOENT) {
    // Boucle de liens, chemin qui traverse un fichier, erreur du disque :
    // rien ne dit ce qu'on écraserait.
    impossible(nom_);
  }
  // Seul un fichier ordinaire peut être écrasé ; un terminal partagé par
  // l'entrée et la sortie n'est pas une collision.
  if (existe_ && S_ISREG(st.st_mode) && entree_connue_ && meme_fichier(st, entree_))
    echec("Le fichier de sortie " + nom_ + " est le fichier d'entree\n");
  if (existe_ && !S_ISREG(st.st_mode)) {
    ouvre_en_place(-1);
    return;
  }
  // Le fichier de la sortie standard ou d'erreur : remplacé, il emporterait
  // l'écho dans un fichier effacé.
  for (int fd = 1; existe_ && fd <= 2; ++fd) {
    struct stat s;
    if (::fstat(fd, &s) == 0 && meme_fichier(s, st)) {
      ouvre_en_place(fd);
      return;
    }
  }
  // Un fichier que fopen "w" ne pourrait pas ouvrir n'est pas remplacé.
  if (existe_ && ::access(nom, W_OK) != 0) impossible(nom_);
  ancien_ = st;
  // On ne renomme que sur le chemin qui mène bien au fichier désigné.
  bool chemin_sur = suit_liens(nom_, cible_);
  if (chemin_sur) {
    struct stat sc;
    if (existe_)
      chemin_sur = ::stat(cible_.c_str(), &sc) == 0 && meme_fichier(sc, st);
    else
      chemin_sur = ::lstat(cible_.c_str(), &sc) != 0 && errno == ENOENT;
  }
  if (!chemin_sur && !existe_) impossible(nom_);

  Bloque b;
  int fd = chemin_sur ? temporaire_a_cote() : -1;
  if (fd >= 0) {
    if (existe_ && !garde_droits(fd)) {
      ::close(fd);
      if (!temporaire_.empty()) ::unlink(temporaire_.c_str());
      oublie_temporaire();
      impossible(nom_);
    }
  } else if (existe_) {
    // Répertoire fermé (ou plein) mais fichier inscriptible : le texte
    // attend ailleurs et ne sera recopié qu'une fois la course réussie.
    fd = temporaire_ailleurs();
    if (fd < 0)
      echec("Impossible de preparer le fichier " + nom_ +
            " sans risque : aucun temporaire possible dans son repertoire, ni dans TMPDIR "
            "ou /tmp\nFichier laisse intact : rendre son repertoire inscriptible, ou donner "
            "un repertoire inscriptible par TMPDIR\n");
    mode_ = Mode::recopie;
  } else {
    impossible(nom_);
  }
  flux_.change_fd(fd);
  message_signal = existe_ ? INTERROMPU_CONSERVE : INTERROMPU_AUCUN;
  installe_signaux();
}

// Périphérique, tube... (meme_que < 0) : ouvert comme par fopen "w". Fichier
// de la sortie standard ou d'erreur : écrit par ce descripteur même, à la
// suite de ce qui y est déjà.
void FichierScene::ouvre_en_place(int meme_que) {
  int fd = meme_que >= 0 ? ::fcntl(meme_que, F_DUPFD_CLOEXEC, 3)
                         : ::open(nom_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) impossible(nom_);
  mode_ = Mode::en_place;
  flux_.change_fd(fd);
  Bloque b;
  message_signal = INTERROMPU_EN_PLACE;
  installe_signaux();
}

// Temporaire dans le répertoire de la cible, signaux bloqués.
int FichierScene::temporaire_a_cote() {
#ifdef O_TMPFILE
  // Sans /proc, un fichier anonyme ne pourrait pas recevoir de nom.
  if (::access("/proc/self/fd", X_OK) == 0) {
    int fd = ::open(repertoire_de(cible_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      anonyme_ = true;
      return fd;
    }
  }
#endif
  int fd = -1;
  std::string t = temporaire_libre(cible_, [&](const std::string& nom) {
    fd = ::open(nom.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return fd >= 0;
  });
  if (t.empty()) return -1;
  temporaire_ = t;
  note_temporaire(t);
  return fd;
}

// Temporaire anonyme hors du répertoire de la cible, signaux bloqués.
int FichierScene::temporaire_ailleurs() {
  const char* reps[2];
  int n = repertoires_temporaires(reps);
  for (int i = 0; i < n; ++i) {
#ifdef O_TMPFILE
    int fd = ::open(reps[i], O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ailleurs_ = reps[i];
      return fd;
    }
#endif
    std::string t;
    int f = cree_libre(reps[i], "brolix", t);
    if (f >= 0) {
      ::unlink(t.c_str());
      ailleurs_ = reps[i];
      return f;
    }
  }
  return -1;
}

// Le remplaçant prend les droits de l'ancien fichier, et son propriétaire
// et son groupe quand on en a le droit.
bool FichierScene::garde_droits(int fd) {
  if (::fchown(fd, ancien_.st_uid, ancien_.st_gid) != 0) {
    if (errno != EPERM) return false;
    if (::fchown(fd, static_cast<uid_t>(-1), ancien_.st_gid) != 0 && errno != EPERM) return false;
  }
  return ::fchmod(fd, ancien_.st_mode & 07777) == 0;
}

// Met le temporaire à la place de la cible ; ferme fd.
bool FichierScene::renomme(int fd) {
  int raison = 0;
  {
    Bloque b;
    bool ok = true;
    if (anonyme_) {
      // Le fichier anonyme reçoit un nom caché, puis remplace la cible.
      std::string proc = "/proc/self/fd/" + std::to_string(fd);
      std::string t = temporaire_libre(cible_, [&](const std::string& nom) {
        return ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, nom.c_str(), AT_SYMLINK_FOLLOW) == 0;
      });
      ok = !t.empty();
      if (ok) {
        temporaire_ = t;
        note_temporaire(t);
      }
    }
    if (::close(fd) != 0) ok = false;
    // Dernier regard sur la cible : jamais le fichier de définition, même si
    // un stat plus tôt a menti ou si l'entrée a été mise là entre-temps.
    struct stat sc;
    if (entree_connue_ && (::stat(cible_.c_str(), &sc) == 0 ? meme_fichier(sc, entree_)
                                                             : errno != ENOENT))
      ok = false;
    if (!ok) return false;
    if (::rename(temporaire_.c_str(), cible_.c_str()) == 0) {
      temporaire_.clear();
      oublie_temporaire();
      message_signal = INTERROMPU_FINI;
      return true;
    }
    raison = errno;
  }
  // Cible montée à part (EBUSY) ou répertoire collant (EPERM, EACCES) : le
  // fichier ne peut être remplacé, mais il peut être réécrit.
  if (!existe_ || (raison != EBUSY && raison != EPERM && raison != EACCES)) return false;
  int source = ::open(temporaire_.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return false;
  bool ok = recopie(source);
  ::close(source);
  return ok;
}

// Lieu où mettre l'ancien contenu de côté, signaux bloqués : nommé, pour
// qu'il survive à tout et puisse être repris à la main.
int FichierScene::sauvegarde() {
  const char* reps[4];
  int n = 0;
  if (!ailleurs_.empty()) reps[n++] = ailleurs_.c_str();
  const char* autres[2];
  for (int i = 0, m = repertoires_temporaires(autres); i < m; ++i)
    if (ailleurs_ != autres[i]) reps[n++] = autres[i];
  std::string rep_cible = repertoire_de(cible_);
  if (mode_ == Mode::renommage) reps[n++] = rep_cible.c_str();
  for (int i = 0; i < n; ++i) {
    std::string t;
    int f = cree_libre(reps[i], "brolix-ancien", t);
    if (f >= 0) {
      garde_ = t;
      return f;
    }
  }
  return -1;
}

// Recopie source dans la cible, qui n'est touchée qu'ici : sous verrou
// exclusif (les courses simultanées passent l'une après l'autre, la dernière
// l'emporte entière), place réservée, signaux bloqués, ancien contenu mis de
// côté et remis si quoi que ce soit échoue. Ne survivent pas : SIGKILL ou une
// erreur du disque qui empêche aussi la remise ; l'ancien contenu reste alors
// dans garde_.
bool FichierScene::recopie(int source) {
  off_t n = ::lseek(source, 0, SEEK_END);
  if (n < 0) return false;
  int f = ::open(nom_.c_str(), O_RDWR | O_CLOEXEC);
  if (f < 0) return false;
  // L'attente du verrou reste interruptible : rien n'est encore touché.
  while (::flock(f, LOCK_EX) != 0)
    if (errno != EINTR) {
      ::close(f);
      return false;
    }
  Bloque b;
  struct stat st;
  bool ok = ::fstat(f, &st) == 0 && S_ISREG(st.st_mode) &&
            !(entree_connue_ && meme_fichier(st, entree_)) && reserve(f, st.st_size, n);
  int g = ok ? sauvegarde() : -1;
  if (g >= 0) {
    off_t ancien = st.st_size;
    if (!copie(f, g, ancien)) {
      ok = false;
    } else {
      ok = copie(source, f, n) && ::ftruncate(f, n) == 0 && ::fsync(f) == 0;
      if (!ok && !(copie(g, f, ancien) && ::ftruncate(f, ancien) == 0 && ::fsync(f) == 0)) {
        // La remise a échoué aussi : l'ancien contenu reste dans garde_.
        ::close(g);
        ::close(f);
        return false;
      }
    }
    ::close(g);
    ::unlink(garde_.c_str());
    garde_.clear();
  } else {
    ok = false;
  }
  // Après un fsync réussi, une erreur de fermeture n'apprend plus rien.
  ::close(f);
  if (ok) message_signal = INTERROMPU_FINI;
  return ok;
}

void FichierScene::abandonne() {
  int fd = flux_.fd();
  if (mode_ == Mode::en_place) flux_.vide();
  flux_.jette();
  if (fd >= 0) ::close(fd);
  flux_.change_fd(-1);
  Bloque b;
  if (!temporaire_.empty()) ::unlink(temporaire_.c_str());
  temporaire_.clear();
  oublie_temporaire();
  fini_ = true;
}

FichierScene::~FichierScene() {
  if (!fini_) abandonne();
  Bloque b;
  rend_signaux();
}

void FichierScene::ferme() {
  flux_.vide();
  bool ok = !flux_.en_erreur();
  int fd = flux_.fd();
  flux_.change_fd(-1);
  switch (mode_) {
    case Mode::en_place:
      if (::close(fd) != 0) ok = false;
      if (ok) {
        Bloque b;
        message_signal = INTERROMPU_FINI;
      }
      break;
    case Mode::recopie:
      if (ok) ok = recopie(fd);
      // Temporaire anonyme, déjà recopié ou abandonné : sa fermeture ne
      // change plus rien.
      ::close(fd);
      break;
    case Mode::renommage:
      if (ok) {
        ok = renomme(fd);
      } else {
        ::close(fd);
      }
      break;
  }
  {
    Bloque b;
    if (!temporaire_.empty()) ::unlink(temporaire_.c_str());
    temporaire_.clear();
    oublie_temporaire();
    fini_ = true;
  }
  if (!ok) {
    std::string m = MESSAGE_CLOTURE;
    if (!garde_.empty())
      m += "Le fichier " + nom_ + " a pu etre abime ; son ancien contenu est garde dans " +
           garde_ + "\n";
    echec(m);
  }
}
