// glb_fichier : le fichier glTF binaire assemblé à la fin, quand tout est
// connu : en-tête, JSON (ses parties longues reprises de leurs flux, à leur
// place), tampon binaire.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/flux.hpp"
#include "base/vecteur.hpp"
#include "definition/matiere.hpp"
#include "scene/glb_json.hpp"

// Les parties du fichier qui grandissent avec le modèle, écrites à mesure
// chacune dans son flux (un fichier de passage), jamais gardées en
// mémoire : le tampon binaire, et dans le JSON les nœuds des objets posés,
// les primitives des tiges, les accesseurs et les vues.
enum PartieGlb : int { bin_glb, noeuds_glb, primitives_glb, accesseurs_glb, vues_glb, PARTIES_GLB };

// lis(p, recoit) rend tout ce qu'a reçu le flux de la partie p, morceau par
// morceau, à recoit.
using RecoitGlb = std::function<void(std::string_view)>;
using LisGlb = std::function<void(PartieGlb, const RecoitGlb&)>;

// Le refus d'un modèle dont le fichier passerait sa taille permise.
inline constexpr const char* MESSAGE_GLB_TROP_GRAND =
    "Mod\xE8le trop grand pour un fichier glTF (4 Go au plus)\n";

// Une image d'une texture, dans le tampon binaire : sa vue, les filtres de
// son échantillonneur (codes OpenGL).
struct ImageGlb {
  std::uint32_t vue;
  std::uint16_t agrandissement, reduction;
};

// Ce que le glTF a compté et gardé pendant la course.
struct BilanGlb {
  std::uint64_t octets[PARTIES_GLB];  // reçus par chaque flux
  std::uint64_t octets_bin;           // le tampon binaire, sans ses blancs
  std::uint32_t primitives_arbre;     // primitives des tiges
  std::uint32_t accesseurs;
  const std::vector<std::uint32_t>& maillages;           // le maillage de chaque objet posé
  const std::vector<std::string>& noms_objets;           // chaque maillage d'objet : son nom
  const std::vector<std::vector<PrimitiveGlb>>& objets;  // et ses primitives
  const std::vector<Matiere>& matieres;                  // par rang, chacune nommée
  std::uint64_t limite;                                  // la taille permise
  // Les images des textures (une texture et un échantillonneur chacune),
  // et la texture de chaque matière, par rang (-1 : aucune) ; nuls : aucune.
  const std::vector<ImageGlb>* images = nullptr;
  const std::vector<std::int64_t>* textures_matieres = nullptr;
  // Un nœud instancié (scene/instances_glb) : l'extension déclarée, exigée.
  bool instances = false;
  // Les vues compressées du glTF compact (scene/tiges_glb) : les octets de
  // leur tampon de repli ; nul : aucune, ni leurs extensions.
  std::uint64_t octets_repli = 0;
};

// Le fichier entier dans out : en-tête, JSON (le nœud Arbre mis à la
// taille 1 par la boîte, puis translaté de origine, comme l'include
// POV-Ray), puis le tampon binaire. Arrêt si une valeur n'est pas finie ou
// si le fichier passerait la limite.
void ecris_glb(Flux& out, const BilanGlb& b, Pos coin_max, Pos coin_min, Pos origine,
               const LisGlb& lis);
