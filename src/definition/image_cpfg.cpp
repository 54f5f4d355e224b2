/*
 * Validates PNG textures, turns SGI images into PNG and stamps the PNGs it writes. PNG input is
 * decoded completely by libpng's simplified API before its size is reported. SGI input becomes
 * RGBA pixels through GraphicsMagick, then goes through the same PNG writer as any other pixels.
 * That writer splices its mark in at a fixed offset and the recognition test looks at that same
 * offset, so the two must change together.
 */
#include "definition/image_cpfg.hpp"

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <mutex>
#include <vector>

#ifdef BROLIX_SGI
#include <dlfcn.h>
#include <sys/types.h>

#include <cstdio>
extern "C" {
#include <magick/api.h>
}
#endif

namespace {

// Le morceau tEXt de la marque : mot-clé, nul, texte.
constexpr char MARQUE[] = "tEXtSoftware\0Brolix";
// Only the nul added by the compiler is dropped; the inner one separates keyword from text and
// counts: 4 + 8 + 1 + 6 = 19.
constexpr std::size_t LONGUEUR_MARQUE = sizeof MARQUE - 1;

void grand_boutien(std::string& s, std::uint32_t v) {
  for (int k = 3; k >= 0; --k) s += static_cast<char>((v >> (8 * k)) & 0xFF);
}

}  // namespace

// 474 is 0x01DA, stored high byte first, and an SGI header fills 512 bytes. The casts matter
// because 0xDA is negative where char is signed.
bool est_sgi(std::string_view o) {
  return o.size() >= 512 && static_cast<unsigned char>(o[0]) == 0x01 &&
         static_cast<unsigned char>(o[1]) == 0xDA;
}

LecturePng taille_png(std::string_view png, std::uint32_t& largeur, std::uint32_t& hauteur) {
  png_image im;
  std::memset(&im, 0, sizeof im);
  im.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&im, png.data(), png.size())) return LecturePng::illisible;
  // Tested before the pixel buffer is allocated, so a header announcing huge sides costs no
  // memory. At the limit the gray buffer takes 16384 x 16384 = 268435456 bytes.
  if (im.width > COTE_IMAGE_MAX || im.height > COTE_IMAGE_MAX) {
    png_image_free(&im);
    return LecturePng::trop_grande;
  }
  // L'image entière décodée (en gris : un octet par pixel) : un PNG
  // tronqué ou abîmé n'en est pas un.
  im.format = PNG_FORMAT_GRAY;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(im));
  if (!png_image_finish_read(&im, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&im);
    return LecturePng::illisible;
  }
  largeur = im.width;
  hauteur = im.height;
  return largeur > 0 && hauteur > 0 ? LecturePng::lue : LecturePng::illisible;
}

std::string png_de_pixels(const unsigned char* rgba, std::uint32_t largeur, std::uint32_t hauteur) {
  png_image im;
  std::memset(&im, 0, sizeof im);
  im.version = PNG_IMAGE_VERSION;
  im.width = largeur;
  im.height = hauteur;
  im.format = PNG_FORMAT_RGBA;
  // The first write, given no memory, only computes the size; the second fills the string, and
  // taille then holds the bytes really used.
  png_alloc_size_t taille = 0;
  if (!png_image_write_to_memory(&im, nullptr, &taille, 0, rgba, 0, nullptr)) return {};
  std::string png(taille, '\0');
  if (!png_image_write_to_memory(&im, png.data(), &taille, 0, rgba, 0, nullptr)) return {};
  png.resize(taille);
  // La marque juste après IHDR (8 octets de signature, 25 d'IHDR).
  std::string m;
  // A chunk's length counts its data without the four type letters, 19 - 4 = 15, whereas its CRC
  // covers both type and data.
  grand_boutien(m, static_cast<std::uint32_t>(LONGUEUR_MARQUE - 4));
  m.append(MARQUE, LONGUEUR_MARQUE);
  grand_boutien(m, static_cast<std::uint32_t>(
                       crc32(0, reinterpret_cast<const Bytef*>(MARQUE), LONGUEUR_MARQUE)));
  png.insert(33, m);
  return png;
}

// Offset 37 is 33 plus the chunk's four length bytes. The same text anywhere else in the file is
// not recognised.
bool png_de_brolix(std::string_view png) {
  return png.size() > 33 + 4 + LONGUEUR_MARQUE &&
         png.substr(37, LONGUEUR_MARQUE) == std::string_view(MARQUE, LONGUEUR_MARQUE);
}

