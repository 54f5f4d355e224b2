// rapide_cpfg : les productions qu'un pas de dérivation cpfg applique sans
// la machine : un prédécesseur d'un module, sans contexte, sans bloc ni
// condition, dont chaque paramètre du successeur est d'une forme courante
// (une constante, un paramètre, un paramètre et une constante par + - * /).
// La forme calcule les mêmes doubles que la machine, dans le même ordre :
// les octets de la chaîne ne changent pas.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "derivation/section_cpfg.hpp"
#include "langage/machine.hpp"

// Une forme : constante (c), formel (v[k]), v[k] op c, ou c op v[k].
struct FormeCpfg {
  enum Genre : std::uint8_t { constante, formel, formel_constante, constante_formel } genre;
  Op op = Op::ADD;
  std::uint32_t k = 0;
  double c = 0;
};

// Vrai si le programme a l'une de ces formes (alors dans f) ; une division
// par une constante nulle (qui avertit) n'en est pas une.
bool forme_cpfg(const Programme& p, FormeCpfg& f);

inline double calcule_forme(const FormeCpfg& f, const float* v) {
  switch (f.genre) {
    case FormeCpfg::constante: return f.c;
    case FormeCpfg::formel: return v[f.k];
    case FormeCpfg::formel_constante: return calcule_binaire(f.op, v[f.k], f.c);
    default: return calcule_binaire(f.op, f.c, v[f.k]);
  }
}

// La production rapide d'un symbole : l'arité du module qu'elle prend (un
// module d'une autre arité suit le chemin de toujours), son successeur prêt
// et la forme de chacun de ses paramètres.
struct ProductionRapide {
  std::uint8_t arite = 0;
  const ProductionPrete* prete = nullptr;
  std::vector<FormeCpfg> formes;
};

// Par symbole, l'indice de sa production rapide dans productions, ou -1 :
// la première production du symbole (celle que le choix prendrait toujours)
// si elle est rapide, et s'il n'y a pas de tirage.
struct RapidesCpfg {
  std::array<std::int32_t, 256> indice;
  std::vector<ProductionRapide> productions;
};
RapidesCpfg prepare_rapides(const SectionPrete& s, bool tirage);

// Le successeur de r au bout de sortie, sur les paramètres v du module.
void applique_rapide(const EtatCpfg& e, const ProductionRapide& r, const float* v,
                     ChaineCpfg& sortie);
