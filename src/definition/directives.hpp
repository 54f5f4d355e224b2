// directives : les mots-clés du fichier de définition, en une seule table.
//
// Une ligne de la table dit tout d'une directive : son mot, son code, ce
// qu'elle lit et range dans les réglages, son écho, sa ligne du résumé.
// Ajouter une directive, c'est ajouter une ligne (et son champ dans Config).
#pragma once

#include <span>

#include "definition/config.hpp"
#include "definition/lecteurs.hpp"

class Flux;

struct Directive {
  const char* mot;     // en majuscules, tel que nettoie le rend
  int code;            // celui que rend analyze_clef (jamais 255)
  const char* echo;    // début de l'écho d'une ligne acceptée
  const char* resume;  // début de sa ligne du résumé ; nullptr : aucune
  const char* unite;   // suit la valeur dans l'écho et le résumé (" %")
  const char* refus;   // message d'une valeur refusée propre à la ligne, sinon nullptr
  // La valeur garde la casse écrite : deux lignes qui ne diffèrent que par
  // elle ne sont pas une répétition.
  bool casse_ecrite;
  // Lit le paramètre de la ligne nettoyée (brut : la ligne telle qu'écrite),
  // le range dans conf, écrit l'écho ; echec() si la valeur est refusée.
  void (*lis)(const Directive& d, const char* brut, const char* ligne, Config& conf, Flux& echo);
  // Écrit sa part du résumé, rien pour une directive facultative absente ;
  // nullptr : elle n'en a pas.
  void (*resume_ligne)(const Directive& d, const Config& conf, Flux& out);
  // Ce que lit son lecteur : dit si la valeur écrite a été lue en entier.
  Sorte sorte = Sorte::autre;
};

// Toutes les directives, dans l'ordre du résumé.
std::span<const Directive> directives();

// La directive du mot, nullptr s'il n'en est pas une.
const Directive* trouve_directive(const char* mot);

// Code du mot-clé, 255 s'il n'en est pas un.
int analyze_clef(const char* mot);

// Une directive : lit le paramètre, écrit l'écho, range la valeur dans conf.
// Code 255 : mot inconnu ; tout code hors de la table arrête aussi.
void modif_config(const char* brut, const char* mot, const char* ligne, int code, Config& conf,
                  Flux& out);

// Le résumé des réglages, tel qu'affiché après le chargement.
void resume_conf(Flux& out, const Config& conf);
