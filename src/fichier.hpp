// fichier : le fichier scène, mis en place seulement quand la course a réussi.
#pragma once

#include <string>

#include "ecriture.hpp"

// Fichier scène en cours d'écriture.
class FichierScene {
 public:
  // Ouvre nom ; entree (ou nullptr) est le fichier de définition, qu'on
  // refuse d'écraser. Arrêt si rien ne peut être créé.
  FichierScene(const char* nom, const char* entree);
  // Sans ferme() réussi : le temporaire disparaît, la cible reste intacte.
  ~FichierScene();
  FichierScene(const FichierScene&) = delete;
  FichierScene& operator=(const FichierScene&) = delete;

  Flux& flux() { return flux_; }
  // Vrai si la cible est écrite en place (pas un fichier ordinaire).
  bool en_place() const { return direct_; }
  // Vide, ferme et met en place ; arrêt "BEEEP" en cas d'erreur.
  void ferme();

 private:
  void abandonne();
  int temporaire_ailleurs();
  bool recopie(int source);

  Flux flux_;
  std::string cible_;      // chemin final (liens suivis)
  std::string temporaire_; // temporaire nommé, s'il y en a un
  bool anonyme_ = false;   // temporaire O_TMPFILE, sans nom
  bool direct_ = false;    // cible non régulière, écrite en place
  bool copie_ = false;     // répertoire fermé : recopié dans la cible à la fin
  bool fini_ = false;
};

