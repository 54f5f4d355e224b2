// nombre : écriture des nombres au format "%f" de glibc, octet pour octet.
#pragma once

// Place assez grande pour tout double en "%f" (309 chiffres, signe, 6 décimales).
constexpr unsigned TAILLE_MAX_F = 330;

// Écrit v comme printf("%f", v) à partir de p ; rend la fin du texte.
// p doit offrir TAILLE_MAX_F octets.
char* ecris_f(char* p, double v);
