// chargement : le fichier de définition, ligne par ligne.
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
#include <vector>

#include "definition/config.hpp"
#include "definition/lecteurs.hpp"
#include "definition/regles.hpp"

class Flux;

// Une ligne de règle : vérifie la lettre, ajoute la règle en tête, écrit l'écho.
void modif_regle(const char* brut, const char* ligne, const char* mot, Regle*& list, Flux& out);

// Une ligne nettoyée non vide : règle ou directive selon son deuxième octet.
// Avec avertissements, une valeur que le lecteur n'a lue qu'en partie
// (« 0,04 » lu 0) y est dite, avec le numéro de la ligne ; la lecture, elle,
// ne change pas.
void traite(const char* brut, const char* ligne, Config& conf, Regle*& list, Flux& echo,
            std::uint32_t numero = 0, Flux* avertissements = nullptr);

// L'avertissement d'une valeur lue en partie (Latin-1, la valeur écrite
// en saisie) :
// « ligne 12 : « 0,04 » lu comme 0 (virgule décimale ? écrire 0.04) ».
Texte avertissement_lecture(std::uint32_t numero, const std::string& ecrit, const Lecture& l);

// Charge le fichier de définition nommé ; lu (si donné) reçoit l'identité
// du fichier ouvert (fstat). Avec lsysteme, si le fichier est dans la
// notation des livres (sa première ligne qui n'est ni blanche ni un
// commentaire commence par lsystem:), rien n'est chargé : ses lignes vont
// dans lsysteme et charge rend vrai. Avec avertissements (la sortie d'erreur
// quand c'est un terminal), les valeurs lues en partie y sont dites.
bool charge(const char* nom, Config& conf, Regle*& list, Flux& echo, struct stat* lu = nullptr,
            std::vector<std::string>* lsysteme = nullptr, Flux* avertissements = nullptr);

// Même chargement depuis un fichier déjà ouvert (que l'appelant ferme).
bool charge_flux(std::FILE* f, Config& conf, Regle*& list, Flux& echo,
                 std::vector<std::string>* lsysteme = nullptr, Flux* avertissements = nullptr);
