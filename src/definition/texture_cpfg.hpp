// texture_cpfg : les textures d'un modèle cpfg, une par ligne texture: de
// la vue (F: fichier [E: m|d|b] [S:] [R: rapport] [H: n|l] [L: n|l|m|mnn|
// mln|mnl|mll]), et leur image : un PNG lu par libpng, ou une image SGI
// (.rgb, .rgba, .bw) convertie en PNG par GraphicsMagick quand la
// construction l'a (BROLIX_SGI), sinon refusée d'un avertissement.
//
// Les textures sont numérotées depuis 1 dans l'ordre des lignes texture:
// que la vue a gardées ; une ligne fautive ou une image qui ne se charge
// pas avertit et laisse sa place vide : les autres gardent leur numéro, et
// @Tx de ce numéro trace sans texture, comme cpfg.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/flux.hpp"
#include "base/texte.hpp"
#include "definition/matiere.hpp"
#include "definition/modele_cpfg.hpp"

// E: : l'image multipliée par la couleur (modulate), posée sur elle (decal)
// ou mêlée à elle (blend).
enum class ModeTextureCpfg : std::uint8_t { module, decalque, melange };

// Les filtres, en codes OpenGL, ceux des échantillonneurs glTF.
inline constexpr std::uint16_t FILTRE_PROCHE = 9728, FILTRE_LINEAIRE = 9729;

struct TextureCpfg {
  std::string fichier;  // F:, relatif au dossier du modèle
  ModeTextureCpfg mode = ModeTextureCpfg::module;
  bool par_surface = false;  // S: : l'image sur toute la surface, non sur chaque carreau
  double rapport = 1;        // R: : l'aspect le long des cylindres
  std::uint16_t agrandissement = FILTRE_PROCHE;  // H: n (9728) ou l (9729)
  // L: n, l, mnn (9984), mln (9985), mnl (9986), mll et m (9987).
  std::uint16_t reduction = FILTRE_PROCHE;
  // L'image : un PNG (celui du fichier, ou la conversion d'une image SGI).
  std::string png;
  std::uint32_t largeur = 0, hauteur = 0;
  bool convertie = false;  // vrai : pas un PNG sur le disque, à écrire à côté de la scène
};

// Une ligne texture: (ses arguments, tels que la vue les garde) lue ; sans
// texture, attendu dit ce qui manque à la colonne (dans arguments). Un
// commentaire /* ou // finit la ligne.
struct LectureTextureCpfg {
  bool lue = false;
  TextureCpfg texture;
  std::size_t colonne = 0;
  const char* attendu = nullptr;
};
LectureTextureCpfg lis_texture_cpfg(std::string_view ligne);

// L'image de t (t.fichier dans dossier) chargée dans t.png ; rend un texte
// vide, ou la faute.
Texte charge_image_cpfg(TextureCpfg& t, const std::string& dossier);

// Les textures de la vue, lues et chargées, au rang de leur numéro - 1
// (nulle : ignorée, l'avertissement donné à la ligne texture:).
using TexturesCpfg = std::vector<std::shared_ptr<const TextureCpfg>>;
TexturesCpfg charge_textures_cpfg(const VueCpfg& vue, const std::string& dossier,
                                  Flux* avertissements);

// La texture de numéro k (depuis 1), nulle si k n'en nomme pas une chargée.
const TextureCpfg* texture_numero(const TexturesCpfg& textures, std::int32_t k);

// La texture d'une surface : l'indice de sa ligne surface: s'il nomme une
// texture chargée (numérotée comme @Tx), sinon celle de la tortue (@Tx,
// 0 : aucune).
std::int32_t texture_de_surface(const SurfaceVueCpfg& s, std::int32_t tortue,
                                const TexturesCpfg& textures);

// La matière que les deux sorties prennent pour une primitive texturée : m
// (la matière d'un indice de couleur, nommée Cpfg_i) texturée de la
// texture k, nommée d'après les deux (Cpfg_i_T1 ; Cpfg_T1 sans nom), son
// image attachée (Matiere::image) et sa couleur blanche si elle n'en a pas.
// k ne nomme pas une texture chargée : m telle quelle.
Matiere matiere_texturee(const Matiere& m, std::int32_t k, const TexturesCpfg& textures);
