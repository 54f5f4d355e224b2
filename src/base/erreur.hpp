// erreur : la voie unique des erreurs, et celle des avertissements.
//
// Toute erreur passe par echec() : l'exception remonte jusqu'à main, où
// ecris_arret vide la console, écrit les lignes sur la sortie d'erreur, et
// la course rend le statut 1. Un avertissement passe par
// ecris_avertissement : mêmes sorties, et la course continue.
#pragma once

#include <exception>
#include <string>
#include <string_view>

class Flux;

// Fin de la course sur erreur : les lignes exactes à écrire sur stderr.
struct Echec : std::exception {
  std::string lignes;
  explicit Echec(std::string l) : lignes(std::move(l)) {}
  const char* what() const noexcept override { return lignes.c_str(); }
};

// Lève Echec avec ces lignes.
[[noreturn]] void echec(std::string lignes);

// Message de manque de mémoire, commun à tout le programme.
extern const char* const MESSAGE_ALLOCATION;

// Message d'une valeur infinie ou NaN qui atteint la tortue ou la scène.
extern const char* const MESSAGE_NON_FINI;

// Écrit sur la sortie d'erreur les lignes d'arrêt de l'exception e : celles
// d'un Echec, le message de manque de mémoire, ou une erreur interne. Le
// seul endroit où une exception devient un message ; n'alloue rien.
void ecris_arret(Flux& console, Flux& erreurs, std::exception_ptr e);

// Écrit les lignes d'un avertissement sur la sortie d'erreur, la console
// vidée d'abord (au terminal, il suit la ligne qu'il concerne) ; la course
// continue.
void ecris_avertissement(Flux& console, Flux& erreurs, std::string_view lignes);
