// Les textures des modèles cpfg : la ligne texture: lue option par option
// (ses fautes à la colonne), les images (un PNG lu, un faux PNG, une image
// SGI convertie du haut en bas), la numérotation gardée quand une texture
// est ignorée, la matière texturée. Ce que les sorties en font :
// test_texture_cpfg_sorties.cpp.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/flux.hpp"
#include "definition/image_cpfg.hpp"
#include "definition/texture_cpfg.hpp"
#include "texture_cpfg_essai.hpp"

namespace {

// Les pixels RGBA d'un PNG, du haut en bas.
std::vector<unsigned char> pixels(const std::string& png) {
  png_image im;
  std::memset(&im, 0, sizeof im);
  im.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&im, png.data(), png.size())) return {};
  im.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> p(PNG_IMAGE_SIZE(im));
  if (!png_image_finish_read(&im, nullptr, p.data(), 0, nullptr)) return {};
  return p;
}

// Une image SGI de 2 × 2 en RVB, non compressée : ses lignes rangées du bas
// en haut, un plan par canal. Le pixel (x, y depuis le bas) a le rouge
// 10 + x + 2y, le vert 100, le bleu 200.
std::string sgi_essai() {
  std::string s(512, '\0');
  auto court = [&](std::size_t k, unsigned v) {
    s[k] = static_cast<char>(v >> 8);
    s[k + 1] = static_cast<char>(v & 0xFF);
  };
  court(0, 474);
  s[2] = 0;  // sans compression
  s[3] = 1;  // un octet par canal
  court(4, 3);
  court(6, 2);
  court(8, 2);
  court(10, 3);
  s[19] = static_cast<char>(255);  // pixmax
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) s += static_cast<char>(10 + x + 2 * y);
  s += std::string(4, static_cast<char>(100));
  s += std::string(4, static_cast<char>(200));
  return s;
}

}  // namespace

TEST(LigneTextureCpfg, OptionsEtFautes) {
  const struct {
    const char* ligne;
    bool lue;
    std::size_t colonne;  // de la faute
  } cas[] = {
      {"F: leaf.png", true, 0},
      {"F: a.png H:n L:n E:m S: /* toute la surface */", true, 0},
      {"F:a.png E: d R: 2.5 H: l L: mln", true, 0},
      {"E: b F: a.png // fin", true, 0},
      {"E: m", false, 4},            // sans F:
      {"F: a.png E: x", false, 12},  // mauvais mode
      {"F: a.png R: -1", false, 12},
      {"F: a.png R:", false, 9},
      {"F: a.png H: m", false, 12},
      {"F: a.png L: mmm", false, 12},
      {"F: a.png Q: 1", false, 9},  // option inconnue
      {"F:", false, 0},
      {"F: /* rien */", false, 3},
  };
  for (const auto& c : cas) {
    const LectureTextureCpfg l = lis_texture_cpfg(c.ligne);
    EXPECT_EQ(l.lue, c.lue) << c.ligne;
    if (!c.lue) {
      EXPECT_EQ(l.colonne, c.colonne) << c.ligne;
      EXPECT_NE(l.attendu, nullptr) << c.ligne;
    }
  }
  // Les valeurs : les défauts, puis chacune lue.
  const TextureCpfg d = lis_texture_cpfg("F: a.png").texture;
  EXPECT_EQ(d.fichier, "a.png");
  EXPECT_EQ(d.mode, ModeTextureCpfg::module);
  EXPECT_FALSE(d.par_surface);
  EXPECT_EQ(d.rapport, 1);
  EXPECT_EQ(d.agrandissement, FILTRE_PROCHE);
  EXPECT_EQ(d.reduction, FILTRE_PROCHE);
  const TextureCpfg t = lis_texture_cpfg("F:a.png E: d S: R: 2.5 H:l L: mnl").texture;
  EXPECT_EQ(t.mode, ModeTextureCpfg::decalque);
  EXPECT_TRUE(t.par_surface);
  EXPECT_EQ(t.rapport, 2.5);
  EXPECT_EQ(t.agrandissement, FILTRE_LINEAIRE);
  EXPECT_EQ(t.reduction, 9986);
  EXPECT_EQ(lis_texture_cpfg("F: a.png E: b L: m").texture.mode, ModeTextureCpfg::melange);
  EXPECT_EQ(lis_texture_cpfg("F: a.png L: m").texture.reduction, 9987);
}

TEST_F(DossierTexture, ImagesChargees) {
  ecris("a.png", png_essai(3, 2));
  ecris("faux.png", "ceci n'est pas une image\n");
  ecris("tronque.png", png_essai(3, 2).substr(0, 40));
  // Un en-tête qui annonce 20000 × 1 pixels : refusé avant d'être décodé.
  std::string grand = png_essai(1, 1);
  grand[16] = 0, grand[17] = 0, grand[18] = 0x4E, grand[19] = 0x20;
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(grand.data() + 12), 17);
  for (int k = 0; k < 4; ++k) grand[29 + k] = static_cast<char>((crc >> (24 - 8 * k)) & 0xFF);
  ecris("grand.png", grand);
  TextureCpfg t;
  t.fichier = "a.png";
  EXPECT_EQ(charge_image_cpfg(t, d).octets, "");
  EXPECT_EQ(t.largeur, 3u);
  EXPECT_EQ(t.hauteur, 2u);
  EXPECT_FALSE(t.convertie);
  for (const char* f : {"faux.png", "tronque.png"}) {
    TextureCpfg x;
    x.fichier = f;
    EXPECT_EQ(charge_image_cpfg(x, d).octets,
              std::string(f) + " n'est pas une image PNG ou SGI lisible");
    EXPECT_TRUE(x.png.empty());
  }
  TextureCpfg g;
  g.fichier = "grand.png";
  EXPECT_EQ(charge_image_cpfg(g, d).octets,
            "l'image grand.png est trop grande (16384 pixels de c\xF4t\xE9 au plus)");
  TextureCpfg absente;
  absente.fichier = "maple.rgb";
  EXPECT_EQ(charge_image_cpfg(absente, d).octets, "le fichier maple.rgb est introuvable");
}

