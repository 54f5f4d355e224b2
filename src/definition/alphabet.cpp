#include "definition/alphabet.hpp"

namespace {

// Ce qui ne peut pas suivre "@" : blancs et parenthèses ; ni commencer un
// nom : eux et le deux-points (qui sépare les parties d'une production).
bool hors_arobase(char c) { return c == ' ' || c == '\t' || c == '(' || c == ')'; }
bool hors_nom(char c) { return hors_arobase(c) || c == ':'; }

}  // namespace

NomModule lis_nom_module(std::string_view t, std::size_t& i) {
  if (i >= t.size() || hors_nom(t[i])) return PAS_DE_NOM;
  if (t[i] != '@') return static_cast<unsigned char>(t[i++]);
  if (i + 1 >= t.size() || hors_arobase(t[i + 1])) return PAS_DE_NOM;
  if (i + 2 < t.size()) {
    const std::string_view trois = t.substr(i, 3);
    for (std::size_t k = 0; k < NOMS_DEUX_LETTRES; ++k)
      if (alphabet_detail::DEUX_LETTRES[k] == trois) {
        i += 3;
        return static_cast<NomModule>(512 + k);
      }
  }
  i += 2;
  return arobase(static_cast<unsigned char>(t[i - 1]));
}

std::string texte_module(NomModule n) {
  char t[3];
  return std::string(t, ecris_nom_module(t, n));
}
