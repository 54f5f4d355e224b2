// glb : le modèle en glTF 2.0 binaire (.glb), que lisent Blender, three.js
// et les moteurs de jeu.
//
// Les tiges arrivent en morceaux de maillage (Maillage) : chaque morceau
// donne ses sommets et ses normales au tampon binaire, puis un jeu
// d'indices par matière ; une primitive par morceau et par matière. Les
// objets des lettres (Feuille, Fleur, Fruit, ou tout autre nom) sont des
// nœuds qui partagent un même maillage par nom, placés par la matrice de
// leur tige ; les sphères @O de même. Le tampon binaire va à un fichier de
// passage pendant la course : le JSON, qui le précède dans le .glb, n'est
// connu qu'à la fin.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/flux.hpp"
#include "base/vecteur.hpp"
#include "scene/maillage.hpp"
#include "tortue/tortue.hpp"

class Glb final : public SortieMaillage {
 public:
  // bin : le tampon binaire, écrit à mesure.
  explicit Glb(Flux& bin) : bin_(bin) {}

  // textures : " texture { Nom }", comme pour POV-Ray ; le nom fait la
  // matière.
  void morceau(const MorceauMaillage& m, const std::vector<std::string>& textures,
               bool unique) override;
  // L'objet nom posé sur la tige (comme object { Nom matrix <...> }), ou
  // rien si la tige ne donne pas de repère.
  void objet(std::string_view nom, std::string_view texture, const Tige& t);
  // Une sphère @O.
  void sphere(Pos centre, double rayon, std::string_view texture);
  // Un polygone fermé (ses sommets dans l'ordre), en éventail de triangles.
  void polygone(const std::vector<Pos>& sommets, std::string_view texture);

  // Le fichier entier dans out : en-tête, JSON (le nœud Arbre mis à la
  // taille 1 par la boîte, puis translaté de origine, comme l'include
  // POV-Ray), puis le tampon binaire, que recopie(out) écrit à la suite.
  template <class Recopie>
  void ecris(Flux& out, Pos coin_max, Pos coin_min, Pos origine, Recopie&& recopie) {
    const std::string json = json_final(coin_max, coin_min, origine);
    entete(out, json);
    recopie(out);
    for (std::uint64_t k = octets_bin_; k % 4; ++k) out.car('\0');
  }

 private:
  struct Vue {
    std::uint64_t debut, longueur;
    bool indices;
  };
  struct Accesseur {
    std::uint32_t vue;
    std::uint64_t nombre;
    bool vec3;
    float min[3], max[3];
    bool bornes;
  };
  struct Primitive {
    std::uint32_t position, normale, indices, matiere;
  };
  struct Instance {
    std::uint32_t maillage;
    double m[16];
  };

  std::uint32_t vue(const void* donnees, std::uint64_t octets, bool indices);
  std::uint32_t matiere(std::string_view texture, std::string_view defaut);
  std::uint32_t maillage_objet(const std::string& nom, std::uint32_t matiere);
  std::uint32_t sommets(const std::vector<Pos>& s, const std::vector<Dir>& n);
  void indices(std::uint32_t position, const std::vector<std::uint32_t>& i, std::uint32_t matiere,
               std::vector<Primitive>& dans);
  std::string json_final(Pos coin_max, Pos coin_min, Pos origine) const;
  void entete(Flux& out, const std::string& json) const;

  Flux& bin_;
  std::uint64_t octets_bin_ = 0;
  std::vector<Vue> vues_;
  std::vector<Accesseur> accesseurs_;
  std::vector<Primitive> arbre_;                   // les primitives des tiges et polygones
  std::vector<std::string> matieres_;              // noms, par rang
  std::map<std::string, std::uint32_t> rang_matiere_;
  // Un maillage par forme et par matière : son nom, ses primitives.
  std::map<std::pair<std::string, std::uint32_t>, std::uint32_t> rang_objet_;
  std::vector<std::string> noms_objets_;
  std::vector<std::vector<Primitive>> objets_;
  std::vector<Instance> instances_;
};
