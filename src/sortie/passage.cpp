/*
 * Keeps bulky output on disk until it can be read back. Text enters through the buffered flux_,
 * and parcours reads it back from the same descriptor with pread. Explicit offsets leave the
 * descriptor's write position alone, and recopie_dans is simply parcours feeding another Flux.
 */
#include "sortie/passage.hpp"

#include <fcntl.h>

#include <cerrno>

#include <vector>

#include "base/erreur.hpp"
#include "sortie/temporaires.hpp"

namespace {

const char* const MESSAGE_PASSAGE = "BEEEP : ERREUR DE CLOTURE\n";

// If O_TMPFILE is refused, a named file is created and unlinked at once; the open descriptor keeps
// its data alive.
int cree_anonyme(Systeme& sys, const char* rep) {
  int fd = -1;
#ifdef O_TMPFILE
  fd = sys.open(rep, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::string nom;
  fd = cree_libre(sys, rep, "brolix-glb", nom);
  if (fd >= 0) sys.unlink(nom.c_str());
  return fd;
}

int ouvre_passage(Systeme& sys, const std::string& pres_de) {
  const std::string rep = repertoire_de(pres_de);
  int fd = cree_anonyme(sys, rep.c_str());
  if (fd >= 0) return fd;
  const char* reps[2];
  const int n = repertoires_temporaires(reps);
  for (int i = 0; i < n && fd < 0; ++i) fd = cree_anonyme(sys, reps[i]);
  if (fd < 0)
    echec(
        "Impossible de cr\xE9"
        "er un fichier de passage pour le glTF\n");
  return fd;
}

}  // namespace

Passage::Passage(const std::string& pres_de, Systeme& sys)
    : sys_(sys), fd_(ouvre_passage(sys, pres_de)), flux_(fd_) {
  flux_.arrete_sur_erreur(MESSAGE_PASSAGE);
}

Passage::~Passage() {
  // A destructor must not throw, so error stops are disabled first.
  flux_.arrete_sur_erreur(nullptr);
  flux_.jette();
  sys_.close(fd_);
}

void Passage::recopie_dans(Flux& out) {
  parcours([&](std::string_view morceau) { out.texte(morceau); });
}

void Passage::parcours(const std::function<void(std::string_view)>& recoit) {
  // Text still buffered would be invisible to pread.
  flux_.vide();
  std::vector<char> t(1 << 20);
  for (off_t pos = 0;;) {
    const ssize_t n = sys_.pread(fd_, t.data(), t.size(), pos);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) echec(MESSAGE_PASSAGE);
    if (n == 0) break;
    recoit(std::string_view(t.data(), static_cast<std::size_t>(n)));
    // Advancing by n, not the buffer size, handles short reads.
    pos += n;
  }
}
