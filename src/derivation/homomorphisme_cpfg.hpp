// homomorphisme_cpfg : l'image d'une chaîne cpfg par l'homomorphisme, livrée
// module par module à qui l'interprète (la tortue, l'écho de -homo), sans
// jamais la construire ni changer la chaîne.
//
// Un module de la chaîne (profondeur 0) est remplacé par le successeur de
// la première production qui lui va, dont les modules sont réécrits à leur
// tour jusqu'à la profondeur maximale (reecriture_cpfg) ; les contextes
// sont ceux du module d'origine dans la chaîne. Un "%" qu'écrit
// l'homomorphisme est ignoré.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "derivation/reecriture_cpfg.hpp"

// Chaque module de l'image à sortie (ses "%" d'une profondeur non nulle
// compris : à sortie de les ignorer). indice, s'il est donné, tient avant
// chaque module livré le rang dans c du module que l'homomorphisme laisse
// tel quel, SANS_INDICE_CPFG pour un module qu'il écrit.
inline constexpr std::size_t SANS_INDICE_CPFG = static_cast<std::size_t>(-1);
void interprete_cpfg_rappel(const LSystemeCpfg& l, EtatCpfg& e, const ChaineCpfg& c,
                            const Rappel& sortie, std::size_t* indice = nullptr);

// module(symbole, const float* parametres, nombre) pour chaque module de
// l'image.
template <class F>
void interprete_cpfg(const LSystemeCpfg& l, EtatCpfg& e, const ChaineCpfg& c, F&& module) {
  using Fonction = std::remove_reference_t<F>;
  const Rappel r{[](void* d, unsigned char s, const float* p, std::uint32_t n, std::uint32_t prof) {
                   if (prof > 0 && s == '%') return;
                   (*static_cast<Fonction*>(d))(s, p, n);
                 },
                 const_cast<void*>(static_cast<const void*>(&module))};
  interprete_cpfg_rappel(l, e, c, r);
}

// module(symbole, const float* parametres, nombre, indice) : de même, avec
// le rang dans c d'un module laissé tel quel (SANS_INDICE_CPFG sinon).
template <class F>
void interprete_cpfg_indexe(const LSystemeCpfg& l, EtatCpfg& e, const ChaineCpfg& c, F&& module) {
  struct Appel {
    std::remove_reference_t<F>* f;
    std::size_t indice;
  } a{&module, SANS_INDICE_CPFG};
  const Rappel r{[](void* d, unsigned char s, const float* p, std::uint32_t n, std::uint32_t prof) {
                   if (prof > 0 && s == '%') return;
                   Appel& x = *static_cast<Appel*>(d);
                   (*x.f)(s, p, n, x.indice);
                 },
                 &a};
  interprete_cpfg_rappel(l, e, c, r, &a.indice);
}
