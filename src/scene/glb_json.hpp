// glb_json : les petits textes du JSON d'un glTF, écrits à la suite d'une
// chaîne : nombres au plus court (to_chars), listes, chaînes, primitives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace json {

// Les chiffres de v, et ceux de 1, 2, ..., n écrits à la suite.
std::uint64_t chiffres(std::uint64_t v);
std::uint64_t chiffres_jusqu_a(std::uint64_t n);

// Le plus court texte qui relit la même valeur.
void nombre(std::string& j, double v);
void nombre(std::string& j, float v);
void entier(std::string& j, std::uint64_t v);

// "[a,b,c...]" de n nombres.
template <class T>
void liste(std::string& j, const T* v, int n) {
  j += '[';
  for (int k = 0; k < n; ++k) {
    if (k) j += ',';
    nombre(j, v[k]);
  }
  j += ']';
}

// Une chaîne JSON : les noms sont des identifiants POV-Ray, sans rien à
// échapper ; un octet hors de l'ASCII serait du Latin-1, gardé en \u00XX.
void chaine(std::string& j, std::string_view s);

}  // namespace json

// Une primitive d'un maillage : ses accesseurs et sa matière, par rang.
struct PrimitiveGlb {
  std::uint32_t position, normale, indices, matiere;
  std::int64_t uv = -1;  // l'accesseur des coordonnées de texture ; -1 : aucun
};
// {"attributes":{"POSITION":..,"NORMAL":..[,"TEXCOORD_0":..]},"indices":..,"material":..}
void ecris_primitive(std::string& j, const PrimitiveGlb& p);
