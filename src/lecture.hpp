// lecture : le fichier de définition, ligne par ligne.
//
// Chaque ligne est nettoyée (commentaires, blancs, casse), puis traitée comme
// directive (mot-clé et paramètre) ou comme règle (lettre et production).
// L'écho de chaque ligne acceptée va au Flux donné. Toute erreur arrête la
// course par echec().
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "grammaire.hpp"

class Flux;

// Ligne nettoyée : commentaires et fin de ligne ôtés, blancs resserrés,
// lettres en majuscules. brut se lit comme une chaîne C.
void nettoie(const char* brut, std::string& propre);

// Premier mot de la ligne nettoyée (mot : 80 octets).
void lis_mot(const char* ligne, char* mot);

// Le paramètre unique de la ligne (sortie : 80 octets) ; arrêt s'il manque
// (type 1) ou s'il y en a deux (type 2).
void lis_param_chaine(const char* ligne, char* sortie);

// Les trois nombres d'un texte de la forme <x,y,z> (ou ; en séparateur) ;
// arrêt si la forme n'y est pas.
void analyse_vect(double& x, double& y, double& z, const char* texte);

// Le paramètre lu comme un point, une direction (sans normalisation).
void lis_param_pos(const char* ligne, Pos& p);
void lis_param_dir(const char* ligne, Dir& d);
// Le paramètre lu comme un entier (qualité, niveau : même lecture).
void lis_param_qual(const char* ligne, std::int32_t& n);
void lis_param_nb(const char* ligne, std::int32_t& n);
// Le paramètre lu comme un nombre, arrondi en simple précision.
void lis_param_float(const char* ligne, double& v);

// Conversion décimale du préfixe de s : signe, chiffres, point, exposant.
// Ni INF, ni NAN, ni hexadécimal ; pas de nombre : 0. Le reste est ignoré.
double conversion_decimale(const char* s);

// Conversion entière : signe, chiffres ; saturée sur 32 bits ; sans chiffre : 0.
std::int32_t conversion_entiere(const char* s);

// Code du mot-clé, 255 s'il n'en est pas un.
int analyze_clef(const char* mot);

// Une directive : lit le paramètre, écrit l'écho, range la valeur dans conf.
void modif_config(const char* brut, const char* mot, const char* ligne, int code,
                  Config& conf, Flux& echo);

// Une ligne de règle : vérifie la lettre, ajoute la règle en tête, écrit l'écho.
void modif_regle(const char* brut, const char* ligne, const char* mot, Regle*& list,
                 Flux& echo);

// Une ligne nettoyée non vide : règle ou directive selon son deuxième octet.
void traite(const char* brut, const char* ligne, Config& conf, Regle*& list, Flux& echo);

// Charge le fichier de définition nommé ; lu (si donné) reçoit l'identité
// du fichier ouvert (fstat).
void charge(const char* nom, Config& conf, Regle*& list, Flux& echo,
            struct stat* lu = nullptr);

// Même chargement depuis un fichier déjà ouvert (que l'appelant ferme).
void charge_flux(std::FILE* f, Config& conf, Regle*& list, Flux& echo);
