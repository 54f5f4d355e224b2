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
#include <vector>

#include "base/texte.hpp"

class Flux;

// Fin de la course sur erreur : les lignes exactes à écrire sur stderr, et
// la place des octets de l'utilisateur qu'elles citent (une ligne, un mot).
struct Echec : std::exception {
  std::string lignes;
  std::vector<Tranche> saisies;
  explicit Echec(Texte t) : lignes(std::move(t.octets)), saisies(std::move(t.saisies)) {}
  const char* what() const noexcept override { return lignes.c_str(); }
  // Les lignes et leurs saisies, à citer dans un autre message.
  Texte texte() const { return {lignes, saisies}; }
};

// Lève Echec avec ces lignes : un texte de Brolix, ou un Texte qui cite
// l'utilisateur.
[[noreturn]] void echec(const char* lignes);
[[noreturn]] void echec(std::string lignes);
[[noreturn]] void echec(Texte lignes);

// Message de manque de mémoire, commun à tout le programme.
extern const char* const MESSAGE_ALLOCATION;

// Message d'une valeur infinie ou NaN qui atteint la tortue ou la scène.
extern const char* const MESSAGE_NON_FINI;

// Écrit sur la sortie d'erreur les lignes d'arrêt de l'exception e : celles
// d'un Echec, le message de manque de mémoire, ou une erreur interne. Le
// seul endroit où une exception devient un message ; n'alloue rien. Au
// terminal, la ligne que la console a commencée est finie d'abord.
void ecris_arret(Flux& console, Flux& erreurs, std::exception_ptr e);

// Écrit les lignes d'un avertissement sur la sortie d'erreur, la console
// vidée d'abord (au terminal, il suit la ligne qu'il concerne) ; la course
// continue.
void ecris_avertissement(Flux& console, Flux& erreurs, const Texte& lignes);
