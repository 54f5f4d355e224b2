/*
 * Forwards each operation of the Systeme interface to the kernel and hands back its result, with
 * errno left as the call set it. Callers receive the single instance through systeme_reel and hold
 * it as a Systeme reference, so another implementation can take its place. Only pwrite_tout does
 * more than one plain call, going through ecris_tout.
 */
#include "sortie/systeme.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "base/flux.hpp"

namespace {

class SystemeReel final : public Systeme {
 public:
  // The leading :: matters throughout the class: without it, the name would resolve to the member
  // itself instead of the libc function.
  int stat(const char* c, struct stat* st) override { return ::stat(c, st); }
  int lstat(const char* c, struct stat* st) override { return ::lstat(c, st); }
  int fstat(int fd, struct stat* st) override { return ::fstat(fd, st); }
  int access(const char* c, int mode) override { return ::access(c, mode); }
  // The kernel looks at droits only when a file may be created; callers that open an existing one
  // pass 0.
  int open(const char* c, int drapeaux, mode_t droits) override {
    return ::open(c, drapeaux, droits);
  }
  int close(int fd) override { return ::close(fd); }
  ssize_t readlink(const char* c, char* t, std::size_t n) override { return ::readlink(c, t, n); }
  int linkat(int rd, const char* de, int rv, const char* vers, int drapeaux) override {
    return ::linkat(rd, de, rv, vers, drapeaux);
  }
  int rename(const char* de, const char* vers) override { return ::rename(de, vers); }
  int unlink(const char* c) override { return ::unlink(c); }
  int fchown(int fd, uid_t u, gid_t g) override { return ::fchown(fd, u, g); }
  int fchmod(int fd, mode_t droits) override { return ::fchmod(fd, droits); }
  int flock(int fd, int op) override { return ::flock(fd, op); }
  int fallocate(int fd, int mode, off_t debut, off_t n) override {
    return ::fallocate(fd, mode, debut, n);
  }
  int fstatvfs(int fd, struct statvfs* v) override { return ::fstatvfs(fd, v); }
  int getrlimit(int r, struct rlimit* l) override {
    // glibc type la ressource par une énumération en C++.
    return ::getrlimit(static_cast<decltype(RLIMIT_FSIZE)>(r), l);
  }
  int ftruncate(int fd, off_t n) override { return ::ftruncate(fd, n); }
  int fsync(int fd) override { return ::fsync(fd); }
  off_t lseek(int fd, off_t pos, int depuis) override { return ::lseek(fd, pos, depuis); }
  ssize_t pread(int fd, void* t, std::size_t n, off_t pos) override {
    return ::pread(fd, t, n, pos);
  }
  // Turns the true/false of ecris_tout into the 0/-1 convention of the other methods, so callers
  // test every result alike.
  int pwrite_tout(int fd, const char* p, std::size_t n, off_t pos) override {
    return ::ecris_tout(fd, p, n, pos) ? 0 : -1;
  }
  int dup_cloexec(int fd, int minimum) override { return ::fcntl(fd, F_DUPFD_CLOEXEC, minimum); }
  int clock_gettime(clockid_t h, struct timespec* t) override { return ::clock_gettime(h, t); }
};

}  // namespace

// Built at the first call, which C++ makes safe between threads; the reference stays valid until
// the program exits.
Systeme& systeme_reel() {
  // Sans état : rien à partager entre deux courses.
  static SystemeReel reel;
  return reel;
}
