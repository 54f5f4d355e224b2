#include "sortie/fichier_scene.hpp"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "base/erreur.hpp"
#include "sortie/recopie.hpp"
#include "sortie/signaux.hpp"
#include "sortie/temporaires.hpp"

namespace {

const char* const MESSAGE_CLOTURE = "BEEEP : ERREUR DE CLOTURE\n";

[[noreturn]] void impossible(const std::string& nom) {
  echec("Impossible d'ouvrir le fichier " + Saisie{nom} + "\n");
}

}  // namespace

FichierScene::FichierScene(const char* nom, const struct stat* entree, Systeme& sys)
    : sys_(sys), nom_(nom) {
  if (entree) {
    entree_ = *entree;
    entree_connue_ = true;
  }
  struct stat st;
  if (sys_.stat(nom, &st) == 0) {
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
    echec("Le fichier de sortie " + Saisie{nom_} + " est le fichier d'entree\n");
  if (existe_ && !S_ISREG(st.st_mode)) {
    ouvre_en_place(-1);
    return;
  }
  // Le fichier de la sortie standard ou d'erreur : remplacé, il emporterait
  // l'écho dans un fichier effacé.
  for (int fd = 1; existe_ && fd <= 2; ++fd) {
    struct stat s;
    if (sys_.fstat(fd, &s) == 0 && meme_fichier(s, st)) {
      ouvre_en_place(fd);
      return;
    }
  }
  // Un fichier que fopen "w" ne pourrait pas ouvrir n'est pas remplacé.
  if (existe_ && sys_.access(nom, W_OK) != 0) impossible(nom_);
  ancien_ = st;
  // On ne renomme que sur le chemin qui mène bien au fichier désigné.
  bool chemin_sur = suit_liens(sys_, nom_, cible_);
  if (chemin_sur) {
    struct stat sc;
    if (existe_)
      chemin_sur = sys_.stat(cible_.c_str(), &sc) == 0 && meme_fichier(sc, st);
    else
      chemin_sur = sys_.lstat(cible_.c_str(), &sc) != 0 && errno == ENOENT;
  }
  if (!chemin_sur && !existe_) impossible(nom_);

  BloqueTout b;
  int fd = chemin_sur ? temporaire_a_cote() : -1;
  if (fd >= 0) {
    if (existe_ && !garde_droits(fd)) {
      sys_.close(fd);
      efface_temporaire();
      impossible(nom_);
    }
  } else if (existe_) {
    // Répertoire fermé (ou plein) mais fichier inscriptible : le texte
    // attend ailleurs et ne sera recopié qu'une fois la course réussie.
    fd = temporaire_ailleurs();
    if (fd < 0)
      echec("Impossible de preparer le fichier " + Saisie{nom_} +
            " sans risque : aucun temporaire possible dans son repertoire, ni dans TMPDIR "
            "ou /tmp\nFichier laisse intact : rendre son repertoire inscriptible, ou donner "
            "un repertoire inscriptible par TMPDIR\n");
    mode_ = Mode::recopie;
  } else {
    impossible(nom_);
  }
  flux_.change_fd(fd);
  flux_.arrete_sur_erreur(MESSAGE_CLOTURE);
  annonce(existe_ ? Interruption::conserve : Interruption::aucune_scene);
  installe_signaux();
}

// Périphérique, tube... (meme_que < 0) : ouvert comme par fopen "w". Fichier
// de la sortie standard ou d'erreur : écrit par ce descripteur même, à la
// suite de ce qui y est déjà.
void FichierScene::ouvre_en_place(int meme_que) {
  int fd = meme_que >= 0 ? sys_.dup_cloexec(meme_que, 3)
                         : sys_.open(nom_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) impossible(nom_);
  mode_ = Mode::en_place;
  // Un tube, une socket ou le périphérique nul reçoivent les blocs de
  // plusieurs fils ; pas la sortie standard ou d'erreur elle-même, ni un
  // autre chemin vers elle (/dev/stdout sur un tube), ni un autre
  // périphérique (/dev/full refuse : l'écho s'arrêterait ailleurs qu'avec
  // un seul fil).
  struct stat st {
  }, s{};
  const bool nul = sys_.fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3);
  const bool tube = !nul && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
  console_meme_ = !nul && (!tube || meme_que >= 0);
  for (int f = 1; f <= 2 && !nul && !console_meme_; ++f)
    console_meme_ = sys_.fstat(f, &s) == 0 && meme_fichier(s, st);
  flux_.change_fd(fd);
  flux_.arrete_sur_erreur(MESSAGE_CLOTURE);
  BloqueTout b;
  annonce(Interruption::incomplete);
  installe_signaux();
}

