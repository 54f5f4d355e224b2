// valeurs : la valeur d'une directive lue de sa ligne, par le lecteur de
// sa sorte (definition/lecteurs) ; une valeur hors de ce que la directive
// admet arrête la course sur son message et la zone fautive.
#pragma once

#include <cstdint>
#include <string>

#include "base/vecteur.hpp"

// Arrêt : le message, puis "zone fautive : " et la ligne.
[[noreturn]] void valeur_refusee(const char* quoi, const char* ligne);

double lis_nombre(const char* ligne);
Pos lis_point(const char* ligne);
Dir lis_vecteur(const char* ligne);
std::string lis_texte(const char* ligne);
// Un entier de 0 à 4294967295.
std::uint32_t lis_graine(const char* ligne);
// 0, ou un nombre de côtés de 3 à 64.
std::uint32_t lis_maillage(const char* ligne);
// Un nombre de 0 à 100, en simple précision.
double lis_pourcentage(const char* ligne);
