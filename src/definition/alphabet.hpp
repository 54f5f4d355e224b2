// alphabet : les symboles des deux notations en une seule table.
//
// Chaque ligne dit un nom (un caractère, ou "@" et une ou deux lettres), le
// nombre de paramètres que son geste lit quand il est fixé, la commande de
// la tortue de l'autre notation (un octet seul ; tout octet sans commande
// trace une tige, d'où la table par octet de symboles.hpp) et le geste de
// la tortue H L U des livres (aucun : le module ne trace rien). Un symbole
// de plus, ou un autre geste, se change là.
//
// Un nom de module est un code compact : l'octet (0 à 255), 256 + l'octet
// qui suit "@", ou 512 + le rang d'un nom de deux lettres après "@" parmi
// ceux de la table (@Gs, @Ts...). Quels noms "@" ont deux lettres, la
// table seule le dit : "@Gx" est @G suivi du module x.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using NomModule = std::uint16_t;

// Ce qu'un symbole du dernier niveau fait faire à la tortue de l'autre
// notation.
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

// Ce qu'un module fait faire à la tortue H L U (tortue/tortue_lsysteme.hpp).
enum class Geste : std::uint8_t {
  aucun,
  tige_sommet,     // F : tige et pas ; dans un polygone, un sommet sans tige
  tige,            // G : tige et pas ; dans un polygone, le pas seul
  pas_sommet,      // f : pas ; dans un polygone, un sommet
  pas,             // g : pas
  sommet,          // . : la place de la tortue, sommet du polygone ouvert
  ouvre_polygone,  // {
  ferme_polygone,  // }
  gauche,          // + : H vers L autour de U
  droite,          // -
  plonge,          // & : H vers -U autour de L
  releve,          // ^
  roule_gauche,    // \ : U vers L autour de H
  roule_droite,    // /
  demi_tour,       // |
  horizontale,     // $ et @v : L à l'horizontale
  empile,          // [
  depile,          // ]
  largeur,         // !
  couleur,         // ;
  couleur_plus,    // '
  couleur_moins,   // ,
  sphere,          // @O
};

inline constexpr std::int8_t PARAMETRES_LIBRES = -1;  // le geste en lit 0 ou plus

struct LigneAlphabet {
  std::string_view nom;
  std::int8_t parametres;  // fixé, ou PARAMETRES_LIBRES
  Commande commande;       // pour un octet seul dans l'autre notation
  Geste geste;
};

namespace alphabet_detail {

using C = Commande;
using G = Geste;
constexpr std::int8_t L = PARAMETRES_LIBRES;

inline constexpr LigneAlphabet LIGNES[] = {
    {"F", L, C::tige, G::tige_sommet},
    {"G", L, C::avance, G::tige},
    {"f", L, C::tige, G::pas_sommet},
    {"g", L, C::tige, G::pas},
    {"R", L, C::tige_arriere, G::aucun},
    {"T", L, C::recule, G::aucun},
    {".", 0, C::tige, G::sommet},
    {"{", L, C::tige, G::ouvre_polygone},
    {"}", L, C::tige, G::ferme_polygone},
    {"+", L, C::vire_plus, G::gauche},
    {"-", L, C::vire_moins, G::droite},
    {"&", L, C::allonge, G::plonge},
    {"^", L, C::amincit, G::releve},
    {"\\", L, C::tige, G::roule_gauche},
    {"/", L, C::roule_moins, G::roule_droite},
    {"*", L, C::roule_plus, G::aucun},
    {"(", L, C::tangage_plus, G::aucun},
    {")", L, C::tangage_moins, G::aucun},
    {"~", L, C::raccourcit, G::aucun},
    {"$", 0, C::epaissit, G::horizontale},
    {"|", 0, C::tige, G::demi_tour},
    {"[", 0, C::empile, G::empile},
    {"]", 0, C::depile, G::depile},
    {"!", L, C::tige, G::largeur},
    {";", L, C::tige, G::couleur},
    {"'", 0, C::tige, G::couleur_plus},
    {",", 0, C::tige, G::couleur_moins},
    {"@O", L, C::tige, G::sphere},
    {"@v", 0, C::tige, G::horizontale},
    {"@o", L, C::tige, G::aucun},  // disque face à l'observateur
    {"@c", L, C::tige, G::aucun},  // disque dans le plan H L
    {"@M", L, C::tige, G::aucun},  // saut à une position
    {"@R", L, C::tige, G::aucun},  // cap donné
    {"@D", 1, C::tige, G::aucun},  // échelle de la tortue
    // Les noms de deux lettres après "@".
    {"@Di", L, C::tige, G::aucun},
    {"@Dd", L, C::tige, G::aucun},
    {"@bo", L, C::tige, G::aucun},
    {"@bc", L, C::tige, G::aucun},
    {"@Gs", 0, C::tige, G::aucun},  // cylindres généralisés
    {"@Gc", L, C::tige, G::aucun},
    {"@Ge", L, C::tige, G::aucun},
    {"@Gt", L, C::tige, G::aucun},
    {"@Gr", L, C::tige, G::aucun},
    {"@Ts", L, C::tige, G::aucun},  // tropismes
    {"@Ti", L, C::tige, G::aucun},
    {"@Td", L, C::tige, G::aucun},
    {"@Tp", 0, C::tige, G::aucun},
    {"@Tf", 0, C::tige, G::aucun},
    {"@Tx", 1, C::tige, G::aucun},  // texture
    {"@PS", L, C::tige, G::aucun},  // carreaux de Bézier
    {"@PC", L, C::tige, G::aucun},
    {"@PD", L, C::tige, G::aucun},
    {"@mo", L, C::tige, G::aucun},
    {"@mc", L, C::tige, G::aucun},
};

constexpr std::size_t deux_lettres() {
  std::size_t n = 0;
  for (const LigneAlphabet& l : LIGNES) n += l.nom.size() == 3;
  return n;
}

}  // namespace alphabet_detail

