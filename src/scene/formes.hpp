// formes : les objets posés dans un glTF, que POV-Ray prend dans la scène :
// une forme toute faite par nom (Feuille, Fleur, Fruit, la sphère @O, une
// petite pyramide pour tout autre), et le repère de la tige qui les pose.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/vecteur.hpp"
#include "tortue/tortue.hpp"

// Une forme dans le repère de la tige unité : debout sur l'origine, de
// longueur 1 selon +y, sa face vers +z. Sommets, normales, triangles.
struct Forme {
  std::vector<Pos> s;
  std::vector<Dir> n;
  std::vector<std::uint32_t> i;
  std::vector<std::array<float, 2>> uv{};  // (u, v) par sommet ; vide : aucune
};
Forme forme_objet(const std::string& nom);

// La matière par défaut d'un objet sans texture.
std::string_view matiere_de_forme(const std::string& nom);

// Le repère de l'objet posé sur la tige : y le long du pas, z la part de
// la normale orthogonale au pas (un axe quelconque si elle est nulle ou
// parallèle), x = y × z, tous de la longueur du pas. Faux si le pas est
// nul (1e-9) ou pas fini.
bool repere_tige(const Tige& t, Dir& x, Dir& y, Dir& z);

// Le repère d'un disque (centre c, normale n, rayon r) : sa normale unitaire
// k et deux rayons a, b orthogonaux à elle et entre eux ; faux s'il n'y a
// rien à tracer (rayon ou normale nuls). Arrêt si un nombre n'est pas fini.
bool repere_disque(Pos c, Dir n, double r, Dir& k, Dir& a, Dir& b);
