// entete_cpfg : les mots-clés d'un fichier L-système de cpfg et ce que
// chaque article d'en-tête ou de section donne (lecture_cpfg les enchaîne).
//
// Les orthographes admises : Lsystem: / lsystem:, Axiom: / axiom:,
// derivation length: (d, l de l'une ou l'autre casse, l'espace facultatif),
// maximum depth: (de même), seed:, define:, ignore:, consider: (l'initiale
// de l'une ou l'autre casse), Start:, End:, StartEach:, EndEach: (de même,
// l'espace facultatif), ring Lsystem (r, l de l'une ou l'autre casse, une
// espace, rien après), decomposition et homomorphism (l'initiale de l'une
// ou l'autre casse ; : warnings ou : no warnings peuvent suivre),
// endlsystem (e, l de l'une ou l'autre casse).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "definition/modele_cpfg.hpp"
#include "definition/productions_cpfg.hpp"

enum class Cle : std::uint8_t {
  debut,
  axiome,
  longueur,
  profondeur,
  graine,
  define,
  ignore,
  consider,
  start,
  start_each,
  end_each,
  end,
  anneau,
  decomposition,
  homomorphisme,
  fin,
  aucune  // une production
};

struct Reconnu {
  Cle cle;
  std::size_t longueur;  // celle du mot-clé
};

// Le mot-clé qui commence t (aucune : une production).
Reconnu reconnait(std::string_view t);

// Les articles, le curseur après leur mot-clé ; chacun lit jusqu'à la fin
// de l'article. Lèvent Echec à leur place physique.
double lis_etiquette(CurseurCpfg& c, const Lexeme& mot);
void lis_axiome(CurseurCpfg& c, LSystemeCpfg& l, std::vector<Echec>& avertissements);
void lis_section(CurseurCpfg& c, SectionCpfg& s);
std::uint32_t lis_profondeur(CurseurCpfg& c, std::vector<Echec>& avertissements);
double lis_constante(CurseurCpfg& c, std::vector<Echec>& avertissements);
void lis_entete(CurseurCpfg& c, Cle cle, const Lexeme& mot, LSystemeCpfg& l,
                std::vector<Echec>& avertissements);
