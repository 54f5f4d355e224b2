/*
 * Keeps rewriting rules in a singly linked list, each a character and its production copied into a
 * fixed buffer. Rules are added at the head and lookup stops at the first match, so a newer rule
 * hides an older one for the same character.
 */
#include "definition/regles.hpp"

#include <cstring>
#include <new>
#include <string>

#include "base/erreur.hpp"
#include "definition/symboles.hpp"

const Regle* trouve(const Regle* list, char c) {
  for (; list; list = list->suivant)
    if (list->motif == c) return list;
  return nullptr;
}

int existe(char c, const Regle* list) { return trouve(list, c) ? 1 : 0; }

void extrait(const Regle* list, char c, char* dest) {
  const Regle* r = trouve(list, c);
  if (!r) echec(std::string("impossible d'extraire la regle ") + c + "\nArret du programme!\n");
  // Copies the whole buffer whatever the string's length: dest must have room for all of it.
  std::memcpy(dest, r->production, sizeof r->production);
}

Regle* ajoute(char c, const char* production, Regle* list) {
  std::size_t n = std::strlen(production);
  // Une production plus longue que le tampon est refusée, jamais coupée.
  if (n > static_cast<std::size_t>(LONGUEUR_MAX))
    echec(std::string("Production trop longue pour la regle ") + c +
          " : 79 caracteres au plus\nerreur produite dans ajoute une regle\n");
  Regle* r = new (std::nothrow) Regle;
  if (!r) echec(std::string(MESSAGE_ALLOCATION) + "erreur produite dans ajoute une regle\n");
  r->motif = c;
  r->suivant = list;
  std::memcpy(r->production, production, n + 1);
  return r;
}

void detruit(Regle*& list) {
  while (list) {
    Regle* r = list;
    // The next link is read before the node is freed; the caller's pointer ends null.
    list = r->suivant;
    delete r;
  }
}

// Each symbol rewrites to itself. Called after other rules, these would hide those for the same
// symbols.
void add_regles_standards(Regle*& list) {
  for (const char* s = SYMBOLES_STANDARD; *s; ++s) {
    char mot[2] = {*s, 0};
    list = ajoute(*s, mot, list);
  }
}
