// fichier_scene : le fichier scène, mis en place seulement quand la course a réussi.
//
// Trois façons d'écrire, de la plus sûre à la moins sûre :
// - par renommage : le texte va dans un temporaire du répertoire de la cible
//   (anonyme par O_TMPFILE, sinon caché), qui la remplace d'un coup ;
// - par recopie : répertoire fermé mais fichier inscriptible ; le texte
//   attend dans un temporaire de TMPDIR (ou /tmp) et n'est recopié dans la
//   cible qu'à la fin, sous verrou, place réservée, signaux bloqués, l'ancien
//   contenu mis de côté pour être remis si la recopie échoue ;
// - en place : cible qui n'est pas un fichier ordinaire (tube, périphérique),
//   ou qui est le fichier de la sortie standard ou d'erreur.
// Sans temporaire possible nulle part, la cible n'est pas touchée : arrêt.
// SIGINT, SIGTERM et SIGHUP arrêtent la course avec un message et le statut
// 1, sans laisser de temporaire (signaux.hpp). Tout appel système hors du
// texte lui-même passe par un Systeme (systeme.hpp).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "base/flux.hpp"
#include "sortie/systeme.hpp"

// Fichier scène en cours d'écriture.
class FichierScene {
 public:
  // Ouvre nom ; entree (ou nullptr) est l'identité du fichier de définition
  // ouvert, qu'on refuse d'écraser. Arrêt si rien ne peut être créé sans
  // risque pour un fichier existant. sys doit vivre plus longtemps.
  FichierScene(const char* nom, const struct stat* entree, Systeme& sys = systeme_reel());
  // Sans ferme() réussi : le temporaire disparaît, la cible reste intacte.
  ~FichierScene();
  FichierScene(const FichierScene&) = delete;
  FichierScene& operator=(const FichierScene&) = delete;

  Flux& flux() { return flux_; }
  // Vrai si la cible est écrite en place (tube, périphérique, console).
  bool en_place() const { return mode_ == Mode::en_place; }
  // Vrai si le texte peut venir de plusieurs fils par blocs : un fichier
  // ordinaire, un tube ou une socket qui n'est pas celui de la sortie
  // standard ou d'erreur (l'écho et la scène s'y mêleraient autrement
  // qu'avec un seul fil), le périphérique nul ; pas un autre périphérique.
  bool partageable() const { return !console_meme_; }
  // Vide, ferme et met en place ; arrêt "BEEEP" en cas d'erreur.
  void ferme();

 private:
  enum class Mode { renommage, recopie, en_place };

  void ouvre_en_place(int meme_que);
  int temporaire_a_cote();
  int temporaire_ailleurs();
  bool garde_droits(int fd);
  bool renomme(int fd);
  bool recopie(int source);
  void abandonne();
  void efface_temporaire();

  Systeme& sys_;
  Flux flux_;
  std::string nom_;         // nom donné (liens suivis par open)
  std::string cible_;       // chemin final, liens suivis à la main
  std::string temporaire_;  // temporaire nommé à côté de la cible, s'il y en a un
  std::string ailleurs_;    // répertoire du temporaire de recopie
  std::string garde_;       // ancien contenu mis de côté, s'il n'a pu être remis
  struct stat ancien_ {};   // la cible existante
  struct stat entree_ {};
  bool entree_connue_ = false;
  bool existe_ = false;
  bool anonyme_ = false;  // temporaire O_TMPFILE, sans nom
  Mode mode_ = Mode::renommage;
  bool fini_ = false;
  bool console_meme_ = false;  // en place sur la sortie standard ou d'erreur
};
