// reecriture_cpfg : la réécriture récursive d'une suite de modules par la
// décomposition ou l'homomorphisme, en profondeur d'abord, sur une pile
// explicite (sur le tas) : une profondeur de 3000 ne prend rien à la pile du
// fil.
//
// Un module de profondeur d est réécrit par la première production de la
// section qui lui va si d < profondeur maximale, et les modules de son
// successeur sont à la profondeur d + 1 ; au-delà, la recherche a lieu
// quand même (ses blocs pre tournent), rien n'est appliqué, et une
// production qui allait encore fait avertir (une fois par réécriture,
// sauf "no warnings"). Les contextes se cherchent autour du module
// d'origine, dans la chaîne que donnent les ancres.
#pragma once

#include <cstdint>
#include <vector>

#include "derivation/section_cpfg.hpp"

// Qui reçoit chaque module final, et sa profondeur.
struct Rappel {
  void (*f)(void* d, unsigned char symbole, const float* parametres, std::uint32_t nombre,
            std::uint32_t profondeur);
  void* d;
};

// Les modules d'un niveau ouvert, dans la réserve : [debut, fin), suivant
// le prochain, valeur où commencent ses paramètres ; valeurs : où
// commencent ceux du niveau.
struct CadreCpfg {
  std::uint32_t debut, fin, suivant, valeur, valeurs, profondeur;
};

// La place de travail : la réserve des niveaux ouverts, leurs cadres, le
// choix ; averti : l'avertissement de profondeur déjà donné.
struct Recursion {
  ChaineCpfg reserve;
  std::vector<CadreCpfg> cadres;
  Choix choix;
  bool averti = false;
};

// Ouvre, à la profondeur donnée, le niveau des modules de la réserve qui
// suivent les debut premiers (valeurs premières valeurs).
void ouvre(Recursion& r, std::size_t debut, std::size_t valeurs, std::uint32_t profondeur);

// Réécrit les niveaux ouverts jusqu'au dernier ; chaque module final va à
// sortie. Les ancres sont fixes (le module d'origine).
void deroule(const SectionPrete& s, EtatCpfg& e, Recursion& r, const Ancres& a,
             const Rappel& sortie);

// L'avertissement de la profondeur atteinte, la production indice allant
// encore (une fois par Recursion).
void avertit_profondeur(const SectionPrete& s, EtatCpfg& e, Recursion& r, std::uint32_t indice);
