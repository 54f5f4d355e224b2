/*
 * Builds messages that remember which byte ranges came from the user, and tests bytes for UTF-8.
 * Ranges are kept as offsets into octets, so they survive a reallocation of the string; joining
 * two texts shifts those of the second by the length of the first.
 */
#include "base/texte.hpp"

Texte& Texte::operator+=(Saisie s) {
  // Une saisie vide n'a pas de place ; l'ASCII s'écrit pareil partout,
  // mais il garde la sienne (un repère peut la suivre).
  const std::size_t debut = octets.size();
  octets += s.octets;
  saisies.push_back({debut, octets.size()});
  return *this;
}

Texte& Texte::ajoute(const Texte& t) {
  const std::size_t d = octets.size();
  octets += t.octets;
  for (Tranche r : t.saisies) {
    r.debut += d;
    r.fin += d;
    r.ligne_debut += d;
    r.ligne_fin += d;
    saisies.push_back(r);
  }
  return *this;
}

Texte& Texte::repere(std::size_t n) {
  // Sans saisie avant lui, un repère est un texte de Brolix comme un autre.
  const Tranche* ligne = nullptr;
  for (auto r = saisies.rbegin(); r != saisies.rend() && !ligne; ++r)
    if (!r->repere) ligne = &*r;
  const std::size_t debut = octets.size();
  // Never wider than the quoted line: n = 12 under an 8-byte line gives 8 blanks.
  const std::size_t k = ligne && n > ligne->fin - ligne->debut ? ligne->fin - ligne->debut : n;
  for (std::size_t i = 0; i < k; ++i)
    octets += ligne && octets[ligne->debut + i] == '\t' ? '\t' : ' ';
  if (ligne) {
    // Copied first, because push_back may reallocate saisies and leave ligne dangling.
    const Tranche source = *ligne;
    saisies.push_back({debut, octets.size(), true, source.debut, source.fin});
  }
  return *this;
}

bool est_utf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* fin = p + s.size();
  while (p < fin) {
    const unsigned c = *p++;
    if (c < 0x80) continue;
    int suite;
    unsigned min, v;
    if (c >= 0xC2 && c <= 0xDF) {
      suite = 1, min = 0x80, v = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      suite = 2, min = 0x800, v = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      suite = 3, min = 0x10000, v = c & 0x07;
    } else {
      return false;
    }
    if (fin - p < suite) return false;
    for (int k = 0; k < suite; ++k) {
      if ((p[k] & 0xC0) != 0x80) return false;
      v = v << 6 | (p[k] & 0x3F);
    }
    p += suite;
    // E0 80 80 has valid continuation bytes but gives v = 0, below min = 0x800, so it is refused.
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
  }
  return true;
}

bool hors_ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}
