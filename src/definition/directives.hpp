// directives : les mots-clés du fichier de définition, ce que chacun lit
// et range dans les réglages, son écho et sa ligne du résumé.
#pragma once

#include "definition/config.hpp"

class Flux;

// Code du mot-clé, 255 s'il n'en est pas un.
int analyze_clef(const char* mot);

// Une directive : lit le paramètre, écrit l'écho, range la valeur dans conf.
void modif_config(const char* brut, const char* mot, const char* ligne, int code,
                  Config& conf, Flux& echo);

// Le résumé des réglages, tel qu'affiché après le chargement.
void resume_conf(Flux& out, const Config& conf);
