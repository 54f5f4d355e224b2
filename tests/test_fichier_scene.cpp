// FichierScene : chaque façon d'écrire et chaque repli, sans strace. Un
// Systeme d'essai passe les appels au noyau dans un répertoire neuf (où
// /tmp lui-même est un sous-répertoire), mais fait échouer ceux qu'on
// choisit et peut feindre un noyau sans O_TMPFILE, sans /proc, sans
// fallocate, ou un répertoire fermé.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/erreur.hpp"
#include "sortie/fichier_scene.hpp"
#include "sortie/signaux.hpp"
#include "sortie/systeme.hpp"

namespace {

// Runs FichierScene through a table of cases in which chosen system calls fail or a kernel feature
// is absent, then checks the disk, the error message and what is left behind. Each case is turned
// into settings on a SystemeEssai, which forwards calls to the real system inside a throwaway
// directory, injects the failures and logs each call it receives. The test body writes one scene
// through it, then compares the log and the target file with the expected route and outcome. The
// settings must be in place before FichierScene is built, because its constructor already makes
// calls. A last test checks how BloqueArret masks signals.
enum class Appel {
  stat,
  lstat,
  fstat,
  access,
  open,
  close,
  readlink,
  linkat,
  rename,
  unlink,
  fchown,
  fchmod,
  flock,
  fallocate,
  fstatvfs,
  getrlimit,
  ftruncate,
  fsync,
  lseek,
  pread,
  pwrite_tout,
  dup_cloexec,
  clock_gettime,
  nombre
};

// Lets a failed expectation print the call's name instead of a bare number. The enum value indexes
// the table directly, so the names must stay in the order of the enum.
std::ostream& operator<<(std::ostream& os, Appel a) {
  static const char* const noms[] = {
      "stat",     "lstat",     "fstat",       "access",      "open",         "close",
      "readlink", "linkat",    "rename",      "unlink",      "fchown",       "fchmod",
      "flock",    "fallocate", "fstatvfs",    "getrlimit",   "ftruncate",    "fsync",
      "lseek",    "pread",     "pwrite_tout", "dup_cloexec", "clock_gettime"};
  // nombre comes last in the enum, so its value is the number of calls. This catches a name that
  // was forgotten, but not two names that were swapped.
  static_assert(std::size(noms) == static_cast<std::size_t>(Appel::nombre));
  return os << noms[static_cast<int>(a)];
}

// L'appel de ce genre numéro rang (1 : le premier) rend -1 et erreur ; avec
// suite, tous ceux d'après aussi.
struct Panne {
  Appel appel;
  int rang;
  int erreur;
  // With {pwrite_tout, 3, EIO, true}, writes 1 and 2 go through, while the third and all later
  // ones fail.
  bool suite = false;
};

// Gives the parent directory as text, without touching the disk: "arbre.inc" gives ".", "/tmp"
// gives "/", and "/tmp/x" gives "/tmp".
std::string dossier(const std::string& c) {
  std::size_t i = c.rfind('/');
  return i == std::string::npos ? "." : i == 0 ? "/" : c.substr(0, i);
}

// Searching backwards from position 0 can match at the very start and nowhere else, so the rest of
// the string is not scanned.
bool commence(const std::string& s, const std::string& debut) { return s.rfind(debut, 0) == 0; }

// Most overrides share one pattern: tombe() counts the call and may make it fail, the real call
// runs if nothing refused it, and note() logs the result. As a refused call is not passed on, it
// leaves the disk unchanged; close is the exception.
class SystemeEssai final : public Systeme {
 public:
  struct Trace {
    Appel appel;
    std::string chemin;  // tel que le programme le voit
    // The meaning depends on the call: open flags, access mode, flock operation, lseek origin,
    // getrlimit resource, or 0 where there is nothing useful to keep.
    int drapeaux;
    long resultat;
  };

  explicit SystemeEssai(std::string bac) : bac_(std::move(bac)) {}
  // This descriptor was opened outside the open() override, so it is not in ouverts and has to be
  // closed here.
  ~SystemeEssai() {
    if (sortie_standard_ >= 0) ::close(sortie_standard_);
  }

  std::vector<Panne> pannes;
  // Directories are compared as exact text with the path the program uses, so the temporary
  // directory is listed as "/tmp", not as its place inside the sandbox.
  std::vector<std::string> fermes;  // rien ne peut y être créé ni effacé
  bool sans_tmpfile = false, sans_proc = false, sans_fallocate = false, plein = false;
  std::vector<Trace> journal;
  // Filled by open and dup_cloexec, emptied by close. Whatever remains after the run is a leaked
  // descriptor.
  std::set<int> ouverts;  // descripteurs rendus, pas encore fermés

