// scene : le fichier include POV-Ray et la course de génération.
//
// Le fichier est écrit dans un temporaire du même répertoire et mis en place
// par rename seulement quand la course a réussi : un échec laisse l'ancien
// fichier intact et aucun temporaire derrière lui.
#pragma once

#include <cstdint>
#include <string>

#include "ecriture.hpp"
#include "fichier.hpp"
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

// La course : tortue à l'origine, fichier ouvert, dérivation, mise à
// l'échelle, translation vers origine, fermeture.
void appelle_moulinette(const Config& conf, const char* sortie, const Regle* list,
                        Pile& pile, const struct stat* entree = nullptr);
