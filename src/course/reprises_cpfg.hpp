// reprises_cpfg : la marche à blanc d'un modèle cpfg (la boîte de ses
// positions, d'où la largeur d'un pixel), qui note en passant, tous les pas
// modules, où reprendre la marche : de quoi tracer la chaîne en tronçons sur
// plusieurs fils (course/troncons_cpfg), chacun repris là où la marche à
// blanc est passée.
//
// Une reprise donne au tronçon la tortue qu'aurait la marche d'un seul fil
// au même module : les positions ne dépendent pas de la largeur d'un pixel,
// seuls les rayons la prennent, et le segment en attente, noté avec un
// pixel d'une unité (largeur / 2 fois 1, exact), la prend au départ du
// tronçon (fois la largeur du pixel : les bits d'un seul fil).
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "definition/modele_cpfg.hpp"
#include "tortue/boite.hpp"
#include "tortue/tortue_cpfg.hpp"

// Le module où un tronçon commence, le rang de son premier paramètre, la
// tortue à ce module, et les couleurs déjà tracées (leurs textures sont
// déclarées).
struct RepriseCpfg {
  std::size_t module = 0, valeur = 0;
  TortueCpfg tortue;
  std::bitset<256> couleurs;
};

struct ReprisesCpfg {
  std::size_t pas = 0;                // modules d'un tronçon ; 0 : aucune reprise à noter
  std::vector<RepriseCpfg> reprises;  // la première au début de la chaîne
  bool possible = false;              // la marche à blanc les a toutes notées
};

// Vrai si la chaîne d'un tel modèle peut se tracer en tronçons : sans
// homomorphisme (la chaîne est ce que la tortue lit) ni surface de line:.
// La marche à blanc dit le reste : des modules dont la tortue ne garde rien
// que la reprise ne copie (ni ~, ni ?, ni $, ni @ hors de @O, @o et @c, ni
// accolade ou point à paramètres).
bool decoupable_cpfg(const LSystemeCpfg& l, bool surface_des_lignes);

// Les modules d'un tronçon : le grain, au plus 8192, au moins le 4096e de la
// chaîne (des reprises en nombre borné).
std::size_t pas_des_troncons(std::size_t modules, std::uint64_t grain);

// La marche à blanc de c, de la tortue de départ de r ; rend la boîte de ses
// positions. Si reprises.pas n'est pas nul, note une reprise tous les pas
// modules ; ce qui empêche le tracé en tronçons (un module qui ne se
// découpe pas, un tracé autre qu'un segment, une sphère, un disque ou un
// polygone, un avertissement, plus de 16 Mo de reprises) laisse possible
// faux, sans reprise ; la marche s'arrête
// là si jusqu_au_bout est faux (la boîte rendue n'est alors que partielle).
Boite marche_a_blanc_cpfg(const ReglagesCpfg& r, const ChaineCpfg& c, ReprisesCpfg& reprises,
                          bool jusqu_au_bout = true);
