// tiges_glb : les tiges du glTF compact, chacune un tube unitaire posé
// (EXT_mesh_gpu_instancing) plutôt que ses anneaux dans un maillage.
//
// Un seul tube par matière, aux sommets quantifiés (KHR_mesh_quantization :
// positions en entiers de 16 bits, normales de 8 bits, normalisés) ; chaque
// tige n'écrit que sa pose : translation et échelle en flottants, rotation
// en quaternion de 16 bits, compressées (scene/meshopt_glb). Les poses
// attendent dans une réserve bornée (RESERVE_TIGES), écrites quand elle
// est pleine et à la fin en un nœud instancié par matière : la mémoire ne
// grandit pas avec le modèle. Les polygones, disques et anneaux y vont aussi
// (Glb::ajoute), en un lot de triangles par matière plutôt qu'une primitive
// chacun : une primitive et trois vues compressées par lot.
//
// Ce qui change à l'œil : un tube par tige, de son rayon, fermé d'un disque
// à chaque bout ; les tiges d'une branche ne partagent plus l'anneau de
// leur jointure (le tube ne s'amincit plus vers la tige suivante, un coude
// montre les disques des bouts), et les bouts ne s'arrondissent pas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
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

class TigesGlb final : public SortieTiges, public CompactGlb {
 public:
  // g : le glTF où vont les tubes et les nœuds ; cotes : les côtés du tube ;
  // compact : g lui confie aussi ses polygones et les poses de ses instances,
  // et pose ses objets et ses sphères en instances.
  TigesGlb(Glb& g, std::uint32_t cotes, bool compact) : g_(g), cotes_(cotes) {
    if (compact) g_.compact_glb_ = this;
  }
  void tige(const Tige& t, Dir cap, const Matiere& matiere) override;
  // Les triangles d'un polygone, d'un disque ou d'un anneau au lot de leur
  // matière (une primitive par lot, au plus 65 535 sommets, en indices de
  // 16 bits, normales de 8 bits, le tout compressé) ; faux pour plus de
  // sommets qu'un lot n'en tient.
  bool polygone(const std::vector<Pos>& s, const std::vector<Dir>& n,
                const std::vector<std::uint32_t>& t, std::uint32_t matiere) override;
  // Les poses des objets, sphères et surfaces instanciés (t, r ou s),
  // compressées.
  std::uint32_t vue_poses(const std::vector<float>& v, int composantes) override;
  // Les poses en réserve écrites : un nœud instancié par matière, dans
  // l'ordre des rangs de matière ; puis les lots de triangles.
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
  // Les octets c compressés de nombre éléments de pas octets ; cible, pas
  // entre sommets et mode de la vue (VueCompressee).
  std::uint32_t vue_compressee(const std::string& c, std::size_t nombre, std::size_t pas,
                               std::uint32_t cible = 0, std::size_t pas_sommets = 0,
                               const char* mode = "ATTRIBUTES");
  // Un lot de triangles : positions, normales (x, y, z, 0), indices.
  struct Lot {
    std::vector<float> p;
    std::vector<std::int8_t> n;
    std::vector<std::uint32_t> i;
    std::size_t sommets() const { return p.size() / 3; }
  };
  void ecris_lot(std::uint32_t matiere, Lot& l);
  void vide_lots();
  std::uint32_t accesseur(std::string_view corps);

  Glb& g_;
  std::uint32_t cotes_;
  std::map<std::uint32_t, Poses> attente_;  // par rang de matière
  std::size_t nombre_ = 0;
  std::map<std::uint32_t, std::uint32_t> tubes_;  // rang de matière -> maillage
  std::int64_t geometrie_ = -1;  // l'accesseur des positions du tube ; normales, indices suivent
  std::map<std::uint32_t, Lot> lots_;  // par rang de matière
  std::size_t sommets_lots_ = 0;       // leurs sommets ensemble
  Matiere derniere_{};                 // la matière de la dernière tige
  std::int64_t rang_ = -1;             // et son rang ; -1 : aucune encore
};
