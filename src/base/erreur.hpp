// erreur : la voie unique des erreurs (Echec, la seule erreur des deux
// notations), et celle des avertissements.
//
// Toute erreur passe par echec() : l'exception remonte jusqu'à main, où
// ecris_arret vide la console, écrit les lignes sur la sortie d'erreur, et
// la course rend le statut 1. Un avertissement passe par
// ecris_avertissement : mêmes sorties, et la course continue.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "base/texte.hpp"

class Flux;

// Une place dans le texte de l'utilisateur : ligne (à partir de 1) et
// colonne (à partir de 0, en octets).
struct Position {
  std::uint32_t ligne = 1;
  std::uint32_t colonne = 0;
};

// La seule erreur de Brolix, pour les deux notations : sa sorte, son
// message (octets Latin-1), sa place et le statut de la course. Une faute de
// lecture ou d'exécution est levée à sa place, le message seul ; le lecteur
// qui connaît la ligne la met en texte (faute_lue, definition/faute_ligne)
// et la relève comme arrêt : les lignes exactes à écrire sur stderr, et la
// place des octets de l'utilisateur qu'elles citent (une ligne, un mot).
struct Echec : std::exception {
  enum Sorte : std::uint8_t {
    arret,      // mise en texte : lignes est ce que la sortie d'erreur reçoit
    lecture,    // faute de lecture à position, lignes n'est que son message
    execution,  // faute de la machine à position, de même
  };
  std::string lignes;
  std::vector<Tranche> saisies;
  Position position;
  Sorte sorte = arret;
  int statut = 1;
  explicit Echec(Texte t) : lignes(std::move(t.octets)), saisies(std::move(t.saisies)) {}
  Echec(std::string message, Position p, Sorte s = lecture)
      : lignes(std::move(message)), position(p), sorte(s) {}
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