inline constexpr const auto& ALPHABET = alphabet_detail::LIGNES;

// Les noms de deux lettres après "@", dans l'ordre de la table : leurs codes.
inline constexpr std::size_t NOMS_DEUX_LETTRES = alphabet_detail::deux_lettres();
inline constexpr NomModule NOMS_MODULES = 512 + NOMS_DEUX_LETTRES;
inline constexpr NomModule arobase(unsigned char c) { return static_cast<NomModule>(256 + c); }

namespace alphabet_detail {

constexpr std::array<std::string_view, NOMS_DEUX_LETTRES> noms_deux_lettres() {
  std::array<std::string_view, NOMS_DEUX_LETTRES> t{};
  std::size_t k = 0;
  for (const LigneAlphabet& l : LIGNES)
    if (l.nom.size() == 3) t[k++] = l.nom;
  return t;
}
inline constexpr std::array<std::string_view, NOMS_DEUX_LETTRES> DEUX_LETTRES = noms_deux_lettres();

// Le code d'un nom de la table.
constexpr NomModule code(std::string_view nom) {
  if (nom.size() == 1) return static_cast<unsigned char>(nom[0]);
  if (nom.size() == 2) return arobase(static_cast<unsigned char>(nom[1]));
  for (std::size_t k = 0; k < NOMS_DEUX_LETTRES; ++k)
    if (DEUX_LETTRES[k] == nom) return static_cast<NomModule>(512 + k);
  return NOMS_MODULES;
}

constexpr std::array<Geste, NOMS_MODULES> gestes() {
  std::array<Geste, NOMS_MODULES> t{};
  for (const LigneAlphabet& l : LIGNES) t[code(l.nom)] = l.geste;
  return t;
}

}  // namespace alphabet_detail

// Le code d'un nom de la table ("F", "@O", "@Gs"), à la compilation.
constexpr NomModule code_module(std::string_view nom) { return alphabet_detail::code(nom); }

// Le geste de chaque nom de module.
inline constexpr std::array<Geste, NOMS_MODULES> GESTES = alphabet_detail::gestes();

// Rendu par lis_nom_module quand aucun nom ne commence là.
inline constexpr NomModule PAS_DE_NOM = NOMS_MODULES;

// Le nom de module qui commence à texte[i], i passé après lui : un
// caractère, "@" et un caractère, ou "@" et deux lettres si la table a ce
// nom. PAS_DE_NOM, i inchangé, si texte[i] est un blanc, une parenthèse,
// un deux-points ou la fin, ou un "@" que suit un blanc, une parenthèse ou
// la fin ("@:" est un nom).
NomModule lis_nom_module(std::string_view texte, std::size_t& i);

// Le texte d'un nom de module : "F", "@O", "@Gs".
std::string texte_module(NomModule n);

// Écrit le texte du nom en p (trois octets au plus) ; rend la fin.
inline char* ecris_nom_module(char* p, NomModule n) {
  if (n < 256) {
    *p++ = static_cast<char>(n);
  } else if (n < 512) {
    *p++ = '@';
    *p++ = static_cast<char>(n - 256);
  } else {
    const std::string_view s = alphabet_detail::DEUX_LETTRES[n - 512];
    *p++ = s[0];
    *p++ = s[1];
    *p++ = s[2];
  }
  return p;
}
