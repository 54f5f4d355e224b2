// grammaire : les réglages de la génération, la table des règles et la
// vérification que chaque lettre employée a sa règle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vecteur.hpp"

class Flux;

// Longueur maximale d'un texte (ligne, mot, axiome, production, nom).
inline constexpr int LONGUEUR_MAX = 79;

// Une production de plus pour une lettre qui a sa règle : à chaque
// réécriture de la lettre, l'une de ses productions est tirée au hasard, en
// proportion des poids (celle de la règle pèse 1).
struct Variante {
  char motif;
  std::uint32_t poids;
  char production[LONGUEUR_MAX + 1];
};

// Les réglages des arbres naturels : graine, variations, variantes,
// tropisme. Chacun n'apparaît dans le résumé que si le fichier l'emploie ;
// sans eux, tout est exact, comme avant.
struct Nature {
  bool graine_lue = false;
  std::uint32_t graine = 1;
  bool hasard_angle_lu = false;
  double hasard_angle = 0;  // pour cent
  bool hasard_pas_lu = false;
  double hasard_pas = 0;  // pour cent
  bool tropisme_lu = false;
  Dir tropisme{0, 0, 0};
  std::vector<Variante> variantes;
};

// L'aspect de chaque lettre : la texture de ses primitives, ou l'objet
// qu'elle pose à la place de sa tige ; des identifiants POV-Ray, dans la
// casse écrite (vide : rien). Indice : la lettre moins 'A'.
struct Aspect {
  std::string texture[26];
  std::string objet[26];
  bool utilise = false;  // au moins une lettre a une texture ou un objet
};

// Les réglages de la génération, avec leurs valeurs par défaut.
struct Config {
  Pos origine{0, 0, 0};
  Dir direction{0, 1, 0};
  Dir normale{0, 0, 1};
  std::uint32_t qualite = 0;
  double diametre = 0.2;
  double angle1 = 60;
  double angle2 = 60;
  double angle3 = 60;
  double allongement = 1.5;
  double dilatation = 1.5;
  std::uint32_t niveau = 2;
  char axiome[LONGUEUR_MAX + 1] = "A";
  Nature nature;
  Aspect aspect;
};

// Le résumé des réglages, tel qu'affiché après le chargement.
void resume_conf(Flux& out, const Config& conf);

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

// Marque dans lettres (26 drapeaux) chaque majuscule d'une production.
void ajoute_lettres_regle(const Regle* list, int* lettres);

// Écrit une ligne par lettre employée sans règle ; 1 s'il en manque une.
int incoherence(Flux& out, const Regle* list);

// Même vérification, les productions des variantes comprises ; de plus une
// ligne par lettre qui a une variante mais pas de règle.
int incoherence(Flux& out, const Regle* list, const std::vector<Variante>& variantes);
