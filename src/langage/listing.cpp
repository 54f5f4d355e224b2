/*
 * Turns a compiled program into text by walking its code in order, with decrit giving the name,
 * the summary and the operand kind that tells operande which fields of the instruction to print.
 */
#include "langage/listing.hpp"

#include <cstdio>

std::string operande(const Programme& p, const Instruction& k) {
  char t[64];
  switch (decrit(k.op).operande) {
    case Operande::aucun: return "";
    // Seventeen significant digits let a double be read back to the same value.
    case Operande::constante: std::snprintf(t, sizeof t, "%.17g", k.valeur); return t;
    case Operande::formel:
    case Operande::locale:
    case Operande::globale:
    case Operande::nombre: return std::to_string(k.n);
    // For an array, n is the index of its first element among the globals and valeur its size, so
    // 4 and 10 print as 4[10].
    case Operande::tableau: std::snprintf(t, sizeof t, "%u[%.0f]", k.n, k.valeur); return t;
    case Operande::cible: return "-> " + std::to_string(k.n);
    case Operande::fonction: return std::string(FONCTIONS[k.n].nom) + "/" + std::to_string(k.a);
    case Operande::chaine: {
      std::string r = "\"";
      for (char c : p.chaines[k.n]) r += c == '\n' ? std::string("\\n") : std::string(1, c);
      return r + "\"/" + std::to_string(k.a);
    }
  }
  return "";
}

std::string listing(const Programme& p) {
  std::string r =
      "cadre : pile " + std::to_string(p.pile) + ", locales " + std::to_string(p.locales) + "\n";
  char t[256];
  for (std::size_t i = 0; i < p.code.size(); ++i) {
    const Instruction& k = p.code[i];
    // An instruction without a recorded position gets the default one.
    const Position o = i < p.positions.size() ? p.positions[i] : Position{};
    std::snprintf(t, sizeof t, "%04zu %-13s %-14s %-40s %u:%u\n", i, decrit(k.op).nom,
                  operande(p, k).c_str(), decrit(k.op).resume, o.ligne, o.colonne);
    r += t;
  }
  return r;
}

std::string noms_instructions(const Programme& p) {
  std::string r;
  for (const Instruction& k : p.code) {
    if (!r.empty()) r += ' ';
    r += decrit(k.op).nom;
  }
  return r;
}
