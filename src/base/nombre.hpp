// nombre : écriture des nombres au format "%f" de glibc, octet pour octet.
#pragma once

#include <string>

// Place assez grande pour tout double en "%f" (309 chiffres, signe, 6 décimales).
constexpr unsigned TAILLE_MAX_F = 330;

// Écrit v comme printf("%f", v) à partir de p ; rend la fin du texte.
// p doit offrir TAILLE_MAX_F octets.
char* ecris_f(char* p, double v);

// Une conversion de printf sans sa lettre (« %-08.3 »), la largeur ramenée
// à 16384 et la précision à 4096 : glibc bâtit le texte entier avant que
// snprintf ne le coupe (des gigaoctets pour « %.999999999f »), et échoue
// au-delà de INT_MAX. Les 511 premiers octets, seuls gardés, restent ceux
// d'avant tant que largeur et précision ne passent pas toutes deux les
// milliers.
std::string borne_conversion(const std::string& conversion);
