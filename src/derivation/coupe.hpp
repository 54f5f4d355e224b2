// coupe : où une dérivation se partage en deux tronçons du flux.
//
// Un groupe "[ ... ]" dont chaque symbole donne une chaîne équilibrée rend
// la tortue telle qu'elle était à son "[" : ce qui le suit dans le flux peut
// donc se tracer à part, d'une copie de l'état. Devant un tel groupe, assez
// grand, les cadres de la dérivation se coupent en deux : le groupe, que le
// même fil dérive, et la suite, qu'un autre reprendra.
#pragma once

#include <cstdint>
#include <vector>

#include "derivation/independance.hpp"
#include "derivation/moulinette.hpp"

// La longueur, "[" et "]" compris, du groupe qu'ouvre le prochain symbole
// du cadre f (un "[", à un niveau qui n'est pas le dernier), s'il est
// indépendant, fermé dans la même chaîne, et donne au moins grain symboles
// au dernier niveau ; 0 sinon.
std::uint32_t groupe_coupable(const Independance& ind, std::uint32_t niveau, std::uint64_t grain,
                              const CadreExact& f);

// Coupe les cadres devant leur groupe de cette longueur : rend les cadres de
// la suite (tous, le dernier repris après le "]", indice et lieu suivis) et
// ne laisse dans cadres que celui du groupe.
template <bool Lieux>
std::vector<Cadre<Lieux>> coupe(std::vector<Cadre<Lieux>>& cadres, std::uint32_t longueur) {
  std::vector<Cadre<Lieux>> suite = cadres;
  Cadre<Lieux>& apres = suite.back();
  apres.p += longueur;
  apres.reste = static_cast<std::uint8_t>(apres.reste - longueur);
  apres.indice = static_cast<std::uint8_t>(apres.indice + longueur);
  Cadre<Lieux> groupe = cadres.back();
  groupe.reste = static_cast<std::uint8_t>(longueur);
  cadres.assign(1, groupe);
  return suite;
}
