// productions_cpfg : la lecture d'une production de cpfg et des listes de
// modules (axiome, successeur), dans un article du texte (source_cpfg).
//
//   [gauche <] prédécesseur [> droite] [: [{pre}] condition [{post}]] --> successeur [: poids]
//
// Un module est un caractère et, entre parenthèses, ses paramètres (des
// noms formels à gauche de la flèche, des expressions à droite) ; * tient
// lieu d'un contexte, d'une condition ou d'un successeur vide. Les fautes
// sont levées à leur place physique (Echec de lecture) ; le lecteur les met
// en texte.
#pragma once

#include <string_view>
#include <vector>

#include "definition/modele_cpfg.hpp"
#include "definition/source_cpfg.hpp"
#include "langage/lexique.hpp"

// Une place dans un article : ses lexèmes un à un, dans le dialecte cpfg,
// chacun à sa ligne physique.
struct CurseurCpfg {
  const SourceCpfg& source;
  std::string_view article;  // le texte jusqu'à la fin de l'article
  std::size_t i;

  Lexeme voit(Mode m) const;
  Lexeme prend(Mode m);
  std::uint32_t ligne() const { return ligne_de(source, i); }
};

// Les modules écrits jusqu'au premier lexème qui n'en est pas un (fin, ':',
// '*'...), leurs paramètres compilés avec ces noms.
std::vector<ModuleEcritCpfg> lis_modules_ecrits(CurseurCpfg& c, const Noms& noms,
                                                std::vector<Echec>& avertissements);

// Une production, tout l'article ; ses programmes lisent les globales du
// L-système (et y créent les siennes s'il le faut, jamais).
ProductionCpfg lis_production_cpfg(CurseurCpfg& c, LSystemeCpfg& l,
                                   std::vector<Echec>& avertissements);
