/*
 * Collects the capitals used in rule and variant productions, reports those without a rule, then
 * the variants whose own letter has none.
 */
#include "definition/coherence.hpp"

#include "base/flux.hpp"

// Only sets flags, never clears them, so the caller must pass 26 zeroed ints.
void ajoute_lettres_regle(const Regle* list, int* lettres) {
  for (; list; list = list->suivant)
    for (const char* p = list->production; *p; ++p)
      if (*p >= 'A' && *p <= 'Z') lettres[*p - 'A'] = 1;
}

int incoherence(Flux& out, const Regle* list, const std::vector<Variante>& variantes) {
  int lettres[26] = {};
  ajoute_lettres_regle(list, lettres);
  for (const Variante& v : variantes)
    for (const char* p = v.production; *p; ++p)
      if (*p >= 'A' && *p <= 'Z') lettres[*p - 'A'] = 1;
  // From here a flag means missing, not used: with only a rule A => AB, A drops to 0 and B stays
  // 1.
  for (int i = 0; i < 26; ++i)
    if (lettres[i]) lettres[i] = existe(static_cast<char>('A' + i), list) ? 0 : 1;
  int manque = 0;
  for (int i = 0; i < 26; ++i)
    if (lettres[i]) {
      out.texte("La regle d'evolution de ");
      out.car(static_cast<char>('A' + i));
      out.texte(" n'existe pas\n");
      manque = 1;
    }
  bool signalee[256] = {};
  for (const Variante& v : variantes) {
    // Unsigned, since a negative char would index before signalee.
    unsigned char m = static_cast<unsigned char>(v.motif);
    if (!existe(v.motif, list) && !signalee[m]) {
      signalee[m] = true;
      out.texte("La variante de ");
      out.car(v.motif);
      out.texte(" n'a pas de regle d'evolution\n");
      manque = 1;
    }
  }
  return manque;
}
