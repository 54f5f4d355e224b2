// tiges_glb : les tiges du glTF compact, chacune un tube unitaire posé
// (EXT_mesh_gpu_instancing) plutôt que ses anneaux dans un maillage.
//
// Un seul tube par matière, aux sommets quantifiés (KHR_mesh_quantization :
// positions en entiers de 16 bits, normales de 8 bits, normalisés) ; chaque
// tige n'écrit que sa pose : translation et échelle en flottants, rotation
// en quaternion de 16 bits, compressées (scene/meshopt_glb). Les poses
// attendent dans une réserve bornée (RESERVE_TIGES), écrites quand elle
// est pleine et à la fin en un nœud instancié par matière : la mémoire ne
// grandit pas avec le modèle.
//
// Ce qui change à l'œil : un tube par tige, de son rayon, fermé d'un disque
// à chaque bout ; les tiges d'une branche ne partagent plus l'anneau de
// leur jointure (le tube ne s'amincit plus vers la tige suivante, un coude
// montre les disques des bouts), et les bouts ne s'arrondissent pas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "base/vecteur.hpp"
#include "definition/matiere.hpp"
#include "scene/glb.hpp"
#include "scene/maillage.hpp"
#include "tortue/tortue.hpp"

// Les poses en réserve au plus (32 octets chacune) avant d'être écrites.
inline constexpr std::size_t RESERVE_TIGES = std::size_t{1} << 16;

// Le tube unitaire de cotes côtés (3 à 64) : rayon 1 autour de l'axe z, de
// z = 0 à z = 1, le sommet k d'un anneau à l'angle 2 pi k / cotes de l'axe
// x ; ses côtés (normales radiales), puis ses deux disques (normales -z,
// +z). Positions : x, y, z, 0 en entiers normalisés (32767 vaut 1) ;
// normales : x, y, z, 0 (127 vaut 1) ; trois indices par triangle.
struct TubeUnitaire {
  std::vector<std::int16_t> positions;
  std::vector<std::int8_t> normales;
  std::vector<std::uint16_t> indices;
};
TubeUnitaire tube_unitaire(std::uint32_t cotes);

// La pose d'une tige de cap unitaire : translation à son départ, rotation
// qui porte z sur le cap et x sur le rayon de l'anneau (la normale de la
// tige projetée, comme au maillage), échelle (rayon, rayon, longueur).
// Faux si elle ne se voit pas (rayon ou longueur nuls en simple
// précision) ; arrêt si un nombre n'est pas fini en simple précision.
struct PoseTige {
  float t[3];
  std::int16_t r[4];  // x, y, z, w, normalisés (32767 vaut 1)
  float s[3];
};
bool pose_tige(const Tige& t, Dir cap, PoseTige& p);

class TigesGlb final : public SortieTiges {
 public:
  // g : le glTF où vont les tubes et les nœuds ; cotes : les côtés du tube ;
  // compact : g pose aussi ses objets et ses sphères en instances.
  TigesGlb(Glb& g, std::uint32_t cotes, bool compact) : g_(g), cotes_(cotes) {
    g_.compact_ = compact;
  }
  void tige(const Tige& t, Dir cap, const Matiere& matiere) override;
  // Les poses en réserve écrites : un nœud instancié par matière, dans
  // l'ordre des rangs de matière.
  void vide();

 private:
  struct Poses {
    std::vector<float> t, s;
    std::vector<std::int16_t> r;
    std::size_t nombre() const { return t.size() / 3; }
  };
  // Le maillage du tube pour cette matière (sa géométrie écrite une fois).
  std::uint32_t tube(std::uint32_t matiere);
  std::uint32_t vue_brute(const void* donnees, std::uint64_t octets, std::uint32_t pas,
                          bool indices);
  std::uint32_t vue_compressee(const void* donnees, std::size_t nombre, std::size_t pas);
  std::uint32_t accesseur(std::string_view corps);

  Glb& g_;
  std::uint32_t cotes_;
  std::map<std::uint32_t, Poses> attente_;  // par rang de matière
  std::size_t nombre_ = 0;
  std::map<std::uint32_t, std::uint32_t> tubes_;  // rang de matière -> maillage
  std::int64_t geometrie_ = -1;  // l'accesseur des positions du tube ; normales, indices suivent
  Matiere derniere_{};           // la matière de la dernière tige
  std::int64_t rang_ = -1;       // et son rang ; -1 : aucune encore
};
