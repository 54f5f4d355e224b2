// forme_cpfg : les programmes courants d'un modèle cpfg calculés sans la
// machine : une constante, un paramètre formel, un paramètre et une
// constante par une opération (+ - * / et les comparaisons), et l'un d'eux
// affecté à un paramètre formel (un bloc {t=t-1;}). La forme calcule les
// mêmes doubles que la machine, par les mêmes opérations : les octets de la
// chaîne ne changent pas. Une opération qui avertirait (une division par
// une constante nulle, ou par un paramètre) n'a pas de forme.
#pragma once

#include <cstdint>

#include "langage/machine.hpp"

// constante (c), formel (v[k]), v[k] op c, ou c op v[k] ; affecte : la
// valeur va au formel cible, le programme rend 0.
struct FormeCpfg {
  enum Genre : std::uint8_t { constante, formel, formel_constante, constante_formel } genre;
  Op op = Op::ADD;
  std::uint32_t k = 0;
  double c = 0;
  bool affecte = false;
  std::uint32_t cible = 0;
};

// Vrai si le programme a l'une de ces formes (alors dans f).
bool forme_cpfg(const Programme& p, FormeCpfg& f);

// La valeur de la forme sur les paramètres v (float ou double).
template <class T>
inline double calcule_forme(const FormeCpfg& f, const T* v) {
  switch (f.genre) {
    case FormeCpfg::constante: return f.c;
    case FormeCpfg::formel: return static_cast<double>(v[f.k]);
    case FormeCpfg::formel_constante:
      return calcule_binaire(f.op, static_cast<double>(v[f.k]), f.c);
    default: return calcule_binaire(f.op, f.c, static_cast<double>(v[f.k]));
  }
}
