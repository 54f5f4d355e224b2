// generation : la course, qui relie la dérivation, la tortue, la boîte
// englobante et le fichier scène.
#pragma once

#include "ecriture.hpp"
#include "grammaire.hpp"
#include "tortue.hpp"

// La course : tortue à l'origine, fichier scène ouvert, dérivation de
// l'axiome dont chaque symbole est répété sur la console puis exécuté,
// mise à l'échelle, translation vers l'origine voulue, fermeture. entree
// (ou nullptr) est le fichier de définition, que le fichier scène ne doit
// pas écraser. terminal (ou nullptr) reçoit la taille du modèle et son
// avancement. Arrêt sur toute erreur ; l'ancien fichier scène reste alors.
void appelle_moulinette(const Config& conf, const char* sortie, const Regle* list,
                        Pile& pile, Flux& console, const char* entree = nullptr,
                        Flux* terminal = nullptr);
