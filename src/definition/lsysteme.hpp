// lsysteme : un L-système paramétrique, tel que le fichier de la notation
// des livres le donne (lsystem: ... endlsystem), prêt à dériver.
//
// Un module est un nom (un caractère, "@" et un ou deux, alphabet.hpp), avec des
// paramètres réels. Une production remplace un module de ce nom et de ce
// nombre de paramètres, si sa condition tient, par les modules de son
// successeur, dont les paramètres sont des expressions des paramètres
// formels et des constantes. Une production peut regarder les voisins du
// module (contexte gauche et droit) ; l'homomorphisme réécrit chaque module
// du dernier niveau au moment de le tracer, sans toucher à la dérivation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/vecteur.hpp"
#include "definition/alphabet.hpp"
#include "definition/expression.hpp"

// Un nom de module (NomModule, NOMS_MODULES, arobase) : definition/alphabet.hpp.

// Un module du successeur : son nom et les expressions de ses paramètres.
struct ModuleEcrit {
  NomModule nom;
  std::vector<Expression> parametres;
};

// Un module d'un contexte : son nom et son nombre de paramètres formels.
struct ModuleMotif {
  NomModule nom;
  std::uint32_t arite;
};

struct Production {
  NomModule nom;            // le prédécesseur
  std::uint32_t arite = 0;  // ses paramètres formels
  // Les contextes (vides : aucun) ; leurs paramètres formels suivent ceux
  // du prédécesseur, ceux de gauche puis ceux de droite.
  std::vector<ModuleMotif> gauche, droite;
  std::optional<Expression> condition;    // absente : toujours
  std::vector<ModuleEcrit> successeur;    // vide : le module disparaît
  std::optional<Expression> probabilite;  // absente : pas tirée au sort
  std::uint32_t ligne = 0;                // dans le fichier, pour les messages
  bool contexte() const { return !gauche.empty() || !droite.empty(); }
};

// Un module aux paramètres connus, tel que la dérivation le livre au dernier
// niveau, avec son lieu.
struct ModuleLivre {
  NomModule nom;
  std::uint32_t nombre;
  const double* parametres;
  std::uint64_t lieu;
};

// Une chaîne de modules aux paramètres connus, à plat : les noms, le nombre
// de paramètres de chacun, et toutes les valeurs à la suite.
struct ChaineModules {
  std::vector<NomModule> noms;
  std::vector<std::uint8_t> nombres;
  std::vector<double> valeurs;
};

// L'aspect propre à la notation : la texture de chaque indice de couleur,
// l'objet que pose chaque nom de module (identifiants POV-Ray, casse gardée).
struct AspectLSysteme {
  std::vector<std::pair<std::uint32_t, std::string>> textures;
  std::vector<std::pair<NomModule, std::string>> objets;
};

// Le hasard et le tropisme de la vue, comme ceux de l'autre notation
// (Nature), sans les variantes : chacun n'apparaît dans le résumé que si le
// fichier l'emploie.
struct NatureVue {
  std::optional<std::uint32_t> graine;  // absente : 1
  std::optional<double> hasard_angle;   // pour cent ; absent : 0
  std::optional<double> hasard_pas;     // pour cent ; absent : 0
  std::optional<Dir> tropisme;          // absent : aucun
};

// La vue : ce que règlent les directives après endlsystem, et que la tortue
// et les sorties lisent.
struct Vue {
  Pos origine{0, 0, 0};    // où le modèle est translaté
  Dir direction{0, 1, 0};  // le cap de départ ; sa longueur est le pas d'un F seul
  Dir normale{0, 0, 1};    // le haut de départ
  std::uint32_t qualite = 0;
  double diametre = 0.2;    // le rayon d'une tige est largeur × diametre
  double angle1 = 45;       // des virages sans paramètre
  double dilatation = 1.5;  // ! seul divise la largeur par elle
  NatureVue nature;
  // Côtés des tubes d'un maillage (maillage N, 3 à 64) ; absent ou 0 : des
  // cylindres.
  std::optional<std::uint32_t> maillage;
};

struct LSysteme {
  std::string etiquette;
  std::vector<std::pair<std::string, double>> constantes;
  std::uint32_t longueur = 0;  // derivation length
  ChaineModules axiome;
  std::vector<Production> productions;
  // Par nom de module : compte-t-il dans un contexte ? (ignore: et
  // consider: ; vide, tous comptent ; les crochets comptent toujours).
  std::vector<bool> compte;
  bool considere = false;  // compte vient de consider:
  std::vector<Production> homomorphisme;
  std::uint32_t profondeur_homomorphisme = 1;  // maximum depth
  // Les réglages de la vue et l'aspect.
  Vue vue;
  AspectLSysteme aspect;
  // Une production regarde-t-elle ses voisins ? La dérivation construit
  // alors chaque niveau en entier.
  bool contextuel() const {
    for (const Production& p : productions)
      if (p.contexte()) return true;
    return false;
  }
};

// Le texte d'un nom de module : "F", "@O".
std::string texte_nom(NomModule n);
