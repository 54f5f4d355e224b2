// faute : la seule faute du langage, levée par le lexique, le compilateur
// et la machine, et par la lecture de la notation des livres : sa sorte, son
// message (octets Latin-1), sa ligne et sa colonne, le statut de la course.
// Elle est mise en texte en un seul endroit (definition/lecteurs,
// faute_lue) : « Ligne N, colonne C : ... », la ligne et un repère.
#pragma once

#include <cstdint>
#include <string>

// Une place dans le texte : ligne (à partir de 1) et colonne (à partir de 0).
struct Position {
  std::uint32_t ligne = 1;
  std::uint32_t colonne = 0;
};

struct FauteLangage {
  enum Sorte : std::uint8_t { lecture, execution };
  std::string message;
  Position position;
  Sorte sorte = lecture;
  int statut = 1;
};
