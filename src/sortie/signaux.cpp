/*
 * Ends the process when a stop signal arrives, leaving the terminal and the temporary tidy. The
 * handler takes no arguments of use, so it reads what the other functions stored beforehand: a
 * path to unlink, a descriptor whose line must be cleared, and a message. Installation saves the
 * previous actions and the last matching release puts them back. The two mask classes save the
 * thread's mask on entry and restore it on exit.
 */
#include "sortie/signaux.hpp"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

constexpr int SIGNAUX_ARRET[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int NOMBRE_SIGNAUX = sizeof SIGNAUX_ARRET / sizeof SIGNAUX_ARRET[0];

const char* const INTERROMPU_CONSERVE =
    "Course interrompue : le fichier scene precedent est conserve\n";
const char* const INTERROMPU_AUCUN = "Course interrompue : aucun fichier scene n'est cree\n";
const char* const INTERROMPU_EN_PLACE = "Course interrompue : la scene ecrite est incomplete\n";
const char* const INTERROMPU_FINI =
    "Course interrompue : le nouveau fichier scene est deja en place\n";

// L'état du gestionnaire (voir l'invariant de signaux.hpp). Le message est
// lu d'un seul coup, sans verrou : il doit l'être en vérité.
static_assert(std::atomic<const char*>::is_always_lock_free);
char temporaire_signal[TAILLE_TEMPORAIRE_SIGNAL];  // vide : rien à effacer
std::atomic<const char*> message_signal{INTERROMPU_AUCUN};
std::atomic<int> ligne_affichee{-1};
static_assert(std::atomic<int>::is_always_lock_free);
struct sigaction anciens_signaux[NOMBRE_SIGNAUX];
int installations = 0;

// Appels sûrs dans un gestionnaire seulement : unlink, write, _exit.
extern "C" void sur_signal(int) {
  if (temporaire_signal[0]) ::unlink(temporaire_signal);
  const int ligne = ligne_affichee.load();
  if (ligne >= 0) {
    // Four bytes: carriage return, then the three of the escape sequence that erases to the end of
    // the line.
    ssize_t e = ::write(ligne, "\r\x1b[K", 4);
    (void)e;
  }
  const char* m = message_signal.load();
  std::size_t n = 0;
  while (m[n]) ++n;
  ssize_t r = ::write(2, m, n);
  (void)r;
  ::_exit(1);
}

}  // namespace

void installe_signaux() {
  // Only the first call saves the old actions; saving again would record sur_signal itself as the
  // action to restore.
  if (installations++ > 0) return;
  struct sigaction sa {};
  sa.sa_handler = sur_signal;
  // With the mask full, a second Ctrl-C cannot re-enter the handler between unlink and _exit.
  sigfillset(&sa.sa_mask);
  for (int i = 0; i < NOMBRE_SIGNAUX; ++i) {
    ::sigaction(SIGNAUX_ARRET[i], nullptr, &anciens_signaux[i]);
    if (anciens_signaux[i].sa_handler != SIG_IGN) ::sigaction(SIGNAUX_ARRET[i], &sa, nullptr);
  }
}

void rend_signaux() {
  // After two installations, the first release only lowers the count to 1; the second restores. A
  // surplus call does nothing.
  if (installations == 0 || --installations > 0) return;
  for (int i = 0; i < NOMBRE_SIGNAUX; ++i)
    ::sigaction(SIGNAUX_ARRET[i], &anciens_signaux[i], nullptr);
}

bool note_temporaire(const std::string& chemin) {
  // The comparison is >= because the final zero needs a byte too.
  if (chemin.size() >= sizeof temporaire_signal) return false;
  std::memcpy(temporaire_signal, chemin.c_str(), chemin.size() + 1);
  return true;
}

void oublie_temporaire() { temporaire_signal[0] = 0; }

void ligne_a_effacer(int fd) { ligne_affichee.store(fd); }

void annonce(Interruption quoi) {
  const char* m = INTERROMPU_AUCUN;
  switch (quoi) {
    case Interruption::aucune_scene: m = INTERROMPU_AUCUN; break;
    case Interruption::conserve: m = INTERROMPU_CONSERVE; break;
    case Interruption::incomplete: m = INTERROMPU_EN_PLACE; break;
    case Interruption::en_place: m = INTERROMPU_FINI; break;
  }
  message_signal.store(m);
}

BloqueTout::BloqueTout() {
  sigset_t tous;
  sigfillset(&tous);
  // Left deliverable so that a fault reaches its own action, such as the SIGBUS handler of
  // Projection.
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) sigdelset(&tous, s);
  ::pthread_sigmask(SIG_BLOCK, &tous, &avant_);
}

BloqueTout::~BloqueTout() { ::pthread_sigmask(SIG_SETMASK, &avant_, nullptr); }

BloqueArret::BloqueArret() {
  sigset_t arret;
  sigemptyset(&arret);
  for (int s : SIGNAUX_ARRET) sigaddset(&arret, s);
  ::pthread_sigmask(SIG_BLOCK, &arret, &avant_);
}

BloqueArret::~BloqueArret() { ::pthread_sigmask(SIG_SETMASK, &avant_, nullptr); }
