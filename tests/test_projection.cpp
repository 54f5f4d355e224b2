// Projection : des blocs copiés dans le désordre par plusieurs fils donnent
// le fichier qu'écrirait un seul write à la suite ; une fenêtre qui ne peut
// être réservée passe par pwrite, et une écriture refusée se dit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "sortie/projection.hpp"

namespace {

// Le vrai système, sauf ftruncate (refusé pour grandir si sans_ftruncate,
// comme au-delà d'une limite de taille) et pwrite (refusé au-delà de plafond octets,
// ENOSPC).
class SystemeProjection final : public Systeme {
 public:
  bool sans_ftruncate = false;
  off_t plafond = -1;
  Systeme& r = systeme_reel();
  int stat(const char* c, struct stat* s) override { return r.stat(c, s); }
  int lstat(const char* c, struct stat* s) override { return r.lstat(c, s); }
  int fstat(int fd, struct stat* s) override { return r.fstat(fd, s); }
  int access(const char* c, int m) override { return r.access(c, m); }
  int open(const char* c, int d, mode_t m) override { return r.open(c, d, m); }
  int close(int fd) override { return r.close(fd); }
  ssize_t readlink(const char* c, char* t, std::size_t n) override { return r.readlink(c, t, n); }
  int linkat(int a, const char* b, int c, const char* d, int e) override {
    return r.linkat(a, b, c, d, e);
  }
  int rename(const char* a, const char* b) override { return r.rename(a, b); }
  int unlink(const char* c) override { return r.unlink(c); }
  int fchown(int fd, uid_t u, gid_t g) override { return r.fchown(fd, u, g); }
  int fchmod(int fd, mode_t m) override { return r.fchmod(fd, m); }
  int flock(int fd, int o) override { return r.flock(fd, o); }
  int fallocate(int fd, int m, off_t d, off_t n) override { return r.fallocate(fd, m, d, n); }
  int fstatvfs(int fd, struct statvfs* v) override { return r.fstatvfs(fd, v); }
  int getrlimit(int res, struct rlimit* l) override { return r.getrlimit(res, l); }
  int ftruncate(int fd, off_t t) override {
    struct stat st {};
    if (sans_ftruncate && ::fstat(fd, &st) == 0 && t > st.st_size) {
      errno = EFBIG;
      return -1;
    }
    return r.ftruncate(fd, t);
  }
  int fsync(int fd) override { return r.fsync(fd); }
  off_t lseek(int fd, off_t p, int d) override { return r.lseek(fd, p, d); }
  ssize_t pread(int fd, void* t, std::size_t n, off_t p) override { return r.pread(fd, t, n, p); }
  int pwrite_tout(int fd, const char* p, std::size_t n, off_t pos) override {
    if (plafond >= 0 && pos + static_cast<off_t>(n) > plafond) {
      errno = ENOSPC;
      return -1;
    }
    return r.pwrite_tout(fd, p, n, pos);
  }
  int dup_cloexec(int fd, int m) override { return r.dup_cloexec(fd, m); }
  int clock_gettime(clockid_t h, struct timespec* t) override { return r.clock_gettime(h, t); }
};

struct Fichier {
  std::string nom = "/tmp/brolix-projection-XXXXXX";
  int fd = -1;
  Fichier() {
    // En mémoire si la machine en a : le cas qu'elle sert.
    if (::access("/dev/shm", W_OK) == 0) nom = "/dev/shm/brolix-projection-XXXXXX";
    fd = ::mkstemp(nom.data());
  }
  ~Fichier() {
    ::close(fd);
    ::unlink(nom.c_str());
  }
  std::string contenu() const {
    std::string s;
    char t[1 << 16];
    ssize_t n;
    for (off_t p = 0; (n = ::pread(fd, t, sizeof t, p)) > 0; p += n) s.append(t, n);
    return s;
  }
};

// Un texte en blocs de tailles variées (certains à cheval sur deux fenêtres).
std::vector<std::string> blocs(std::size_t total) {
  std::mt19937 g(7);
  std::vector<std::string> b;
  for (std::size_t n = 0; n < total;) {
    std::string s(std::uniform_int_distribution<std::size_t>(1, 70000)(g), '\0');
    for (char& c : s) c = static_cast<char>('a' + g() % 26);
    n += s.size();
    b.push_back(std::move(s));
  }
  return b;
}

// Les blocs copiés par fils fils dans un ordre mêlé ; rend le succès.
bool copie_melee(Projection& p, const std::vector<std::string>& b, std::uint64_t debut,
                 unsigned fils) {
  std::vector<std::uint64_t> pos;
  for (const std::string& s : b) {
    pos.push_back(debut);
    debut += s.size();
  }
  std::vector<std::size_t> ordre(b.size());
  for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = i;
  std::shuffle(ordre.begin(), ordre.end(), std::mt19937(3));
  std::atomic<std::size_t> suivant{0};
  std::atomic<bool> ok{true};
  std::vector<std::thread> t;
  for (unsigned f = 0; f < fils; ++f)
    t.emplace_back([&] {
      for (std::size_t i; (i = suivant++) < ordre.size();)
        if (!p.copie(pos[ordre[i]], b[ordre[i]].data(), b[ordre[i]].size())) ok = false;
    });
  for (std::thread& x : t) x.join();
  return ok;
}

TEST(Projection, BlocsMelesEntreFilsDonnentLeTexteALaSuite) {
  for (bool sans_ftruncate : {false, true}) {
    Fichier f;
    SystemeProjection sys;
    sys.sans_ftruncate = sans_ftruncate;
    const std::string entete = "// en-tete\n";
    ASSERT_EQ(::write(f.fd, entete.data(), entete.size()), static_cast<ssize_t>(entete.size()));
    const auto b = blocs(5 * Projection::FENETRE + 12345);
    std::string attendu = entete;
    for (const std::string& s : b) attendu += s;
    {
      Projection p(f.fd, entete.size(), sys);
      ASSERT_TRUE(p.possible());
      ASSERT_TRUE(copie_melee(p, b, entete.size(), 8));
      ASSERT_TRUE(p.termine(attendu.size()));
    }
    EXPECT_EQ(::lseek(f.fd, 0, SEEK_CUR), static_cast<off_t>(attendu.size()));
    // La suite s'écrit par write, au bout.
    ASSERT_EQ(::write(f.fd, "}", 1), 1);
    EXPECT_TRUE(f.contenu() == attendu + "}") << "sans ftruncate : " << sans_ftruncate;
  }
}

TEST(Projection, EcritureRefuseeSeDit) {
  Fichier f;
  SystemeProjection sys;
  sys.sans_ftruncate = true;
  sys.plafond = 3 * Projection::FENETRE / 2;
  Projection p(f.fd, 0, sys);
  const auto b = blocs(2 * Projection::FENETRE);
  EXPECT_FALSE(copie_melee(p, b, 0, 4));
}

}  // namespace
