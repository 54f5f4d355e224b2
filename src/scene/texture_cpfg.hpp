// texture_cpfg (scène) : ce que les deux sorties font de l'image d'une
// texture cpfg (definition/texture_cpfg) posée sur une primitive qui a ses
// coordonnées de texture (MorceauMaillage::uv, Forme::uv).
//
// Les coordonnées (u, v) vont de 0 à 1 sur l'image, (0, 0) son coin en bas
// à gauche et v vers le haut, comme l'uv_mapping de POV-Ray et OpenGL ; le
// glTF, dont l'origine est en haut, reçoit (u, 1 - v).
//
// Au texte POV-Ray, une matière texturée (matiere_texturee) est une
// texture déclarée une fois par couple (indice de couleur, texture), à sa
// première primitive comme les Cpfg_N : l'image_map de son PNG en
// uv_mapping, le finish de la couleur. E: m (l'image fois la couleur) y
// ajoute une couche rgbf <r,g,b,1>, qui filtre par la couleur ce qui est
// dessous (rien si elle est blanche) ; E: d et E: b donnent l'image seule.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/flux.hpp"
#include "definition/matiere.hpp"
#include "definition/texture_cpfg.hpp"

// Le nom que la scène POV-Ray donne à l'image de la texture numéro k
// (depuis 1), pour une include au chemin include : un PNG du modèle, son
// chemin relatif au dossier de l'include (POV-Ray lit l'include depuis ce
// dossier) ; une image convertie, NOM.textureK.png écrit à côté de
// l'include (NOM : l'include sans son extension), jamais par-dessus un
// fichier que Brolix n'a pas écrit. Vide si l'image ne peut pas être
// nommée : l'avertissement va à avertissements, la primitive se trace sans
// image.
std::string chemin_image_pov(const TextureCpfg& t, std::int32_t k, const std::string& dossier,
                             const std::string& include, Flux* avertissements);

// Les noms de toutes les images, au rang de leur texture (vide : ignorée,
// ou sans nom), par chemin_image_pov.
std::vector<std::string> chemins_images_pov(const TexturesCpfg& textures,
                                            const std::string& dossier, const std::string& include,
                                            Flux* avertissements);

// "#declare Nom = texture { pigment { uv_mapping image_map { png "chemin"
// [interpolate 2] [transmit all t] } } finish { ... } }" pour la matière
// texturée m (Matiere::image non nulle), et la couche de la couleur pour
// E: m : le finish de declare_texture_cpfg, interpolate 2 si H: l. Arrêt
// si un nombre n'est pas fini.
void declare_texture_image_cpfg(Flux& out, const Matiere& m, std::string_view chemin,
                                bool plate = false);

// Les textures POV-Ray déjà déclarées d'une course : vrai à la première
// demande du couple (indice de couleur, texture), qui est à déclarer.
struct DeclareesImagesCpfg {
  std::vector<std::uint64_t> vus{};
  bool premiere(std::uint8_t couleur, std::int32_t texture);
};

// Vrai si une des matières a une image : les uv d'un morceau ne s'écrivent
// qu'alors (un morceau sans texture garde ses octets d'avant).
bool a_une_image(const std::vector<Matiere>& matieres);

// Les lignes "<u,v>,\n..." d'un uv_vectors de mesh2 (sans son compte) ;
// arrêt si un nombre n'est pas fini.
void texte_uv(std::string& out, const std::vector<std::array<float, 2>>& uv);
