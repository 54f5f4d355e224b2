// symboles : ce que veut dire chaque octet d'une chaîne de l'autre notation,
// en une table par octet tirée de l'alphabet (definition/alphabet.hpp).
//
// La tortue y prend sa commande, le compte y voit qui trace une tige, les
// règles standard et le refus d'habiller G ou T en viennent, la dérivation et
// la découpe y lisent les crochets. Tout octet qui n'est pas une commande
// trace une tige d'un pas en avant.
#pragma once

#include <array>
#include <cstdint>

#include "definition/alphabet.hpp"

enum class Crochet : std::uint8_t { aucun, ouvre, ferme };

struct Symbole {
  Commande commande;
  bool tige;        // trace une tige au dernier niveau
  bool standard;    // a sa règle identité parmi les règles standard
  bool habillable;  // lettre qui trace : peut porter une texture ou un objet
  Crochet crochet;
};

// Les douze commandes qui ne sont pas des lettres, dans l'ordre où leurs
// règles identité entrent dans la liste (la dernière se trouve en tête).
inline constexpr char SYMBOLES_STANDARD[] = "+-[]()*/&~^$";

namespace symboles_detail {

constexpr std::array<Symbole, 256> construit() {
  std::array<Symbole, 256> t{};
  for (int i = 0; i < 256; ++i) t[i].commande = Commande::tige;
  // La commande de chaque octet seul de l'alphabet.
  for (const LigneAlphabet& l : ALPHABET)
    if (l.nom.size() == 1) t[static_cast<unsigned char>(l.nom[0])].commande = l.commande;
  for (const char* s = SYMBOLES_STANDARD; *s; ++s)
    t[static_cast<unsigned char>(*s)].standard = true;
  for (int i = 0; i < 256; ++i) {
    Symbole& s = t[i];
    s.tige = s.commande == Commande::tige || s.commande == Commande::tige_arriere;
    s.habillable = i >= 'A' && i <= 'Z' && s.tige;
    s.crochet = s.commande == Commande::empile   ? Crochet::ouvre
                : s.commande == Commande::depile ? Crochet::ferme
                                                 : Crochet::aucun;
  }
  return t;
}

}  // namespace symboles_detail

inline constexpr std::array<Symbole, 256> SYMBOLES = symboles_detail::construit();

// Ce que veut dire l'octet c.
inline const Symbole& symbole(unsigned char c) { return SYMBOLES[c]; }
inline const Symbole& symbole(char c) { return SYMBOLES[static_cast<unsigned char>(c)]; }
