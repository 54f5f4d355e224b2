// regles : la table des règles de réécriture, une liste chaînée dont la
// règle la plus récente est en tête, et les douze règles standard.
#pragma once

#include "definition/config.hpp"

// Une règle de réécriture ; la liste est chaînée, la plus récente en tête.
struct Regle {
  char motif;
  char production[LONGUEUR_MAX + 1];
  Regle* suivant;
};

// 1 si une règle de la liste a ce motif, sinon 0.
int existe(char c, const Regle* list);

// Copie la production de la première règle de motif c dans dest (80 octets) ;
// arrêt s'il n'y en a pas. La dérivation lit les productions par une table
// (prepare_productions) et ne l'appelle pas ; elle sert à qui lit la liste.
void extrait(const Regle* list, char c, char* dest);

// Première règle de motif c, ou nullptr (la recherche de existe et extrait).
const Regle* trouve(const Regle* list, char c);

// Ajoute la règle en tête et rend la nouvelle tête ; une production de plus
// de 79 caractères est refusée (arrêt).
Regle* ajoute(char c, const char* production, Regle* list);

// Libère toute la liste ; la tête devient nulle.
void detruit(Regle*& list);

// Les douze règles identité des symboles de commande, en tête de liste.
void add_regles_standards(Regle*& list);

// La liste d'une course, libérée quelle que soit l'issue.
struct ListeRegles {
  Regle* tete = nullptr;
  ListeRegles() = default;
  ~ListeRegles() { detruit(tete); }
  ListeRegles(const ListeRegles&) = delete;
  ListeRegles& operator=(const ListeRegles&) = delete;
};
