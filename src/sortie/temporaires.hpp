// temporaires : chemins et noms libres des fichiers de passage.
//
// Les aides de FichierScene qui ne touchent pas à la cible : où est son
// répertoire, où mènent ses liens, quel nom libre prendre à côté d'elle ou
// dans TMPDIR, et y créer un fichier.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "sortie/signaux.hpp"
#include "sortie/systeme.hpp"

// Le répertoire d'un chemin ("." s'il n'en nomme pas) et un nom dans un
// répertoire.
std::string repertoire_de(const std::string& chemin);
std::string dans(const std::string& rep, const std::string& nom);

bool meme_fichier(const struct stat& a, const struct stat& b);

// Suit les liens symboliques de nom jusqu'au fichier visé (qui peut ne pas
// exister) et le met dans chemin. Faux si le chemin ne se laisse pas suivre.
bool suit_liens(Systeme& sys, const std::string& nom, std::string& chemin);

// TMPDIR d'abord, s'il est donné, puis /tmp ; rend leur nombre.
int repertoires_temporaires(const char* (&reps)[2]);

// Un fichier neuf prefixe.pid.n dans rep, lisible du seul propriétaire ;
// rend son descripteur (négatif si rien n'a pu être créé) et son nom.
int cree_libre(Systeme& sys, const char* rep, const char* prefixe, std::string& nom);

// Un nom caché à côté de la cible, .cible.pid.essai.heure.tmp, ou
// .brolix... si court ou si le nom de la cible est trop près de la longueur
// permise. L'heure à la nanoseconde le rend neuf d'un appel à l'autre ;
// O_EXCL fait le reste.
std::string nom_temporaire(Systeme& sys, const std::string& cible, unsigned essai, bool court);

// Essaie les noms que donne nom (essai, court) jusqu'à ce que cree (chemin)
// réussisse : un nom déjà pris (EEXIST) en fait essayer un autre, un nom trop
// long (ENAMETOOLONG) un plus court, toute autre erreur arrête. Rend le
// chemin créé, ou vide.
template <class Nom, class Cree>
std::string premier_nom_libre(Nom&& nom, Cree&& cree) {
  bool court = false;
  for (unsigned essai = 0; essai < 100; ++essai) {
    std::string t = nom(essai, court);
    if (cree(t)) return t;
    if (errno == ENAMETOOLONG && !court)
      court = true;
    else if (errno != EEXIST)
      break;
  }
  return {};
}

// Un nom caché libre à côté de la cible, que cree (chemin) prend ; assez
// court pour le gestionnaire de signaux, qui doit pouvoir l'effacer.
template <class Cree>
std::string temporaire_libre(Systeme& sys, const std::string& cible, Cree&& cree) {
  return premier_nom_libre(
      [&](unsigned essai, bool court) { return nom_temporaire(sys, cible, essai, court); },
      [&](const std::string& nom) {
        if (nom.size() >= TAILLE_TEMPORAIRE_SIGNAL) {
          errno = ENAMETOOLONG;
          return false;
        }
        return cree(nom);
      });
}
