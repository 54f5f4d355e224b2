// compilateur : la lecture d'une expression ou d'une suite d'énoncés, en
// une passe et sans arbre, droit en instructions de la machine.
//
// Expressions : nombres, noms, ( ), unaires - + !, les opérateurs binaires
// d'une seule table de priorités, ?:, les fonctions de la table, ran(x),
// nran(m, s), printf("...", v...). Énoncés : { }, if (c) e [else e],
// while (c) e, do e while (c); , array a[n]; , nom = e; , a[i] = e; , e; .
// Les noms deviennent des places à la lecture : paramètres formels,
// variables locales (créées par leur première affectation), globales
// (tableaux compris), constantes (#define, pliées). Les opérations dont
// les opérandes sont connus sont calculées à la lecture, par la même
// opération que la machine (jamais un tirage) ; &&, || et ! dans une
// condition sont des listes de sauts.
//
// Le dialecte cpfg change la portée : un nom inconnu n'est pas une faute
// mais une variable créée là (une globale dans define: et les blocs Start:...,
// une locale de la production ailleurs ; lue avant toute affectation, elle
// vaut 0 et la lecture avertit), un paramètre formel s'affecte, un tableau a
// une ou deux dimensions et ses indices sont bornés (averti). / et % par 0
// avertissent à l'exécution et divisent par 1 ; % prend les parties
// entières ; if, while, do veulent leurs accolades ; un mauvais nombre
// d'arguments avertit (les derniers servent, les manquants valent 0) ; srand,
// bran, biran, func, curveX/Y/Z, curveGAL et stop s'ajoutent aux fonctions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "langage/instructions.hpp"

// Chaque parenthèse, appel, opérateur unaire, ^ ou ?: ouvert, chaque bloc
// ou énoncé imbriqué est un niveau de la lecture récursive, qui prend de la
// pile du fil. Au-delà de ce nombre de niveaux ouverts à la fois, le texte
// est refusé (une faute à la colonne de celui qui le passe) plutôt que de
// crever la pile : mille niveaux prennent 2 Mo de pile sous ASan, moins de
// 800 Ko sans.
inline constexpr unsigned IMBRICATION_MAX = 1000;

// Les variables globales : chacune son nom, sa place, sa taille (0 : un
// nombre ; n : un tableau de n places).
struct Globales {
  struct Nom {
    std::string nom;
    std::uint32_t place;
    std::uint32_t taille;
    std::uint32_t colonnes = 0;  // un tableau à deux dimensions : la seconde
  };
  std::vector<Nom> noms;
  std::uint32_t places = 0;
};

// Les noms qu'un programme peut lire.
struct Noms {
  const std::vector<std::string>* formels = nullptr;
  const std::vector<std::pair<std::string, double>>* constantes = nullptr;
  Globales* globales = nullptr;  // aucune : ni globale ni array
  // cpfg : les locales d'une production, que tous ses programmes partagent
  // (aucune : celles du programme seul) ; un nom inconnu devient une
  // globale (cree_globales) ou une locale ; les avertissements de la lecture
  // (aucun : tus), chacun son message et sa place.
  std::vector<std::string>* locales = nullptr;
  bool cree_globales = false;
  std::vector<Echec>* avertissements = nullptr;
};

// Le dialecte de la grammaire : celle de la notation des livres (^ à
// droite, plus serré que le moins unaire), ou l'autre (^ à gauche, moins
// serré que lui, <> pour !=).
struct Dialecte {
  bool puissance_a_gauche = false;
  bool inf_sup = false;
  bool cpfg = false;  // tout le reste du langage de cpfg (plus haut)
};

// Le langage des fichiers de cpfg.
inline constexpr Dialecte DIALECTE_CPFG{true, true, true};

// Lit l'expression qui commence à source[debut] et s'arrête devant le
// premier lexème qui ne peut la continuer ; rend la position de ce lexème
// (ou la fin). La source commence à la ligne donnée. Lève Echec
// (colonnes comptées depuis le début de la ligne du lexème). debut_ligne :
// où commence la ligne de debut, si l'appelant le sait (sinon cherchée en
// arrière, ce qui coûte la longueur de la ligne à chaque expression).
std::size_t compile_expression(std::string_view source, std::size_t debut, const Noms& noms,
                               Programme& p, Dialecte g = {}, std::uint32_t ligne = 1,
                               std::size_t debut_ligne = std::string_view::npos);

// Lit des énoncés jusqu'à la fin de la source. Lève Echec.
void compile_enonces(std::string_view source, const Noms& noms, Programme& p, Dialecte g = {});

// Lit un bloc { énoncés } qui commence à source[debut] (la ligne donnée) ;
// rend la position qui suit son accolade fermante. Lève Echec. debut_ligne :
// comme pour compile_expression.
std::size_t compile_bloc(std::string_view source, std::size_t debut, const Noms& noms, Programme& p,
                         Dialecte g, std::uint32_t ligne,
                         std::size_t debut_ligne = std::string_view::npos);
