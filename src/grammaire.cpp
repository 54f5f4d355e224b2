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
  out.texte("\n\n");
}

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
  std::memcpy(dest, r->production, sizeof r->production);
}

Regle* ajoute(char c, const char* production, Regle* list) {
  std::size_t n = std::strlen(production);
  // Une production plus longue que le tampon est refusée, jamais coupée.
  if (n > static_cast<std::size_t>(LONGUEUR_MAX))
    echec(std::string("Production trop longue pour la regle ") + c +
          " : 79 caracteres au plus\nerreur produite dans ajoute une regle\n");
  Regle* r = new (std::nothrow) Regle;
  if (!r)
    echec(std::string(MESSAGE_ALLOCATION) + "erreur produite dans ajoute une regle\n");
  r->motif = c;
  r->suivant = list;
  std::memcpy(r->production, production, n + 1);
  return r;
}

void detruit(Regle*& list) {
  while (list) {
    Regle* r = list;
    list = r->suivant;
    delete r;
  }
}

void add_regles_standards(Regle*& list) {
  for (const char* s = "+-[]()*/&~^$"; *s; ++s) {
    char mot[2] = {*s, 0};
    list = ajoute(*s, mot, list);
  }
}

void ajoute_lettres_regle(const Regle* list, int* lettres) {
  for (; list; list = list->suivant)
    for (const char* p = list->production; *p; ++p)
      if (*p >= 'A' && *p <= 'Z') lettres[*p - 'A'] = 1;
}

int incoherence(Flux& out, const Regle* list) {
  int lettres[26] = {};
  ajoute_lettres_regle(list, lettres);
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
  return manque;
}
