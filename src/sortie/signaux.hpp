// signaux : l'arrêt d'une course par SIGINT, SIGTERM ou SIGHUP.
//
// Le gestionnaire efface le temporaire nommé noté (s'il y en a un), écrit
// le message annoncé sur la sortie d'erreur et finit par _exit(1).
//
// Son état (le nom du temporaire, le message, les actions d'avant et le
// compte des installations) est la seule exception du programme à « aucun
// module ne garde d'état global modifiable » : un gestionnaire n'a rien
// d'autre pour savoir quoi faire. Invariant :
// - l'état ne change que sur le fil principal, dans une portée BloqueTout
//   (tout signal qu'on peut retenir est retenu dans ce fil) ;
// - aucun autre fil n'existe pendant qu'il change, et les fils d'une course
//   partagée naissent sous BloqueArret, dont ils héritent le masque ;
// donc le gestionnaire ne tourne que sur le fil principal, jamais au milieu
// d'une écriture de l'état.
#pragma once

#include <signal.h>

#include <climits>
#include <cstddef>
#include <string>

// Ce que dit le gestionnaire s'il est appelé maintenant.
enum class Interruption {
  aucune_scene,  // rien n'est encore créé
  conserve,      // l'ancien fichier scène est gardé
  incomplete,    // écrite en place, la scène s'arrête en route
  en_place,      // le nouveau fichier scène est déjà en place
};

// Installe le gestionnaire (compté : autant de rend_signaux que
// d'installe_signaux). Un signal ignoré au lancement (nohup) le reste. À
// appeler dans une portée BloqueTout.
void installe_signaux();
void rend_signaux();

// À appeler dans une portée BloqueTout. Faux, sans rien noter, si le chemin
// ne tient pas en TAILLE_TEMPORAIRE_SIGNAL octets (zéro final compris).
bool note_temporaire(const std::string& chemin);
void oublie_temporaire();
void annonce(Interruption quoi);

inline constexpr std::size_t TAILLE_TEMPORAIRE_SIGNAL = PATH_MAX;

// Une ligne d'avancement est affichée sur fd (-1 : aucune) : le
// gestionnaire l'efface avant d'écrire son message. Atomique : se dit sans
// bloquer les signaux.
void ligne_a_effacer(int fd);

// Retient, le temps d'une portée et dans le fil appelant, tous les signaux
// qu'on peut retenir : création d'un temporaire nommé, mise en place,
// recopie. Les fautes du programme (SIGSEGV...) restent fatales.
class BloqueTout {
 public:
  BloqueTout();
  ~BloqueTout();
  BloqueTout(const BloqueTout&) = delete;
  BloqueTout& operator=(const BloqueTout&) = delete;

 private:
  sigset_t avant_;
};

// Retient SIGINT, SIGTERM et SIGHUP dans le fil appelant le temps d'une
// portée, puis rend son masque d'avant. Un fil créé dans cette portée en
// hérite : qu'on le crée sous BloqueArret, et le gestionnaire ne peut
// tourner que sur le fil principal.
class BloqueArret {
 public:
  BloqueArret();
  ~BloqueArret();
  BloqueArret(const BloqueArret&) = delete;
  BloqueArret& operator=(const BloqueArret&) = delete;

 private:
  sigset_t avant_;
};