#ifdef BROLIX_SGI

namespace {

void tais(const ExceptionType, const char*, const char*) {}

// GraphicsMagick, chargé à la première image SGI seulement : lié au
// programme, il chargerait une quarantaine de bibliothèques à chaque
// course, pour toutes les notations (20 ms et 7 Mo de plus).
struct Magick {
  // decltype takes each pointer type from the header without referring to the symbol, so nothing
  // has to be linked.
  decltype(&InitializeMagick) initialise = nullptr;
  decltype(&SetErrorHandler) erreurs = nullptr;
  decltype(&SetWarningHandler) avertissements = nullptr;
  decltype(&GetExceptionInfo) exception = nullptr;
  decltype(&CloneImageInfo) info = nullptr;
  decltype(&BlobToImage) lit = nullptr;
  decltype(&DispatchImage) pixels = nullptr;
  decltype(&DestroyImage) detruit_image = nullptr;
  decltype(&DestroyImageInfo) detruit_info = nullptr;
  decltype(&DestroyExceptionInfo) detruit_exception = nullptr;
  bool pret = false;
};

// F is deduced from the field, and pret accumulates: one symbol not found leaves it false whatever
// follows.
template <class F>
void cherche(void* b, const char* nom, F& f, bool& pret) {
  f = reinterpret_cast<F>(dlsym(b, nom));
  pret = pret && f != nullptr;
}

// Loading is tried once per process and a failure is remembered through pret. The library is never
// closed, since the pointers kept in m point into it.
const Magick& magick() {
  static Magick m;
  static std::once_flag une_fois;
  std::call_once(une_fois, [] {
    void* b = dlopen(BROLIX_SGI_BIBLIOTHEQUE, RTLD_NOW | RTLD_LOCAL);
    if (!b) return;
    bool pret = true;
    cherche(b, "InitializeMagick", m.initialise, pret);
    cherche(b, "SetErrorHandler", m.erreurs, pret);
    cherche(b, "SetWarningHandler", m.avertissements, pret);
    cherche(b, "GetExceptionInfo", m.exception, pret);
    cherche(b, "CloneImageInfo", m.info, pret);
    cherche(b, "BlobToImage", m.lit, pret);
    cherche(b, "DispatchImage", m.pixels, pret);
    cherche(b, "DestroyImage", m.detruit_image, pret);
    cherche(b, "DestroyImageInfo", m.detruit_info, pret);
    cherche(b, "DestroyExceptionInfo", m.detruit_exception, pret);
    if (!pret) return;
    m.initialise(nullptr);
    m.erreurs(tais);
    m.avertissements(tais);
    m.pret = true;
  });
  return m;
}

}  // namespace

bool images_sgi_prises() { return magick().pret; }

// Once e is initialised there is no early return: lue carries the outcome down to the releases at
// the end.
bool sgi_en_png(std::string_view sgi, std::string& png) {
  const Magick& g = magick();
  if (!g.pret) return false;
  ExceptionInfo e;
  g.exception(&e);
  ImageInfo* info = g.info(nullptr);
  std::strncpy(info->magick, "SGI", MaxTextExtent - 1);
  Image* image = g.lit(info, sgi.data(), sgi.size(), &e);
  // The bounds come before the allocation, 1 GiB at most for four bytes per pixel, and make the
  // later casts to 32 bits lossless.
  bool lue = image != nullptr && image->columns > 0 && image->rows > 0 &&
             image->columns <= COTE_IMAGE_MAX && image->rows <= COTE_IMAGE_MAX;
  if (lue) {
    std::vector<unsigned char> pixels(4 * image->columns * image->rows);
    lue = g.pixels(image, 0, 0, image->columns, image->rows, "RGBA", CharPixel, pixels.data(),
                   &e) == MagickPass;
    if (lue) {
      png = png_de_pixels(pixels.data(), static_cast<std::uint32_t>(image->columns),
                          static_cast<std::uint32_t>(image->rows));
      lue = !png.empty();
    }
  }
  if (image) g.detruit_image(image);
  g.detruit_info(info);
  g.detruit_exception(&e);
  return lue;
}

#else

bool images_sgi_prises() { return false; }
bool sgi_en_png(std::string_view, std::string&) { return false; }

#endif
