// chaine_cpfg : l'écho d'une chaîne de modules cpfg, comme cpfg écrit ses
// fichiers .str, et l'ajout d'un module au bout d'une chaîne.
#pragma once

#include <cstdint>

#include "definition/modele_cpfg.hpp"

class Flux;

// Chaque module : son symbole puis "(p1,p2,...)", les nombres en "%g" (le
// float élargi en double), sans blanc ; un saut de ligne avant un module
// dès que 70 caractères sont sur la ligne, sans compter les virgules entre
// les paramètres (comme cpfg) ; un saut de ligne final.
void ecris_chaine_cpfg(Flux& out, const ChaineCpfg& c);

// Le module (symbole, n paramètres) au bout de c.
inline void ajoute_module(ChaineCpfg& c, unsigned char symbole, const float* valeurs,
                          std::uint32_t n) {
  c.symboles.push_back(symbole);
  c.nombres.push_back(static_cast<std::uint8_t>(n));
  c.valeurs.insert(c.valeurs.end(), valeurs, valeurs + n);
}
