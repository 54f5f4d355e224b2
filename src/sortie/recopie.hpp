// recopie : le texte d'un temporaire réécrit dans la cible elle-même.
//
// Pour une cible qu'on ne peut pas remplacer (répertoire fermé, cible
// montée à part, répertoire collant) mais qu'on peut réécrire.
#pragma once

#include <sys/stat.h>

#include <string>

#include "sortie/systeme.hpp"

// Où recopier, et où mettre l'ancien contenu de côté.
struct LieuxRecopie {
  const char* nom;                      // la cible, par le nom donné
  const struct stat* entree = nullptr;  // le fichier de définition, jamais écrasé
  std::string ailleurs;                 // répertoire du temporaire, s'il est hors de la cible
  std::string rep_cible;                // répertoire de la cible, s'il peut garder la sauvegarde
};

// Recopie tout source dans la cible, qui n'est touchée qu'ici : sous verrou
// exclusif (les courses simultanées passent l'une après l'autre, la dernière
// l'emporte entière), place réservée, signaux bloqués, ancien contenu mis de
// côté (dans ailleurs, TMPDIR, /tmp, puis rep_cible) et remis si quoi que ce
// soit échoue. Faux sur un échec ; garde reçoit alors le nom du fichier où
// reste l'ancien contenu si la remise a échoué aussi (vide sinon). Réussie,
// annonce au gestionnaire de signaux que la scène est en place.
bool recopie(Systeme& sys, const LieuxRecopie& lieux, int source, std::string& garde);
