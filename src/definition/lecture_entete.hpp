// lecture_entete : les mots qui ouvrent un énoncé du bloc de la notation des
// livres (lsystem:, seed:, derivation length:, axiom:, ignore:, consider:,
// homomorphism, maximum depth:, decomposition, endlsystem, #define), lus
// sur les lexèmes de la ligne. Les mots de deux mots ont une seule espace
// entre eux ; les deux-points sont collés au mot. #define, homomorphism,
// decomposition et endlsystem se reconnaissent à leur début : ce qui suit,
// collé, est lu par l'énoncé (#definec 2 définit c ; homomorphisms est une
// faute sur le s).
#pragma once

#include <cstddef>
#include <cstdint>

#include "definition/lecture_commune.hpp"

namespace livres {

enum class Enonce : std::uint8_t {
  aucun,  // une production, ou une faute que la lecture dira
  define,
  ignore,
  consider,
  lsystem,
  seed,
  longueur,
  axiome,
  homomorphisme,
  profondeur,
  decomposition,
  fin,
};

struct EnonceLu {
  Enonce sorte = Enonce::aucun;
  std::size_t debut = 0;  // le premier octet de l'énoncé ('#' compris)
  std::size_t suite = 0;  // la place après ses mots (et ses deux-points)
};

// L'énoncé de la ligne, dont le premier lexème est en i.
EnonceLu enonce(const Ligne& l, std::size_t i);

// Un nom de paramètre formel ou de constante : un nom, ou un mot du langage
// (la lecture les a toujours pris pour des noms).
inline bool nom_libre(Lex s) {
  return s == Lex::nom || s == Lex::mot_if || s == Lex::mot_else || s == Lex::mot_while ||
         s == Lex::mot_do || s == Lex::mot_array;
}

}  // namespace livres
