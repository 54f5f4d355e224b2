// Ce que partagent les essais des textures cpfg : un PNG écrit par libpng,
// un carré texturé, une commande lancée, un dossier de passage.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scene/maillage.hpp"

// Un PNG RGBA de largeur × hauteur, écrit par libpng, chaque pixel
// (x, y, 0, 255).
inline std::string png_essai(std::uint32_t largeur, std::uint32_t hauteur) {
  std::vector<unsigned char> p;
  for (std::uint32_t y = 0; y < hauteur; ++y)
    for (std::uint32_t x = 0; x < largeur; ++x)
      p.insert(p.end(), {static_cast<unsigned char>(x), static_cast<unsigned char>(y), 0, 255});
  png_image im;
  std::memset(&im, 0, sizeof im);
  im.version = PNG_IMAGE_VERSION;
  im.width = largeur;
  im.height = hauteur;
  im.format = PNG_FORMAT_RGBA;
  png_alloc_size_t n = 0;
  png_image_write_to_memory(&im, nullptr, &n, 0, p.data(), 0, nullptr);
  std::string s(n, '\0');
  png_image_write_to_memory(&im, s.data(), &n, 0, p.data(), 0, nullptr);
  s.resize(n);
  return s;
}

// Un carré de deux triangles dans le plan z = 0, ses coins aux coins de
// l'image.
inline MorceauMaillage carre() {
  MorceauMaillage m;
  m.sommets = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  m.normales.assign(4, Dir{0, 0, 1});
  m.faces = {{0, 1, 2, 1}, {0, 2, 3, 1}};
  m.uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  return m;
}

// Le texte de la commande, sa sortie comprise ; son statut.
inline int lance(const std::string& commande, std::string& sortie) {
  const std::string fichier = "/tmp/texture_cpfg_sortie_" + std::to_string(getpid());
  const int s = std::system((commande + " >" + fichier + " 2>&1").c_str());
  std::ifstream f(fichier);
  sortie.assign(std::istreambuf_iterator<char>(f), {});
  std::filesystem::remove(fichier);
  return s;
}

struct DossierTexture : testing::Test {
  std::string d;
  void SetUp() override {
    char m[] = "/tmp/texture_cpfg_XXXXXX";
    ASSERT_NE(mkdtemp(m), nullptr);
    d = m;
  }
  void TearDown() override { std::filesystem::remove_all(d); }
  void ecris(const std::string& nom, const std::string& octets) const {
    std::ofstream(d + "/" + nom, std::ios::binary) << octets;
  }
};
