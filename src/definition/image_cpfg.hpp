// image_cpfg : les images des textures cpfg, en PNG : le PNG lu (libpng)
// pour savoir qu'il est une image et sa taille, l'image SGI (.rgb, .rgba,
// .bw) convertie par GraphicsMagick quand la construction l'a
// (BROLIX_SGI), et le PNG que Brolix écrit, marqué comme sien.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Vrai si les octets commencent comme une image SGI (le nombre 474).
bool est_sgi(std::string_view octets);

// Vrai si cette construction convertit les images SGI.
bool images_sgi_prises();

// L'image SGI en PNG (png_de_pixels) ; faux si elle ne se lit pas, passe
// COTE_IMAGE_MAX pixels de côté ou si la construction ne les prend pas.
bool sgi_en_png(std::string_view sgi, std::string& png);

// Le côté le plus grand d'une image de texture, en pixels (celui des
// textures d'OpenGL d'aujourd'hui) : une image plus grande n'est pas lue.
inline constexpr std::uint32_t COTE_IMAGE_MAX = 16384;

// Les octets sont-ils un PNG entier et lisible, d'au plus COTE_IMAGE_MAX
// pixels de côté ? Lu : sa largeur et sa hauteur.
enum class LecturePng : std::uint8_t { lue, illisible, trop_grande };
LecturePng taille_png(std::string_view png, std::uint32_t& largeur, std::uint32_t& hauteur);

// Le PNG (RGBA, 8 bits) de ces pixels, rangés du haut en bas, marqué
// « Software: Brolix » (un morceau tEXt) : toujours les mêmes octets.
std::string png_de_pixels(const unsigned char* rgba, std::uint32_t largeur, std::uint32_t hauteur);

// Vrai si ce PNG porte la marque de png_de_pixels.
bool png_de_brolix(std::string_view png);
