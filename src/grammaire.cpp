/*
 * Holds the rewriting rules as a linked list, prints the configuration summary and checks that the
 * letters used by productions have a rule. Rules are added at the head and searched from the head,
 * so the order of insertion decides which one applies. The list owns its nodes until detruit frees
 * them. Lookups, extraction and the coherence check all rest on the same search.
 */
#include "grammaire.hpp"

#include <cstring>
#include <new>
#include <string>

#include "ecriture.hpp"

void resume_conf(Flux& out, const Config& c) {
  out.texte("\n\nResume de la config\n\n");
  out.texte("Position de depart ");
  affiche_Pos(out, c.origine);
  out.texte("\nDirection principale ");
  affiche_Dir(out, c.direction);
  out.texte("\nDirection normale ");
  affiche_Dir(out, c.normale);
  out.texte("\nQualite ");
  out.entier(c.qualite);
  out.texte("\nNombre d'iterations : ");
  out.entier(c.niveau);
  out.texte("\nAxiome de depart : ");
  out.texte(c.axiome);
  out.texte("\nAngle de rotation alpha1 : ");
  out.nombre(c.angle1);
  out.texte("\nAngle de rotation alpha2 : ");
  out.nombre(c.angle2);
  out.texte("\nAngle de rotation alpha3 : ");
  out.nombre(c.angle3);
  out.texte("\nCoefficient d'allongement : ");
  out.nombre(c.allongement);
  out.texte("\nCoefficient de dilatation : ");
  out.nombre(c.dilatation);
  out.texte("\nDiametre d'origine : ");
  out.nombre(c.diametre);
  out.car('\n');
  const Nature& n = c.nature;
  // The optional settings appear only if they were read, so a definition without them keeps the
  // shorter summary.
  if (n.graine_lue) {
    out.texte("Graine du hasard : ");
    out.entier(n.graine);
    out.car('\n');
  }
  if (n.hasard_angle_lu) {
    out.texte("Variation des angles : ");
    out.nombre(n.hasard_angle);
    out.texte(" %\n");
  }
  if (n.hasard_pas_lu) {
    out.texte("Variation des pas : ");
    out.nombre(n.hasard_pas);
    out.texte(" %\n");
  }
  if (n.tropisme_lu) {
    out.texte("Tropisme ");
    affiche_Dir(out, n.tropisme);
    out.car('\n');
  }
  for (const Variante& v : n.variantes) {
    out.texte("Variante de ");
    out.car(v.motif);
    out.texte(" (poids ");
    out.entier(v.poids);
    out.texte(") : ");
    out.texte(v.production);
    out.car('\n');
  }
  // Index 0 stands for A and 25 for Z; a letter with an empty entry prints nothing.
  for (int i = 0; i < 26; ++i) {
    const char lettre = static_cast<char>('A' + i);
    if (!c.aspect.texture[i].empty()) {
      out.texte("Texture de ");
      out.car(lettre);
      out.texte(" : ");
      out.texte(c.aspect.texture[i]);
      out.car('\n');
    }
    if (!c.aspect.objet[i].empty()) {
      out.texte("Objet de ");
      out.car(lettre);
      out.texte(" : ");
      out.texte(c.aspect.objet[i]);
      out.car('\n');
    }
  }
  out.car('\n');
}

// The first match wins. After adding A with "B" and then A with "C", the search returns "C", since
// ajoute puts the newer rule in front.
const Regle* trouve(const Regle* list, char c) {
  for (; list; list = list->suivant)
    if (list->motif == c) return list;
  return nullptr;
}

int existe(char c, const Regle* list) { return trouve(list, c) ? 1 : 0; }

void extrait(const Regle* list, char c, char* dest) {
  const Regle* r = trouve(list, c);
  if (!r)
    echec(std::string("impossible d'extraire la regle ") + c +
          "\nArret du programme!\n");
  // The whole production array is copied, not just the text, so dest must have room for its full
  // size even when the production is short.
  std::memcpy(dest, r->production, sizeof r->production);
}

// Returns the new head, which the caller must keep in place of the old one. The length is tested
// before allocating, so a refused production leaves the list as it was.
Regle* ajoute(char c, const char* production, Regle* list) {
  std::size_t n = std::strlen(production);
  // Une production plus longue que le tampon est refusée, jamais coupée.
  if (n > static_cast<std::size_t>(LONGUEUR_MAX))
    echec(std::string("Production trop longue pour la regle ") + c +
          " : 79 caracteres au plus\nerreur produite dans ajoute une regle\n");
  // The nothrow form gives a null pointer, so that the message can say which step ran out of
  // memory.
  Regle* r = new (std::nothrow) Regle;
  if (!r)
    echec(std::string(MESSAGE_ALLOCATION) + "erreur produite dans ajoute une regle\n");
  r->motif = c;
  r->suivant = list;
  // The extra byte copies the terminating zero.
  std::memcpy(r->production, production, n + 1);
  return r;
}

void detruit(Regle*& list) {
  while (list) {
    Regle* r = list;
    // The successor is read before its node is freed. The list ends up null, so a second call does
    // nothing.
    list = r->suivant;
    delete r;
  }
}

// Each of these symbols is rewritten as itself: "+" gives "+". Being put in front, they hide any
// rule already in the list for the same symbol.
void add_regles_standards(Regle*& list) {
  for (const char* s = "+-[]()*/&~^$"; *s; ++s) {
    char mot[2] = {*s, 0};
    list = ajoute(*s, mot, list);
  }
}

// Entries are only ever set to 1, so the caller must supply 26 zeroed cells. Letters are taken
// from the productions, not from the motifs.
void ajoute_lettres_regle(const Regle* list, int* lettres) {
  for (; list; list = list->suivant)
    for (const char* p = list->production; *p; ++p)
      if (*p >= 'A' && *p <= 'Z') lettres[*p - 'A'] = 1;
}

int incoherence(Flux& out, const Regle* list) { return incoherence(out, list, {}); }

int incoherence(Flux& out, const Regle* list, const std::vector<Variante>& variantes) {
  int lettres[26] = {};
  ajoute_lettres_regle(list, lettres);
  for (const Variante& v : variantes)
    for (const char* p = v.production; *p; ++p)
      if (*p >= 'A' && *p <= 'Z') lettres[*p - 'A'] = 1;
  // The meaning of the table changes here, from used to used without a rule. With the single rule
  // A giving "AB", A falls back to 0 and B stays at 1.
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
  // Several variants may share a motif, and this table limits the message to one per motif. The
  // index goes through unsigned char because a plain char can be negative.
  bool signalee[256] = {};
  for (const Variante& v : variantes) {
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