// Temporaire dans le répertoire de la cible, signaux bloqués.
int FichierScene::temporaire_a_cote() {
#ifdef O_TMPFILE
  // Sans /proc, un fichier anonyme ne pourrait pas recevoir de nom.
  if (sys_.access("/proc/self/fd", X_OK) == 0) {
    int fd = sys_.open(repertoire_de(cible_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      anonyme_ = true;
      return fd;
    }
  }
#endif
  int fd = -1;
  std::string t = temporaire_libre(sys_, cible_, [&](const std::string& nom) {
    fd = sys_.open(nom.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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
    int fd = sys_.open(reps[i], O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ailleurs_ = reps[i];
      return fd;
    }
#endif
    std::string t;
    int f = cree_libre(sys_, reps[i], "brolix", t);
    if (f >= 0) {
      sys_.unlink(t.c_str());
      ailleurs_ = reps[i];
      return f;
    }
  }
  return -1;
}

// Le remplaçant prend les droits de l'ancien fichier, et son propriétaire
// et son groupe quand on en a le droit.
bool FichierScene::garde_droits(int fd) {
  if (sys_.fchown(fd, ancien_.st_uid, ancien_.st_gid) != 0) {
    if (errno != EPERM) return false;
    if (sys_.fchown(fd, static_cast<uid_t>(-1), ancien_.st_gid) != 0 && errno != EPERM)
      return false;
  }
  return sys_.fchmod(fd, ancien_.st_mode & 07777) == 0;
}

// Met le temporaire à la place de la cible ; ferme fd.
bool FichierScene::renomme(int fd) {
  int raison = 0;
  {
    BloqueTout b;
    bool ok = true;
    if (anonyme_) {
      // Le fichier anonyme reçoit un nom caché, puis remplace la cible.
      std::string proc = "/proc/self/fd/" + std::to_string(fd);
      std::string t = temporaire_libre(sys_, cible_, [&](const std::string& nom) {
        return sys_.linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, nom.c_str(), AT_SYMLINK_FOLLOW) == 0;
      });
      ok = !t.empty();
      if (ok) {
        temporaire_ = t;
        note_temporaire(t);
      }
    }
    if (sys_.close(fd) != 0) ok = false;
    // Dernier regard sur la cible : jamais le fichier de définition, même si
    // un stat plus tôt a menti ou si l'entrée a été mise là entre-temps.
    struct stat sc;
    if (entree_connue_ &&
        (sys_.stat(cible_.c_str(), &sc) == 0 ? meme_fichier(sc, entree_) : errno != ENOENT))
      ok = false;
    if (!ok) return false;
    if (sys_.rename(temporaire_.c_str(), cible_.c_str()) == 0) {
      temporaire_.clear();
      oublie_temporaire();
      annonce(Interruption::en_place);
      return true;
    }
    raison = errno;
  }
  // Cible montée à part (EBUSY) ou répertoire collant (EPERM, EACCES) : le
  // fichier ne peut être remplacé, mais il peut être réécrit.
  if (!existe_ || (raison != EBUSY && raison != EPERM && raison != EACCES)) return false;
  int source = sys_.open(temporaire_.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (source < 0) return false;
  bool ok = recopie(source);
  sys_.close(source);
  return ok;
}

bool FichierScene::recopie(int source) {
  LieuxRecopie lieux{nom_.c_str(), entree_connue_ ? &entree_ : nullptr, ailleurs_, {}};
  if (mode_ == Mode::renommage) lieux.rep_cible = repertoire_de(cible_);
  return ::recopie(sys_, lieux, source, garde_);
}

// Signaux bloqués.
void FichierScene::efface_temporaire() {
  if (!temporaire_.empty()) sys_.unlink(temporaire_.c_str());
  temporaire_.clear();
  oublie_temporaire();
}

void FichierScene::abandonne() {
  // Appelé d'un destructeur : ne rien lever.
  flux_.arrete_sur_erreur(nullptr);
  int fd = flux_.fd();
  if (mode_ == Mode::en_place) flux_.vide();
  flux_.jette();
  if (fd >= 0) sys_.close(fd);
  flux_.change_fd(-1);
  BloqueTout b;
  efface_temporaire();
  fini_ = true;
}

FichierScene::~FichierScene() {
  if (!fini_) abandonne();
  BloqueTout b;
  rend_signaux();
}

void FichierScene::ferme() {
  // L'erreur d'écriture qui reste se dit ici, avec les autres.
  flux_.arrete_sur_erreur(nullptr);
  flux_.vide();
  bool ok = !flux_.en_erreur();
  int fd = flux_.fd();
  flux_.change_fd(-1);
  switch (mode_) {
    case Mode::en_place:
      if (sys_.close(fd) != 0) ok = false;
      if (ok) {
        BloqueTout b;
        annonce(Interruption::en_place);
      }
      break;
    case Mode::recopie:
      if (ok) ok = recopie(fd);
      // Temporaire anonyme, déjà recopié ou abandonné : sa fermeture ne
      // change plus rien.
      sys_.close(fd);
      break;
    case Mode::renommage:
      if (ok) {
        ok = renomme(fd);
      } else {
        sys_.close(fd);
      }
      break;
  }
  {
    BloqueTout b;
    efface_temporaire();
    fini_ = true;
  }
  if (!ok) {
    Texte m = MESSAGE_CLOTURE;
    if (!garde_.empty())
      m.ajoute("Le fichier " + Saisie{nom_} +
               " a pu etre abime ; son ancien contenu est garde dans " + Saisie{garde_} + "\n");
    echec(m);
  }
}
