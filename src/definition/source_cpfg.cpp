/*
 * Turns preprocessed text into physical lines that remember where they came from, then finds
 * article ends in that text and places messages. source_cpfg fills three parallel tables, one
 * entry per physical line, and the position functions read them through the line number less one.
 * As at least one line is recorded even for empty text, clamping a line to 1..size gives a valid
 * index.
 */
#include "definition/source_cpfg.hpp"

#include <algorithm>
#include <charconv>

#include "base/flux.hpp"
#include "definition/faute_ligne.hpp"

namespace {

// Une marque du préprocesseur : `# N "fichier" ...` ou `#line N "fichier"`
// (le fichier peut manquer) ; rend faux si la ligne n'en est pas une.
bool marque(std::string_view l, std::uint32_t& n, std::string& f, bool& nomme) {
  std::size_t i = 0;
  if (i >= l.size() || l[i] != '#') return false;
  ++i;
  while (i < l.size() && (l[i] == ' ' || l[i] == '\t')) ++i;
  if (l.compare(i, 4, "line") == 0) i += 4;
  while (i < l.size() && (l[i] == ' ' || l[i] == '\t')) ++i;
  const auto r = std::from_chars(l.data() + i, l.data() + l.size(), n);
  if (r.ec != std::errc() || r.ptr == l.data() + i) return false;
  i = static_cast<std::size_t>(r.ptr - l.data());
  while (i < l.size() && (l[i] == ' ' || l[i] == '\t')) ++i;
  nomme = i < l.size() && l[i] == '"';
  if (nomme) {
    const std::size_t fin = l.find('"', i + 1);
    // An unclosed name makes the line ordinary text, though n is already written; the caller
    // passes fresh locals and drops them on false.
    if (fin == std::string_view::npos) return false;
    f = std::string(l.substr(i + 1, fin - i - 1));
  }
  return true;
}

bool commence(std::string_view s, std::size_t i, std::string_view mot) {
  return s.compare(i, mot.size(), mot) == 0;
}

}  // namespace

SourceCpfg source_cpfg(std::string_view texte, const std::string& fichier) {
  SourceCpfg s;
  s.noms.push_back(fichier);
  std::uint32_t f = 0, n = 1;
  std::size_t i = 0;
  // The bound is inclusive so that text ending in a newline yields a last empty line: "a\n" gives
  // two lines.
  while (i <= texte.size()) {
    std::size_t fin = texte.find('\n', i);
    if (fin == std::string_view::npos) fin = texte.size();
    const std::string_view l = texte.substr(i, fin - i);
    // Offsets are those of the output text, not of the input, since marks are dropped on the way.
    s.debuts.push_back(s.texte.size());
    s.fichier.push_back(f);
    s.numero.push_back(n);
    std::uint32_t m = 0;
    std::string nom;
    bool nomme = false;
    if (marque(l, m, nom, nomme)) {
      if (nomme) {
        const auto k = std::find(s.noms.begin(), s.noms.end(), nom);
        f = static_cast<std::uint32_t>(k - s.noms.begin());
        if (k == s.noms.end()) s.noms.push_back(nom);
      }
      // The number applies to the next line: after `# 12 "a.h"` the following line is 12 of a.h.
      // The mark's own entry was pushed above with the old origin.
      n = m;
    } else {
      s.texte += l;
      ++n;
    }
    if (fin == texte.size()) break;
    s.texte += '\n';
    i = fin + 1;
  }
  return s;
}

std::uint32_t ligne_de(const SourceCpfg& s, std::size_t i) {
  // The first start beyond i has, as its index, the 1-based line: with starts 0, 4, 5, position 4
  // gives 2 and position 3 gives 1.
  const auto k = std::upper_bound(s.debuts.begin(), s.debuts.end(), i);
  return static_cast<std::uint32_t>(k - s.debuts.begin());
}

std::size_t fin_article(const SourceCpfg& s, std::size_t debut, Accolades a) {
  const std::string& t = s.texte;
  int profondeur = 0;
  bool compte = a != Accolades::jamais;
  for (std::size_t i = debut; i < t.size(); ++i) {
    const char c = t[i];
    if (commence(t, i, "/*")) {
      const std::size_t f = t.find("*/", i + 2);
      if (f == std::string::npos) return t.size();
      // Leaves i on the closing slash; the loop's increment then steps past it.
      i = f + 1;
    } else if (c == '"' && profondeur > 0) {
      while (i + 1 < t.size() && t[i + 1] != '"' && t[i + 1] != '\n') i += t[i + 1] == '\\' ? 2 : 1;
      ++i;
    } else if (c == '{' && compte) {
      ++profondeur;
    } else if (c == '}' && compte && profondeur > 0) {
      --profondeur;
    } else if (a == Accolades::avant_fleche && profondeur == 0 && commence(t, i, "-->")) {
      // Depth is 0 here and can no longer change, so each later newline is judged by the tab rule
      // alone.
      compte = false;
    } else if (c == '\n' && profondeur == 0 && (i + 1 >= t.size() || t[i + 1] != '\t')) {
      return i;
    }
  }
  return t.size();
}

namespace {

// La ligne physique (à partir de 1) telle qu'écrite.
std::string ligne_brute(const SourceCpfg& s, std::uint32_t l) {
  const std::size_t debut = s.debuts[l - 1];
  std::size_t fin = s.texte.find('\n', debut);
  if (fin == std::string::npos) fin = s.texte.size();
  if (fin > debut && s.texte[fin - 1] == '\r') --fin;
  return s.texte.substr(debut, fin - debut);
}

}  // namespace

Texte message_cpfg(const SourceCpfg& s, Position p, const Texte& message) {
  const std::uint32_t l = std::clamp<std::uint32_t>(p.ligne, 1, s.debuts.size());
  return message_fichier(s.noms[s.fichier[l - 1]], s.numero[l - 1], ligne_brute(s, l), p.colonne,
                         message);
}

void faute_cpfg(const SourceCpfg& s, Position p, const Texte& message) {
  echec(message_cpfg(s, p, message));
}

void avertit_cpfg(const SourceCpfg& s, Position p, const Texte& message) {
  if (s.avertissements) s.avertissements->message(message_cpfg(s, p, message));
}

void avertit_cpfg(const SourceCpfg& s, std::vector<Echec>& avertissements) {
  for (const Echec& a : avertissements) avertit_cpfg(s, a.position, a.texte());
  avertissements.clear();
}

std::string ligne_de(const SourceCpfg& s, Position p) {
  return ligne_brute(s, std::clamp<std::uint32_t>(p.ligne, 1, s.debuts.size()));
}

Position origine(const SourceCpfg& s, Position p) {
  const std::uint32_t l = std::clamp<std::uint32_t>(p.ligne, 1, s.debuts.size());
  return {s.numero[l - 1], p.colonne};
}

void situe(const SourceCpfg& s, Programme& p) {
  if (!p.positions.empty()) {
    // The file must be looked up before the loop below, which replaces the physical line numbers
    // the tables need. For the same reason a programme goes through here once.
    const std::uint32_t l = std::clamp<std::uint32_t>(p.positions[0].ligne, 1, s.debuts.size());
    p.fichier = s.noms[s.fichier[l - 1]];
  }
  for (Position& o : p.positions) o = origine(s, o);
}
