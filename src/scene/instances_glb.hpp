// instances_glb : les usages d'un même maillage de surface écrits en un seul
// nœud glTF (EXT_mesh_gpu_instancing), une translation, une rotation et une
// échelle par usage, plutôt qu'un nœud et sa matrice chacun.
//
// Seule une matrice « rotation fois échelle diagonale positive » s'écrit
// ainsi ; les autres (axes non orthogonaux, miroir, axe nul) restent des
// nœuds à matrice, pour que le fichier dise toujours la même pose. Les
// usages attendent dans une réserve bornée, vidée quand elle est pleine
// et à la fin : la mémoire ne grandit pas avec le modèle.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Un maillage posé moins souvent que ce seuil (dans une même réserve)
// garde ses nœuds à matrice : un nœud instancié coûte trois accesseurs.
inline constexpr std::size_t SEUIL_INSTANCES = 8;
// Les usages en réserve au plus (40 octets chacun, 176 pour
// les premiers d'un maillage) avant d'être écrits.
inline constexpr std::size_t RESERVE_INSTANCES = std::size_t{1} << 14;

// Une pose en translation, rotation (quaternion unitaire x, y, z, w) et
// échelle, en simple précision comme les accesseurs.
struct PoseTrs {
  float t[3], r[4], s[3];
};

// Le quaternion (x, y, z, w) de la rotation dont les colonnes sont c
// (méthode de Shepperd : la plus grande des quatre composantes d'abord,
// sans division par un petit nombre), normé.
void quaternion(const double (&c)[3][3], double (&q)[4]);

// La pose de la matrice m (colonne par colonne, dernière ligne 0 0 0 1),
// ou faux si elle n'est pas une rotation fois une échelle positive finie :
// des colonnes d'axes dont les directions s'écartent de l'orthogonale de
// plus de 1e-6 (leur produit scalaire), un déterminant négatif ou nul.
bool pose_trs(const double (&m)[16], PoseTrs& p);

// Les poses TRS d'un maillage en attente : t, r, s à la suite (3, 4, 3 par
// usage).
struct AttenteInstances {
  std::vector<float> t, r, s;
  std::size_t nombre() const { return t.size() / 3; }
};

// Un usage qui peut finir en nœud à matrice, gardé dans l'ordre d'arrivée :
// les SEUIL_INSTANCES - 1 premiers de chaque maillage, et tous ceux qui ne
// s'écrivent pas en pose TRS. Un modèle dont aucun maillage n'atteint le
// seuil garde ainsi ses nœuds dans l'ordre d'hier.
struct UsageEnAttente {
  std::uint32_t maillage;
  bool trs;
  std::array<double, 16> m;
};

struct ReserveInstances {
  std::map<std::uint32_t, AttenteInstances> maillages;  // par rang de maillage
  std::vector<UsageEnAttente> ordre;
  std::size_t usages = 0;  // tous les usages en réserve
};

// Met en réserve l'usage du maillage posé par m (qu'il s'écrive en pose TRS
// ou non) ; la réserve est à vider quand usages atteint RESERVE_INSTANCES.
void reserve_instance(ReserveInstances& r, std::uint32_t maillage, const double (&m)[16]);

// Le nœud d'un usage de l'ordre : à matrice si sa pose n'est pas TRS ou si
// son maillage reste sous le seuil.
inline bool noeud_a_matrice(const ReserveInstances& r, const UsageEnAttente& u) {
  return !u.trs || r.maillages.at(u.maillage).nombre() < SEUIL_INSTANCES;
}

// Les textes JSON, à la suite de j : l'accesseur des composantes (3 ou 4)
// flottantes de nombre usages dans la vue ; la fin du nœud instancié (après
// son "mesh"), ses attributs aux accesseurs premier, premier + 1 et
// premier + 2 (TRANSLATION, ROTATION, SCALE).
void accesseur_instances(std::string& j, std::uint32_t vue, std::size_t nombre, int composantes);
void fin_noeud_instancie(std::string& j, std::uint32_t premier);

// L'extension, que le fichier déclare dès qu'un nœud l'emploie.
inline constexpr const char* EXTENSION_INSTANCES = "EXT_mesh_gpu_instancing";