  // La sortie standard du programme est ce fichier (ouvert à la suite).
  void sortie_standard_vers(const std::string& c) {
    // The file must already exist, since O_CREAT is not given. Descriptor 1 of the test process
    // itself is left alone; reel() makes the substitution.
    sortie_standard_ = ::open(c.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  }

  int stat(const char* c, struct stat* st) override {
    return note(Appel::stat, c, 0, tombe(Appel::stat) ? -1 : ::stat(vrai(c).c_str(), st));
  }
  int lstat(const char* c, struct stat* st) override {
    return note(Appel::lstat, c, 0, tombe(Appel::lstat) ? -1 : ::lstat(vrai(c).c_str(), st));
  }
  // Goes through reel() so that asking about descriptor 1 describes the substitute file, which
  // lets the program find that its target is also its standard output.
  int fstat(int fd, struct stat* st) override {
    return note(Appel::fstat, "", 0, tombe(Appel::fstat) ? -1 : ::fstat(reel(fd), st));
  }
  int access(const char* c, int mode) override {
    // tombe() comes first so that the call is counted even when the missing /proc is what makes it
    // fail. echoue() sits behind && so that errno is set just when its condition holds.
    int r = tombe(Appel::access) || (sans_proc && commence(c, "/proc/") && echoue(ENOENT))
                ? -1
                : ::access(vrai(c).c_str(), mode);
    return note(Appel::access, c, mode, r);
  }
  int open(const char* c, int drapeaux, mode_t droits) override {
    int r = tombe(Appel::open) || refuse_creation(c, drapeaux)
                ? -1
                : ::open(vrai(c).c_str(), drapeaux, droits);
    if (r >= 0) ouverts.insert(r);
    return note(Appel::open, c, drapeaux, r);
  }
  int close(int fd) override {
    // Comme Linux : même en erreur, le descripteur est fermé.
    ouverts.erase(fd);
    // The real close runs before tombe(), so an injected EIO still frees the descriptor and its
    // errno is the one the caller sees.
    int r = ::close(fd);
    return note(Appel::close, "", 0, tombe(Appel::close) ? -1 : r);
  }
  ssize_t readlink(const char* c, char* t, std::size_t n) override {
    return note(Appel::readlink, c, 0,
                tombe(Appel::readlink) ? -1 : ::readlink(vrai(c).c_str(), t, n));
  }
  // The log keeps the new name, not the source, which may be a /proc path standing for an unnamed
  // file.
  int linkat(int rd, const char* de, int rv, const char* vers, int drapeaux) override {
    int r = tombe(Appel::linkat) || (sans_proc && commence(de, "/proc/") && echoue(ENOENT)) ||
                    (ferme(dossier(vers)) && echoue(EACCES))
                ? -1
                : ::linkat(rd, vrai(de).c_str(), rv, vrai(vers).c_str(), drapeaux);
    return note(Appel::linkat, vers, drapeaux, r);
  }
  int rename(const char* de, const char* vers) override {
    // A rename changes both directories, so a closed one on either side is enough to refuse it
    // with EACCES.
    int r = tombe(Appel::rename) || ((ferme(dossier(de)) || ferme(dossier(vers))) && echoue(EACCES))
                ? -1
                : ::rename(vrai(de).c_str(), vrai(vers).c_str());
    return note(Appel::rename, vers, 0, r);
  }
  int unlink(const char* c) override {
    int r = tombe(Appel::unlink) || (ferme(dossier(c)) && echoue(EACCES))
                ? -1
                : ::unlink(vrai(c).c_str());
    return note(Appel::unlink, c, 0, r);
  }
  int fchown(int fd, uid_t u, gid_t g) override {
    return note(Appel::fchown, "", 0, tombe(Appel::fchown) ? -1 : ::fchown(fd, u, g));
  }
  int fchmod(int fd, mode_t m) override {
    return note(Appel::fchmod, "", 0, tombe(Appel::fchmod) ? -1 : ::fchmod(fd, m));
  }
  int flock(int fd, int op) override {
    return note(Appel::flock, "", op, tombe(Appel::flock) ? -1 : ::flock(fd, op));
  }
  int fallocate(int fd, int mode, off_t debut, off_t n) override {
    int r = tombe(Appel::fallocate) || (sans_fallocate && echoue(EOPNOTSUPP))
                ? -1
                : ::fallocate(fd, mode, debut, n);
    return note(Appel::fallocate, "", mode, r);
  }
  int fstatvfs(int fd, struct statvfs* v) override {
    int r = tombe(Appel::fstatvfs) ? -1 : ::fstatvfs(fd, v);
    // Imitates a full disk by changing the answer after a successful call: no block is left for
    // ordinary users, while the other figures stay real.
    if (r == 0 && plein) v->f_bavail = 0;
    return note(Appel::fstatvfs, "", 0, r);
  }
  int getrlimit(int ressource, struct rlimit* l) override {
    return note(Appel::getrlimit, "", ressource,
                tombe(Appel::getrlimit) ? -1 : systeme_reel().getrlimit(ressource, l));
  }
  int ftruncate(int fd, off_t n) override {
    return note(Appel::ftruncate, "", 0, tombe(Appel::ftruncate) ? -1 : ::ftruncate(fd, n));
  }
  int fsync(int fd) override {
    return note(Appel::fsync, "", 0, tombe(Appel::fsync) ? -1 : ::fsync(fd));
  }
  off_t lseek(int fd, off_t pos, int depuis) override {
    return note(Appel::lseek, "", depuis, tombe(Appel::lseek) ? -1 : ::lseek(fd, pos, depuis));
  }
  ssize_t pread(int fd, void* t, std::size_t n, off_t pos) override {
    return note(Appel::pread, "", 0, tombe(Appel::pread) ? -1 : ::pread(fd, t, n, pos));
  }
  // One call covers a whole buffer, so the ranks in the table count complete writes, however many
  // kernel writes the real system needs for each.
  int pwrite_tout(int fd, const char* p, std::size_t n, off_t pos) override {
    return note(Appel::pwrite_tout, "", 0,
                tombe(Appel::pwrite_tout) ? -1 : systeme_reel().pwrite_tout(fd, p, n, pos));
  }
  int dup_cloexec(int fd, int minimum) override {
    // Duplicating descriptor 1 really duplicates the substitute file. The copy shares its O_APPEND
    // mode, so the text lands after the old content.
    int r = tombe(Appel::dup_cloexec) ? -1 : ::fcntl(reel(fd), F_DUPFD_CLOEXEC, minimum);
    if (r >= 0) ouverts.insert(r);
    return note(Appel::dup_cloexec, "", 0, r);
  }
  int clock_gettime(clockid_t h, struct timespec* t) override {
    return note(Appel::clock_gettime, "", 0,
                tombe(Appel::clock_gettime) ? -1 : ::clock_gettime(h, t));
  }

 private:
  // /tmp vu du programme : le sous-répertoire tmp du bac.
  std::string vrai(const char* c) const {
    std::string s = c;
    // The sandbox must be tested first because it often sits under /tmp itself. Otherwise
    // /tmp/brolix-fs.abc/rep/arbre.inc would be redirected a second time, to a path that does not
    // exist.
    if (s == bac_ || commence(s, bac_ + "/")) return s;
    // substr(4) drops "/tmp" and keeps the rest: "/tmp/x" becomes the sandbox path followed by
    // "/tmp/x". A name such as "/tmpdir" does not match and stays as it is.
    if (s == "/tmp" || commence(s, "/tmp/")) return bac_ + "/tmp" + s.substr(4);
    return s;
  }
  // Replaces descriptor 1 once a substitute has been opened; the other descriptors pass through
  // unchanged.
  int reel(int fd) const { return fd == 1 && sortie_standard_ >= 0 ? sortie_standard_ : fd; }
  bool ferme(const std::string& rep) const {
    return std::find(fermes.begin(), fermes.end(), rep) != fermes.end();
  }
  // Vrai, errno mis à e : l'appel échoue.
  static bool echoue(int e) {
    errno = e;
    return true;
  }
  bool tombe(Appel a) {
    // The counter goes up before the failures are examined, so ranks start at 1 and include calls
    // that are refused for another reason, such as a closed directory.
    int n = ++comptes_[static_cast<int>(a)];
    for (const Panne& p : pannes)
      if (p.appel == a && (n == p.rang || (p.suite && n > p.rang))) return echoue(p.erreur);
    return false;
  }
  // Un fichier neuf dans un répertoire fermé, ou anonyme sans O_TMPFILE.
  bool refuse_creation(const char* c, int drapeaux) {
    // O_TMPFILE is made of several bits and shares one with O_DIRECTORY, so the whole mask must
    // match. In this mode the path is the directory itself, which is why ferme() receives it
    // without dossier().
    if ((drapeaux & O_TMPFILE) == O_TMPFILE)
      return (sans_tmpfile && echoue(EOPNOTSUPP)) || (ferme(c) && echoue(EACCES));
    struct stat s;
    // A file that already exists in a closed directory can still be opened, as with real
    // permissions. That is what leaves the program the option of rewriting the target in place.
    return (drapeaux & O_CREAT) && ::lstat(vrai(c).c_str(), &s) != 0 && ferme(dossier(c)) &&
           echoue(EACCES);
  }
  template <class R>
  R note(Appel a, const char* c, int drapeaux, R r) {
    // Adding to the log can allocate memory and change errno, so the value left by the call is
    // saved and put back for the program to read.
    int e = errno;
    journal.push_back({a, c, drapeaux, static_cast<long>(r)});
    errno = e;
    return r;
  }

  std::string bac_;
  int sortie_standard_ = -1;
  // One counter per kind of call, indexed by Appel. They start at zero with each SystemeEssai, so
  // ranks begin again for each case.
  int comptes_[static_cast<int>(Appel::nombre)] = {};
};

// --- La table ----------------------------------------------------------------

enum class Cible {
  ordinaire,        // rep/arbre.inc, ancien contenu, droits 0640
  ancienne_longue,  // de même, plus longue que la nouvelle scène
  absente,
  lien,             // rep/lien.inc -> arbre.inc
  peripherique,     // /dev/null
  sortie_standard,  // rep/arbre.inc, qui est aussi la sortie standard
  entree,           // rep/arbre.l, le fichier de définition
};
// Où va le texte : le premier fichier créé (ou ouvert en place).
enum class Voie { anonyme, nomme, tmpdir, tmp, en_place, aucune };
std::ostream& operator<<(std::ostream& os, Voie v) {
  // Same rule as for Appel: the order follows the enum, but here no check on the count guards it.
  static const char* const noms[] = {"anonyme", "nomme", "tmpdir", "tmp", "en_place", "aucune"};
  return os << noms[static_cast<int>(v)];
}
// What the target must look like after the run. Comparing inode numbers tells a replaced file from
// one rewritten in place, even when the text is the same.
enum class Issue {
  remplacee,  // nouvelle scène, nouvel inode, droits gardés
  recopiee,   // nouvelle scène, même inode
  intacte,    // ancien contenu, même inode
  suite,      // ancien contenu puis la scène, même inode
  abimee,     // l'ancien contenu gardé dans TMPDIR, nommé par le message
  absente,    // toujours pas de cible
  ecrite,     // périphérique : rien à relire
};

// The defaults describe the plain success: an ordinary target, an anonymous temporary, a
// replacement by rename and no message. A row names just what differs, and its designators must
// follow the order of these fields.
struct Cas {
  const char* id;
  Cible cible = Cible::ordinaire;
  std::vector<Panne> pannes = {};
  // Symbolic names, because the sandbox path is not known until SetUp runs. The test body turns
  // "rep" and "tmpdir" into real paths and keeps "/tmp" as written.
  std::vector<const char*> fermes = {};  // "rep", "tmpdir", "/tmp"
  bool sans_tmpfile = false, sans_proc = false, sans_fallocate = false, plein = false;
  bool ratee = false;  // la course échoue avant ferme()
  Voie voie = Voie::anonyme;
  Issue issue = Issue::remplacee;
  // Null means that no Echec may be thrown; otherwise the whole text must match once the
  // placeholders are filled in.
  const char* message = nullptr;  // {nom} : le nom donné ; {garde} : la sauvegarde
  std::vector<Appel> vus = {};    // appels qui doivent avoir eu lieu
};

// Makes GoogleTest show the case by its id in place of a dump of the structure's bytes.
void PrintTo(const Cas& c, std::ostream* os) { *os << c.id; }

const char* const CLOTURE = "BEEEP : ERREUR DE CLOTURE\n";
const char* const IMPOSSIBLE = "Impossible d'ouvrir le fichier {nom}\n";

// Each id also becomes part of a test name, so it must be unique and use just letters, digits and
// underscores. The ranks in pannes depend on the order in which FichierScene makes its calls:
// adding a stat before the rename, for example, would shift the "third stat" that one row relies
// on.
const Cas CAS[] = {
    // Renommage.
    {.id = "renommage_par_O_TMPFILE"},
    {.id = "cible_absente_creee", .cible = Cible::absente},
    {.id = "O_TMPFILE_refuse_temporaire_cache", .sans_tmpfile = true, .voie = Voie::nomme},
    {.id = "sans_proc_temporaire_cache", .sans_proc = true, .voie = Voie::nomme},
    {.id = "lien_suivi_cible_remplacee_lien_garde", .cible = Cible::lien},
    {.id = "linkat_EEXIST_nom_suivant", .pannes = {{Appel::linkat, 1, EEXIST}}},
    {.id = "linkat_ENAMETOOLONG_nom_court", .pannes = {{Appel::linkat, 1, ENAMETOOLONG}}},
    {.id = "linkat_EIO_ancien_intact",
     .pannes = {{Appel::linkat, 1, EIO}},
     .issue = Issue::intacte,
     .message = CLOTURE},
    {.id = "close_EIO_temporaire_efface",
     .pannes = {{Appel::close, 1, EIO}},
     .issue = Issue::intacte,
     .message = CLOTURE},
    {.id = "fchown_EPERM_groupe_seul", .pannes = {{Appel::fchown, 1, EPERM}}},
    {.id = "fchmod_EIO_refus_avant_la_course",
     .pannes = {{Appel::fchmod, 1, EIO}},
     .issue = Issue::intacte,
     .message = IMPOSSIBLE},
    // Le dernier regard avant rename (troisième stat) ne voit pas la cible :
    // rien ne dit qu'elle n'est pas devenue l'entrée.
    {.id = "dernier_regard_stat_EIO_ancien_intact",
     .pannes = {{Appel::stat, 3, EIO}},
     .issue = Issue::intacte,
     .message = CLOTURE},
    {.id = "rename_EIO_ancien_intact",
     .pannes = {{Appel::rename, 1, EIO}},
     .issue = Issue::intacte,
     .message = CLOTURE},
    {.id = "course_ratee_ancien_intact", .ratee = true, .issue = Issue::intacte},
    // Renommage impossible, réécriture possible : recopie.
    {.id = "rename_EBUSY_recopie", .pannes = {{Appel::rename, 1, EBUSY}}, .issue = Issue::recopiee},
    {.id = "rename_EPERM_recopie", .pannes = {{Appel::rename, 1, EPERM}}, .issue = Issue::recopiee},
    {.id = "rename_EACCES_recopie",
     .pannes = {{Appel::rename, 1, EACCES}},
     .issue = Issue::recopiee},
    {.id = "rename_EBUSY_sauvegarde_a_cote",
     .pannes = {{Appel::rename, 1, EBUSY}},
     .fermes = {"tmpdir", "/tmp"},
     .issue = Issue::recopiee},
    // Répertoire fermé : recopie par TMPDIR ou /tmp.
    {.id = "repertoire_ferme_recopie_par_TMPDIR",
     .fermes = {"rep"},
     .voie = Voie::tmpdir,
     .issue = Issue::recopiee,
     .vus = {Appel::flock, Appel::fallocate, Appel::fsync}},
    {.id = "TMPDIR_ferme_recopie_par_tmp",
     .fermes = {"rep", "tmpdir"},
     .voie = Voie::tmp,
     .issue = Issue::recopiee},
    {.id = "sans_O_TMPFILE_temporaire_nomme_dans_TMPDIR",
     .fermes = {"rep"},
     .sans_tmpfile = true,
     .voie = Voie::tmpdir,
     .issue = Issue::recopiee},
    {.id = "ancienne_plus_longue_coupee",
     .cible = Cible::ancienne_longue,
     .fermes = {"rep"},
     .voie = Voie::tmpdir,
     .issue = Issue::recopiee,
     .vus = {Appel::ftruncate}},
    {.id = "flock_EINTR_attente_reprise",
     .pannes = {{Appel::flock, 1, EINTR}},
     .fermes = {"rep"},
     .voie = Voie::tmpdir,
     .issue = Issue::recopiee},
    {.id = "fallocate_non_supporte_place_libre_verifiee",
     .fermes = {"rep"},
     .sans_fallocate = true,
     .voie = Voie::tmpdir,
     .issue = Issue::recopiee,
     .vus = {Appel::fstatvfs}},
    {.id = "fallocate_non_supporte_disque_plein",
     .fermes = {"rep"},
     .sans_fallocate = true,
     .plein = true,
     .voie = Voie::tmpdir,
     .issue = Issue::intacte,
     .message = CLOTURE},
    {.id = "fallocate_ENOSPC_ancien_intact",
     .pannes = {{Appel::fallocate, 1, ENOSPC}},
     .fermes = {"rep"},
     .voie = Voie::tmpdir,
     .issue = Issue::intacte,
     .message = CLOTURE},
    {.id = "flock_ENOLCK_ancien_intact",
     .pannes = {{Appel::flock, 1, ENOLCK}},
     .fermes = {"rep"},
     .voie = Voie::tmpdir,
     .issue = Issue::intacte,
     .message = CLOTURE},
    // La scène entière écrite dans la cible, puis ftruncate échoue : l'ancien
    // contenu est remis.
    {.id = "recopie_ratee_ancien_remis",
     .pannes = {{Appel::ftruncate, 1, EIO}},
     .fermes = {"rep"},
     .voie = Voie::tmpdir,
     .issue = Issue::intacte,
     .message = CLOTURE},
    // Écritures : 1 la sauvegarde, 2 la scène, 3 la remise.
    {.id = "remise_ratee_ancien_garde_et_nomme",
     .pannes = {{Appel::ftruncate, 1, EIO}, {Appel::pwrite_tout, 3, EIO, true}},
     .fermes = {"rep"},
     .voie = Voie::tmpdir,
     .issue = Issue::abimee,
     .message = "BEEEP : ERREUR DE CLOTURE\nLe fichier {nom} a pu etre abime ; son ancien "
                "contenu est garde dans {garde}\n"},
    {.id = "repertoire_ferme_course_ratee",
     .fermes = {"rep"},
     .ratee = true,
     .voie = Voie::tmpdir,
     .issue = Issue::intacte},
    // Refus avant de toucher la cible.
    {.id = "aucun_temporaire_nulle_part_refus",
     .fermes = {"rep", "tmpdir", "/tmp"},
     .voie = Voie::aucune,
     .issue = Issue::intacte,
     .message = "Impossible de preparer le fichier {nom} sans risque : aucun temporaire "
                "possible dans son repertoire, ni dans TMPDIR ou /tmp\nFichier laisse intact "
                ": rendre son repertoire inscriptible, ou donner un repertoire inscriptible "
                "par TMPDIR\n"},
    {.id = "repertoire_ferme_cible_absente_refus",
     .cible = Cible::absente,
     .fermes = {"rep"},
     .voie = Voie::aucune,
     .issue = Issue::absente,
     .message = IMPOSSIBLE},
    {.id = "stat_ELOOP_refus",
     .pannes = {{Appel::stat, 1, ELOOP}},
     .voie = Voie::aucune,
     .issue = Issue::intacte,
     .message = IMPOSSIBLE},
    {.id = "access_EACCES_refus",
     .pannes = {{Appel::access, 1, EACCES}},
     .voie = Voie::aucune,
     .issue = Issue::intacte,
     .message = IMPOSSIBLE},
    {.id = "cible_egale_a_l_entree_refus",
     .cible = Cible::entree,
     .voie = Voie::aucune,
     .issue = Issue::intacte,
     .message = "Le fichier de sortie {nom} est le fichier d'entree\n"},
    // En place.
    {.id = "peripherique_en_place",
     .cible = Cible::peripherique,
     .voie = Voie::en_place,
     .issue = Issue::ecrite},
    {.id = "sortie_standard_ecrite_a_la_suite",
     .cible = Cible::sortie_standard,
     .voie = Voie::en_place,
     .issue = Issue::suite},
};

const std::string ANCIEN = "// ancien fichier scene\n";
const std::string DEFINITION = "niveau 2\naxiome F\nf f[+f]f\n";

std::string repete(const std::string& ligne, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += ligne;
  return s;
}
// 100 lines of 39 bytes, 3900 in all: longer than ANCIEN (24 bytes) but shorter than ANCIEN_LONG
// (24000). Copying it over the long one therefore leaves a tail that must be cut off.
const std::string NOUVEAU = repete("cylinder { <0, 0, 0>, <0, 1, 0>, 0.1 }\n", 100);
const std::string ANCIEN_LONG = repete(ANCIEN, 1000);

// A file that cannot be opened reads as an empty string, with no error, so callers check existence
// separately.
std::string lis(const std::string& c) {
  std::ifstream f(c, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void ecris(const std::string& c, const std::string& contenu, mode_t droits) {
  // The temporary stream is flushed and closed at the end of this statement. The rights are set
  // afterwards by chmod, which makes them exact whatever the umask.
  std::ofstream(c, std::ios::binary) << contenu;
  ::chmod(c.c_str(), droits);
}

std::vector<std::string> liste(const std::string& rep) {
  std::vector<std::string> noms;
  for (const auto& e : std::filesystem::directory_iterator(rep))
    noms.push_back(e.path().filename());
  std::sort(noms.begin(), noms.end());
  return noms;
}

std::string remplace(std::string s, const std::string& quoi, const std::string& par) {
  // The search restarts from the beginning after each replacement, so par must not contain quoi or
  // the loop would not end.
  for (std::size_t i; (i = s.find(quoi)) != std::string::npos;) s.replace(i, quoi.size(), par);
  return s;
}

// Gives each case a fresh sandbox with three directories: rep for the target, tmpdir for TMPDIR,
// and tmp standing in for /tmp.
class Ecriture : public testing::TestWithParam<Cas> {
 protected:
  void SetUp() override {
    const char* t = std::getenv("TMPDIR");
    if (t) tmpdir_avant_ = t;
    // An empty TMPDIR is treated like an unset one. mkdtemp then overwrites the six X in place,
    // which is why the template must be a modifiable string.
    std::string modele = (t && *t ? std::string(t) : std::string("/tmp")) + "/brolix-fs.XXXXXX";
    ASSERT_NE(::mkdtemp(modele.data()), nullptr);
    bac_ = modele;
    rep_ = bac_ + "/rep";
    tmpdir_ = bac_ + "/tmpdir";
    for (const std::string& d : {rep_, tmpdir_, bac_ + "/tmp"}) ::mkdir(d.c_str(), 0700);
    ::setenv("TMPDIR", tmpdir_.c_str(), 1);
  }
  void TearDown() override {
    if (tmpdir_avant_)
      ::setenv("TMPDIR", tmpdir_avant_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    std::filesystem::remove_all(bac_);
  }

  std::string bac_, rep_, tmpdir_;
  // Empty means that TMPDIR was not set at all, which TearDown must tell apart from a variable set
  // to an empty string.
  std::optional<std::string> tmpdir_avant_;
};

// Le premier fichier créé pour la scène, d'après le journal.
Voie voie_prise(const SystemeEssai& sys, const std::string& rep, const std::string& tmpdir) {
  for (const auto& t : sys.journal) {
    // A refused attempt does not count: when the anonymous file is rejected and a named one
    // succeeds, the route is that of the named one.
    if (t.resultat < 0) continue;
    // Duplicating a descriptor is taken as the sign that the scene goes to the standard output.
    if (t.appel == Appel::dup_cloexec) return Voie::en_place;
    if (t.appel != Appel::open) continue;
    const bool anonyme = (t.drapeaux & O_TMPFILE) == O_TMPFILE;
    if (!anonyme && !(t.drapeaux & O_CREAT)) continue;
    // A temporary is created with O_EXCL so that it cannot reuse an existing file. Creation
    // without that flag therefore means that the target itself was opened.
    if (!anonyme && !(t.drapeaux & O_EXCL)) return Voie::en_place;
    // For an anonymous file the logged path is already the directory; for a named one the last
    // component has to be removed.
    const std::string d = anonyme ? t.chemin : dossier(t.chemin);
    if (d == rep) return anonyme ? Voie::anonyme : Voie::nomme;
    if (d == tmpdir) return Voie::tmpdir;
    if (d == "/tmp") return Voie::tmp;
  }
  return Voie::aucune;
}

TEST_P(Ecriture, FichierScene) {
  const Cas& cas = GetParam();
  const std::string definition = rep_ + "/arbre.l";
  std::string cible = rep_ + "/arbre.inc";
  ecris(definition, DEFINITION, 0644);
  if (cas.cible != Cible::absente)
    ecris(cible, cas.cible == Cible::ancienne_longue ? ANCIEN_LONG : ANCIEN, 0640);
  // nom is what the program is given, cible is the file examined afterwards. They differ for the
  // symbolic link, where the file behind the link must change and the link must stay.
  std::string nom = cible;
  if (cas.cible == Cible::lien) {
    nom = rep_ + "/lien.inc";
    ASSERT_EQ(::symlink("arbre.inc", nom.c_str()), 0);
  }
  if (cas.cible == Cible::peripherique) nom = cible = "/dev/null";
  if (cas.cible == Cible::entree) nom = cible = definition;
  struct stat entree, avant{};
  ASSERT_EQ(::stat(definition.c_str(), &entree), 0);
  const bool existait = ::stat(cible.c_str(), &avant) == 0;
  // Read before the run as the reference for the unchanged, appended and backup outcomes. For
  // /dev/null it is empty.
  const std::string contenu_avant = existait ? lis(cible) : "";

  SystemeEssai sys(bac_);
  sys.pannes = cas.pannes;
  for (const char* f : cas.fermes)
    sys.fermes.push_back(f == std::string("rep") ? rep_ : f == std::string("tmpdir") ? tmpdir_ : f);
  sys.sans_tmpfile = cas.sans_tmpfile;
  sys.sans_proc = cas.sans_proc;
  sys.sans_fallocate = cas.sans_fallocate;
  sys.plein = cas.plein;
  // Has to follow the creation of the target, which is opened here without O_CREAT.
  if (cas.cible == Cible::sortie_standard) sys.sortie_standard_vers(cible);

  struct sigaction int_avant;
  sigset_t masque_avant, masque_apres;
  ::sigaction(SIGINT, nullptr, &int_avant);
  ::pthread_sigmask(SIG_SETMASK, nullptr, &masque_avant);

  std::optional<std::string> message;
  // Stays true if the constructor throws, which separates a refusal at opening from a failure
  // while writing or closing.
  bool a_l_ouverture = true, en_place = false;
  try {
    FichierScene f(nom.c_str(), &entree, sys);
    a_l_ouverture = false;
    en_place = f.en_place();
    f.flux().texte(NOUVEAU);
    // Skipping ferme() imitates a run that fails midway: f is destroyed at the end of the block,
    // and its cleanup must leave the old target as it was.
    if (!cas.ratee) f.ferme();
  } catch (const Echec& e) {
    message = e.lignes;
  }

  // Ce qu'on peut attendre de toute course : gestionnaire et masque rendus,
  // descripteurs fermés, aucun temporaire nulle part.
  struct sigaction int_apres;
  ::sigaction(SIGINT, nullptr, &int_apres);
  EXPECT_EQ(int_apres.sa_handler, int_avant.sa_handler) << "gestionnaire de SIGINT laissé";
  ::pthread_sigmask(SIG_SETMASK, nullptr, &masque_apres);
  for (int s = 1; s < NSIG; ++s)
    EXPECT_EQ(sigismember(&masque_apres, s), sigismember(&masque_avant, s)) << "signal " << s;
  // f no longer exists at this point, whether the block ended normally or through an exception, so
  // a descriptor still listed was forgotten.
  EXPECT_TRUE(sys.ouverts.empty()) << sys.ouverts.size() << " descripteur(s) laissé(s)";
  for (const std::string& n : liste(rep_))
    EXPECT_TRUE(n == "arbre.l" || n == "arbre.inc" || n == "lien.inc") << "laissé : " << n;
  EXPECT_TRUE(liste(bac_ + "/tmp").empty()) << "laissé dans /tmp";
  const std::vector<std::string> dans_tmpdir = liste(tmpdir_);
  if (cas.issue == Issue::abimee)
    ASSERT_EQ(dans_tmpdir.size(), 1u);
  else
    EXPECT_TRUE(dans_tmpdir.empty()) << "laissé dans TMPDIR : " << dans_tmpdir.front();

  EXPECT_EQ(voie_prise(sys, rep_, tmpdir_), cas.voie);
  // The log and the object's own answer must agree. After a refusal en_place keeps its initial
  // false, which suits the route "aucune".
  EXPECT_EQ(en_place, cas.voie == Voie::en_place);
  if (!cas.message) {
    EXPECT_FALSE(message) << *message;
  } else {
    std::string attendu = remplace(cas.message, "{nom}", nom);
    // The backup's name is not known in advance, so it is taken from the listing of TMPDIR. The
    // message must then name precisely the file that is there.
    if (cas.issue == Issue::abimee)
      attendu = remplace(attendu, "{garde}", tmpdir_ + "/" + dans_tmpdir[0]);
    EXPECT_EQ(message.value_or("(pas d'échec)"), attendu);
  }
  for (Appel a : cas.vus)
    EXPECT_TRUE(std::any_of(sys.journal.begin(), sys.journal.end(),
                            [&](const auto& t) { return t.appel == a; }))
        << "appel " << a << " attendu";
  if (a_l_ouverture) {
    // Refusée à l'ouverture : la cible n'a été ni ouverte pour écrire, ni
    // remplacée.
    for (const auto& t : sys.journal) {
      // O_RDONLY is zero, so an open for writing is recognised by either of the two other access
      // modes.
      const bool ecrit = t.appel == Appel::open && (t.drapeaux & (O_WRONLY | O_RDWR));
      EXPECT_FALSE((ecrit || t.appel == Appel::rename) && (t.chemin == cible || t.chemin == nom))
          << "cible touchée par " << t.appel;
    }
  }

  struct stat apres {};
  const bool existe = ::stat(cible.c_str(), &apres) == 0;
  // While a temporary waits to be renamed, the old target still holds its inode. The new file
  // therefore cannot have the same number, and a different one proves the replacement.
  const bool meme_inode = existe && existait && apres.st_ino == avant.st_ino;
  switch (cas.issue) {
    case Issue::remplacee:
      EXPECT_EQ(lis(cible), NOUVEAU);
      // When the target did not exist, there are neither an old inode nor old rights to compare.
      if (existait) {
        EXPECT_FALSE(meme_inode);
        EXPECT_EQ(apres.st_mode & 07777, 0640u);
      }
      break;
    case Issue::recopiee:
      EXPECT_EQ(lis(cible), NOUVEAU);
      EXPECT_TRUE(meme_inode);
      break;
    case Issue::intacte:
      EXPECT_EQ(lis(cible), contenu_avant);
      EXPECT_TRUE(meme_inode);
      break;
    case Issue::suite:
      EXPECT_EQ(lis(cible), contenu_avant + NOUVEAU);
      EXPECT_TRUE(meme_inode);
      break;
    // The target may hold anything after a failed restore, so just the backup is compared with the
    // old content.
    case Issue::abimee: EXPECT_EQ(lis(tmpdir_ + "/" + dans_tmpdir[0]), contenu_avant); break;
    case Issue::absente: EXPECT_FALSE(existe); break;
    case Issue::ecrite: break;
  }
  if (cas.cible == Cible::lien) {
    struct stat l;
    // lstat does not follow the link, so it shows whether nom is still a link or was replaced by a
    // regular file.
    EXPECT_TRUE(::lstat(nom.c_str(), &l) == 0 && S_ISLNK(l.st_mode)) << "le lien est remplacé";
  }
}

INSTANTIATE_TEST_SUITE_P(Cas, Ecriture, testing::ValuesIn(CAS),
                         [](const testing::TestParamInfo<Cas>& i) { return i.param.id; });

// --- Signaux -----------------------------------------------------------------

bool retenus(const sigset_t& m, std::initializer_list<int> signaux) {
  // sigismember returns -1 on error, so comparing with 1 avoids taking an error for a blocked
  // signal.
  return std::all_of(signaux.begin(), signaux.end(),
                     [&](int s) { return sigismember(&m, s) == 1; });
}

TEST(BloqueArret, RetientLesTroisSignauxDansLeFilEtSesFilsPuisRendLeMasque) {
  sigset_t avant, pendant, fil, apres, termine;
  // A sigset_t has no defined content before sigemptyset, so this must come before the signal is
  // added.
  sigemptyset(&termine);
  sigaddset(&termine, SIGTERM);
  // SIGTERM déjà retenu avant : il doit le rester après.
  ::pthread_sigmask(SIG_BLOCK, &termine, &avant);
  {
    // The scope bounds the blocking: the destructor restores the mask at the closing brace, and
    // the next reading sees the result.
    BloqueArret b;
    ::pthread_sigmask(SIG_SETMASK, nullptr, &pendant);
    // A new thread starts with its creator's mask. join() must come before fil is read, both to
    // wait for the value and to avoid a race.
    std::thread([&] { ::pthread_sigmask(SIG_SETMASK, nullptr, &fil); }).join();
  }
  ::pthread_sigmask(SIG_SETMASK, nullptr, &apres);
  ::pthread_sigmask(SIG_SETMASK, &avant, nullptr);

  // The checks come after the original mask has been put back, so the signals are not left blocked
  // for the tests that follow.
  EXPECT_TRUE(retenus(pendant, {SIGINT, SIGTERM, SIGHUP}));
  EXPECT_FALSE(sigismember(&pendant, SIGUSR1));
  EXPECT_TRUE(retenus(fil, {SIGINT, SIGTERM, SIGHUP})) << "le fil n'hérite pas du masque";
  EXPECT_TRUE(sigismember(&apres, SIGTERM));
  // avant was taken before SIGTERM was added, but it is still the right reference for SIGINT and
  // SIGHUP, which the test itself did not touch.
  EXPECT_EQ(sigismember(&apres, SIGINT), sigismember(&avant, SIGINT));
  EXPECT_EQ(sigismember(&apres, SIGHUP), sigismember(&avant, SIGHUP));
}

}  // namespace
