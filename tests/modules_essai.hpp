// Aide des tests de la notation des livres : un module écrit comme l'écho
// l'écrit (nom, paramètres au format %g), suivi d'un blanc.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

#include "definition/lsysteme.hpp"

inline void ecris_module_essai(std::string& s, const ModuleLivre& m) {
  s += texte_nom(m.nom);
  for (std::uint32_t k = 0; k < m.nombre; ++k) {
    char t[32];
    const auto r = std::to_chars(t, t + 32, m.parametres[k], std::chars_format::general, 6);
    s += (k ? "," : "(") + std::string(t, r.ptr);
  }
  if (m.nombre) s += ')';
  s += ' ';
}