// L'image SGI (rangée du bas en haut) devient un PNG rangé du haut en bas,
// marqué comme écrit par Brolix ; sans GraphicsMagick, elle est refusée.
TEST_F(DossierTexture, ImageSgiConvertie) {
  ecris("a.rgb", sgi_essai());
  TextureCpfg t;
  t.fichier = "a.rgb";
  const std::string faute = charge_image_cpfg(t, d).octets;
  if (!images_sgi_prises()) {
    EXPECT_EQ(faute,
              "l'image SGI a.rgb n'est pas prise en charge par cette construction de Brolix");
    GTEST_SKIP() << "construction sans GraphicsMagick";
  }
  ASSERT_EQ(faute, "");
  EXPECT_TRUE(t.convertie);
  EXPECT_TRUE(png_de_brolix(t.png));
  EXPECT_FALSE(png_de_brolix(png_essai(2, 2)));
  EXPECT_EQ(t.largeur, 2u);
  EXPECT_EQ(t.hauteur, 2u);
  const std::vector<unsigned char> p = pixels(t.png);
  ASSERT_EQ(p.size(), 16u);
  // En haut à gauche : le pixel (0, 1) de l'image SGI ; en bas à droite (1, 0).
  EXPECT_EQ(std::vector<unsigned char>(p.begin(), p.begin() + 4),
            (std::vector<unsigned char>{12, 100, 200, 255}));
  EXPECT_EQ(std::vector<unsigned char>(p.end() - 4, p.end()),
            (std::vector<unsigned char>{11, 100, 200, 255}));
  // Toujours les mêmes octets.
  TextureCpfg u;
  u.fichier = "a.rgb";
  charge_image_cpfg(u, d);
  EXPECT_EQ(u.png, t.png);
}

// Une ligne fautive ou une image absente avertit à sa ligne et laisse sa
// place vide : la texture suivante garde son numéro.
TEST_F(DossierTexture, NumerosGardes) {
  ecris("a.png", png_essai(2, 2));
  VueCpfg v;
  v.fichier = "plante.v";
  v.textures = {"F: a.png", "F: a.png E: z", "F: absent.png", "F: a.png H: l"};
  for (std::uint32_t k = 0; k < 4; ++k)
    v.lieux_textures.push_back({"plante.v", 10 + k, "texture: " + v.textures[k], 9});
  Flux avertissements;
  const TexturesCpfg t = charge_textures_cpfg(v, d, &avertissements);
  ASSERT_EQ(t.size(), 4u);
  EXPECT_NE(t[0], nullptr);
  EXPECT_EQ(t[1], nullptr);
  EXPECT_EQ(t[2], nullptr);
  ASSERT_NE(t[3], nullptr);
  EXPECT_EQ(t[3]->agrandissement, FILTRE_LINEAIRE);
  EXPECT_EQ(avertissements.contenu(),
            "plante.v, ligne 11, colonne 22 : texture 2 ignor\xE9"
            "e, trac\xE9"
            "e sans image : E: m, d ou b est attendu\n"
            "texture: F: a.png E: z\n"
            "                     ^\n"
            "plante.v, ligne 12, colonne 10 : texture 3 ignor\xE9"
            "e, trac\xE9"
            "e sans image : le fichier absent.png est introuvable\n"
            "texture: F: absent.png\n"
            "         ^\n");
  EXPECT_EQ(texture_numero(t, 1), t[0].get());
  for (std::int32_t k : {0, 2, 3, 5, -1}) EXPECT_EQ(texture_numero(t, k), nullptr) << k;

  // La matière texturée : nommée d'après la couleur et la texture, blanche
  // sans couleur ; une texture ignorée la laisse telle quelle.
  Matiere m;
  m.texture = "Cpfg_7";
  m.couleur = Couleur{0.5f, 0.25f, 1};
  const Matiere a = matiere_texturee(m, 4, t);
  EXPECT_EQ(a.texture, "Cpfg_7_T4");
  EXPECT_EQ(a.couleur, m.couleur);
  EXPECT_EQ(a.image, t[3]);
  EXPECT_EQ(matiere_texturee(m, 2, t), m);
  const Matiere b = matiere_texturee(Matiere{}, 1, t);
  EXPECT_EQ(b.texture, "Cpfg_T1");
  EXPECT_EQ(b.couleur, (Couleur{1, 1, 1}));

  // La texture d'une surface : son indice s'il nomme une texture chargée,
  // sinon celle de la tortue.
  SurfaceVueCpfg s{'l', "leaf.s"};
  EXPECT_EQ(texture_de_surface(s, 4, t), 4);
  s.texture = 1;
  EXPECT_EQ(texture_de_surface(s, 4, t), 1);
  s.texture = 2;
  EXPECT_EQ(texture_de_surface(s, 0, t), 0);
}
