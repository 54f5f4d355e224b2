// chaine_cpfg : l'écho d'une chaîne de modules cpfg, comme cpfg écrit ses
// fichiers .str, et l'ajout d'un module au bout d'une chaîne.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "definition/modele_cpfg.hpp"

class Flux;

// Chaque module : son symbole puis "(p1,p2,...)", les nombres en "%g" (le
// float élargi en double), sans blanc ; un saut de ligne avant un module
// dès que 70 caractères sont sur la ligne, sans compter les virgules entre
// les paramètres (comme cpfg) ; un saut de ligne final.
void ecris_chaine_cpfg(Flux& out, const ChaineCpfg& c);

// Les n éléments de d au bout de v : un par un s'ils sont peu (l'insertion
// d'une plage coûte plus que quelques ajouts).
template <class T>
inline void ajoute_bloc(std::vector<T>& v, const T* d, std::size_t n) {
  if (n > 16) {
    v.insert(v.end(), d, d + n);
    return;
  }
  for (std::size_t k = 0; k < n; ++k) v.push_back(d[k]);
}

// Le module (symbole, n paramètres) au bout de c.
inline void ajoute_module(ChaineCpfg& c, unsigned char symbole, const float* valeurs,
                          std::uint32_t n) {
  c.symboles.push_back(symbole);
  c.nombres.push_back(static_cast<std::uint8_t>(n));
  ajoute_bloc(c.valeurs, valeurs, n);
}
