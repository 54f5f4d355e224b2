/*
 * Works out the paths used around a target file and creates temporaries under names nobody holds
 * yet. Paths are handled as plain text, split at the last slash; the file system is consulted only
 * to follow links and to create files. Names carry the process id and an attempt number, and
 * premier_nom_libre moves to the next attempt when one is taken.
 */
#include "sortie/temporaires.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

std::string base_de(const std::string& chemin) {
  std::size_t i = chemin.rfind('/');
  return i == std::string::npos ? chemin : chemin.substr(i + 1);
}

// Un nom visible libre dans rep : prefixe.pid.n
std::string nom_libre(const std::string& rep, const char* prefixe, unsigned essai) {
  char suffixe[64];
  std::snprintf(suffixe, sizeof suffixe, ".%ld.%u", static_cast<long>(::getpid()), essai);
  return dans(rep, prefixe + std::string(suffixe));
}

}  // namespace

std::string repertoire_de(const std::string& chemin) {
  std::size_t i = chemin.rfind('/');
  if (i == std::string::npos) return ".";
  // For "/x" the part before the slash is empty, so the root is returned explicitly.
  if (i == 0) return "/";
  return chemin.substr(0, i);
}

std::string dans(const std::string& rep, const std::string& nom) {
  return (rep == "/" ? std::string("/") : rep + "/") + nom;
}

// An inode number is unique only within its device, hence both comparisons.
bool meme_fichier(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool suit_liens(Systeme& sys, const std::string& nom, std::string& chemin) {
  chemin = nom;
  // The bound makes a loop of links end in failure.
  for (int i = 0; i < 40; ++i) {
    struct stat l;
    // A missing file is a success: chemin then holds the name where it could be created.
    if (sys.lstat(chemin.c_str(), &l) != 0) return errno == ENOENT;
    if (!S_ISLNK(l.st_mode)) return true;
    char t[PATH_MAX];
    ssize_t n = sys.readlink(chemin.c_str(), t, sizeof t - 1);
    if (n < 0) return false;
    t[n] = 0;
    // A relative target counts from the link's own directory: a/b pointing to c becomes a/c.
    if (t[0] == '/' || chemin.find('/') == std::string::npos)
      chemin = t;
    else
      chemin = repertoire_de(chemin) + "/" + t;
  }
  return false;
}

int repertoires_temporaires(const char* (&reps)[2]) {
  int n = 0;
  const char* t = std::getenv("TMPDIR");
  if (t && *t) reps[n++] = t;
  // t is compared only when n is 1, so a null TMPDIR never reaches strcmp; TMPDIR=/tmp yields one
  // entry.
  if (n == 0 || std::strcmp(t, "/tmp") != 0) reps[n++] = "/tmp";
  return n;
}

int cree_libre(Systeme& sys, const char* rep, const char* prefixe, std::string& nom) {
  int f = -1;
  // The short flag is ignored, so a name that is too long is tried once more, then given up.
  nom = premier_nom_libre([&](unsigned essai, bool) { return nom_libre(rep, prefixe, essai); },
                          [&](const std::string& n) {
                            f = sys.open(n.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                            return f >= 0;
                          });
  return nom.empty() ? -1 : f;
}

std::string nom_temporaire(Systeme& sys, const std::string& cible, unsigned essai, bool court) {
  timespec t{};
  sys.clock_gettime(CLOCK_REALTIME, &t);
  char suffixe[64];
  std::snprintf(suffixe, sizeof suffixe, ".%ld.%u.%lx.tmp", static_cast<long>(::getpid()), essai,
                static_cast<unsigned long>(t.tv_nsec) ^ static_cast<unsigned long>(t.tv_sec));
  std::string base = base_de(cible);
  // The 1 counts the leading dot. With NAME_MAX at 255 and a 20-character suffix, a base of 234 is
  // kept and 235 is replaced.
  if (court || 1 + base.size() + std::strlen(suffixe) > NAME_MAX) base = "brolix";
  return dans(repertoire_de(cible), "." + base + suffixe);
}
