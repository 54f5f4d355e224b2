// symboles : ce que veut dire chaque octet d'une chaîne, en une seule table.
//
// La tortue y prend sa commande, le compte y voit qui trace une tige, les
// règles standard et le refus d'habiller G ou T en viennent, la dérivation et
// la découpe y lisent les crochets. Tout octet qui n'est pas une commande
// trace une tige d'un pas en avant.
#pragma once

#include <array>
#include <cstdint>

// Ce qu'un symbole du dernier niveau fait faire à la tortue.
enum class Commande : std::uint8_t {
  tige,           // tout octet sans commande : une tige d'un pas en avant
  tige_arriere,   // R : une tige d'un pas en arrière
  avance,         // G : un pas en avant, sans tige
  recule,         // T : un pas en arrière, sans tige
  vire_plus,      // + : virage autour de la normale, angle1
  vire_moins,     // -
  roule_plus,     // * : roulis autour du cap, angle2
  roule_moins,    // /
  tangage_plus,   // ( : tangage autour de N × D, angle3
  tangage_moins,  // )
  allonge,        // & : le pas multiplié par l'allongement
  raccourcit,     // ~ : divisé
  epaissit,       // $ : l'épaisseur multipliée par la dilatation
  amincit,        // ^ : divisée
  empile,         // [ : l'état sauvé
  depile,         // ] : l'état repris
};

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

struct Ligne {
  char c;
  Commande commande;
};

inline constexpr Ligne COMMANDES[] = {
    {'R', Commande::tige_arriere}, {'G', Commande::avance},       {'T', Commande::recule},
    {'+', Commande::vire_plus},    {'-', Commande::vire_moins},   {'*', Commande::roule_plus},
    {'/', Commande::roule_moins},  {'(', Commande::tangage_plus}, {')', Commande::tangage_moins},
    {'&', Commande::allonge},      {'~', Commande::raccourcit},   {'$', Commande::epaissit},
    {'^', Commande::amincit},      {'[', Commande::empile},       {']', Commande::depile},
};

constexpr std::array<Symbole, 256> construit() {
  std::array<Symbole, 256> t{};
  for (int i = 0; i < 256; ++i) t[i].commande = Commande::tige;
  for (const Ligne& l : COMMANDES) t[static_cast<unsigned char>(l.c)].commande = l.commande;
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
