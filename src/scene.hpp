// scene : le fichier include POV-Ray et la course de génération.
//
// Le fichier est écrit dans un temporaire du même répertoire et mis en place
// par rename seulement quand la course a réussi : un échec laisse l'ancien
// fichier intact et aucun temporaire derrière lui.
#pragma once

#include <cstdint>
#include <string>

#include "ecriture.hpp"
#include "grammaire.hpp"
#include "tortue.hpp"

// Lignes 1 à 8 : bandeau et ouverture de la déclaration d'Arbre.
void header_pov(Flux& out);

// Une tige : sphères selon la qualité (3 : début et fin ; 2 : fin), puis le
// cylindre, omis si ses deux bouts s'écrivent pareil (POV-Ray le refuse).
// Arrêt si un nombre à écrire n'est pas fini.
void trace_tige(Flux& out, std::uint32_t qualite, Pos debut, Pos fin, double rayon);

// "\tscale 1/%f\n" avec la plus grande étendue, en simple précision.
void resize(Flux& out, Pos coin_max, Pos coin_min);

// "}\n" et le commentaire final, sans fin de ligne.
void fin_pov(Flux& out);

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

// La course : tortue à l'origine, fichier ouvert, dérivation, mise à
// l'échelle, translation vers origine, fermeture.
void appelle_moulinette(const Config& conf, const char* sortie, const Regle* list,
                        Pile& pile, const char* entree = nullptr);
