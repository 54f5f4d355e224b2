// Les textures des modèles cpfg : la ligne texture: lue option par option
// (ses fautes à la colonne), les images (un PNG lu, un faux PNG, une image
// SGI convertie du haut en bas), la numérotation gardée quand une texture
// est ignorée, puis ce que les deux sorties en écrivent : un mesh2 texturé
// que POV-Ray lit, un glTF que le validateur de Khronos accepte.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/flux.hpp"
#include "course/dessin_cpfg.hpp"
#include "definition/image_cpfg.hpp"
#include "definition/texture_cpfg.hpp"
#include "scene/glb.hpp"
#include "scene/maillage.hpp"
#include "scene/texture_cpfg.hpp"

namespace {

// Un PNG RGBA de largeur × hauteur, écrit par libpng, chaque pixel
// (x, y, 0, 255).
std::string png_essai(std::uint32_t largeur, std::uint32_t hauteur) {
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

// Un carré de deux triangles dans le plan z = 0, ses coins aux coins de
// l'image.
MorceauMaillage carre() {
  MorceauMaillage m;
  m.sommets = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  m.normales.assign(4, Dir{0, 0, 1});
  m.faces = {{0, 1, 2, 1}, {0, 2, 3, 1}};
  m.uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  return m;
}

// Le texte de la commande, sa sortie comprise ; son statut.
int lance(const std::string& commande, std::string& sortie) {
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

// L'image d'une texture au texte POV-Ray : un PNG du modèle nommé depuis le
// dossier de l'include ; une image convertie écrite à côté de l'include,
// réécrite si Brolix l'a écrite, jamais par-dessus un autre fichier.
TEST_F(DossierTexture, CheminDeLImage) {
  std::filesystem::create_directories(d + "/modele");
  std::filesystem::create_directories(d + "/sortie");
  TextureCpfg png;
  png.fichier = "leaf.png";
  EXPECT_EQ(chemin_image_pov(png, 1, d + "/modele", d + "/modele/plante.inc", nullptr), "leaf.png");
  EXPECT_EQ(chemin_image_pov(png, 1, d + "/modele", d + "/sortie/plante.inc", nullptr),
            "../modele/leaf.png");

  TextureCpfg sgi;
  sgi.fichier = "maple.rgb";
  sgi.convertie = true;
  const std::vector<unsigned char> blanc(4 * 4, 255);
  sgi.png = png_de_pixels(blanc.data(), 2, 2);
  const std::string image = d + "/sortie/plante.texture2.png";
  EXPECT_EQ(chemin_image_pov(sgi, 2, d + "/modele", d + "/sortie/plante.inc", nullptr),
            "plante.texture2.png");
  std::ifstream f(image, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), sgi.png);
  // Un fichier qui n'est pas de Brolix reste tel quel, la texture sans image.
  ecris("sortie/plante.texture2.png", "le mien");
  Flux avertissements;
  EXPECT_EQ(chemin_image_pov(sgi, 2, d + "/modele", d + "/sortie/plante.inc", &avertissements), "");
  EXPECT_EQ(avertissements.contenu(), "L'image " + image +
                                          " n'a pas \xE9t\xE9 \xE9"
                                          "crite par Brolix : elle est gard\xE9"
                                          "e, la texture 2 est trac\xE9"
                                          "e sans image\n");
  std::ifstream g(image, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(g), {}), "le mien");
}

// Un mesh2 texturé : ses uv_vectors après les normales, la texture déclarée
// par son image ; sans uv, le mesh2 s'écrit comme avant. POV-Ray le lit et
// le rend sans un mot (sauté sans povray).
TEST_F(DossierTexture, PovRayLitUnMesh2Texture) {
  ecris("a.png", png_essai(4, 4));
  VueCpfg v;
  v.textures = {"F: a.png H: l"};
  const TexturesCpfg t = charge_textures_cpfg(v, d, nullptr);
  Matiere m;
  m.texture = "Cpfg_3";
  m.couleur = Couleur{1, 0.5f, 0.25f};
  const Matiere tx = matiere_texturee(m, 1, t);
  Flux f;
  f.texte("#declare Arbre = union {\n");
  declare_texture_image_cpfg(f, tx, chemin_image_pov(*tx.image, 1, d, d + "/arbre.inc", nullptr));
  Mesh2Pov mesh(f);
  mesh.morceau(carre(), {tx}, true);
  f.texte("}\n");
  const std::string inc = f.contenu();
  EXPECT_NE(inc.find("#declare Cpfg_3_T1 = texture { pigment { uv_mapping image_map { png "
                     "\"a.png\" interpolate 2 } } finish { ambient rgb "
                     "<0.000000,0.000000,0.000000> diffuse 0.75 } }\n\ttexture { pigment { rgbf "
                     "<1.000000,0.500000,0.250000,1> } finish { ambient 0 diffuse 0 } }\n"),
            std::string::npos)
      << inc;
  EXPECT_NE(inc.find("\t\t}\n\t\tuv_vectors { 4,\n<0.000000,0.000000>,\n<1.000000,0.000000>,\n"
                     "<1.000000,1.000000>,\n<0.000000,1.000000>\n\t\t}\n\t\ttexture_list { 1, "
                     "texture { Cpfg_3_T1 } }\n"),
            std::string::npos)
      << inc;
  Flux sans;
  Mesh2Pov nu(sans);
  MorceauMaillage c = carre();
  c.uv.clear();
  nu.morceau(c, {m}, false);
  EXPECT_EQ(sans.contenu().find("uv_vectors"), std::string::npos);

  if (std::system("command -v povray >/dev/null 2>&1") != 0) GTEST_SKIP() << "povray absent";
  std::ofstream(d + "/arbre.inc") << inc;
  std::ofstream(d + "/scene.pov")
      << "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\n#include \"arbre.inc\"\n"
         "camera { location <0.5,0.5,-2> look_at <0.5,0.5,0> }\n"
         "light_source { <0,0,-5> rgb 1 }\nobject { Arbre }\n";
  std::string journal;
  EXPECT_EQ(lance("cd " + d + " && povray +Iscene.pov +Oimage.png +FN +W16 +H12 -D", journal), 0)
      << journal;
  // Les lignes d'erreur ou d'avertissement, hors des réglages du journal.
  std::istringstream lignes(journal);
  for (std::string l; std::getline(lignes, l);)
    for (const char* mot : {"Error", "error", "Warning:", "Parse Warning", "Fatal"})
      if (l.find(mot) != std::string::npos && l.find("Stream to console") == std::string::npos)
        ADD_FAILURE() << l;
}

// Un glTF texturé : TEXCOORD_0 (v retourné), l'image au tampon dans une vue
// sans cible, le tampon repris au multiple de 4, la texture, son
// échantillonneur (H: l, L: mll), la matière qui la nomme. Le validateur de
// Khronos n'y trouve rien (sauté sans node ni gltf-validator).
TEST_F(DossierTexture, GlbTexture) {
  ecris("a.png", png_essai(3, 5));  // 3 × 5 : un PNG dont la longueur n'est pas un multiple de 4
  VueCpfg v;
  v.textures = {"F: a.png H: l L: mll", "F: a.png E: d"};
  const TexturesCpfg t = charge_textures_cpfg(v, d, nullptr);
  Matiere m;
  m.texture = "Cpfg_3";
  m.couleur = Couleur{1, 0.5f, 0.25f};
  Flux bin, noeuds, primitives, accesseurs, vues;
  Flux* const flux[PARTIES_GLB] = {&bin, &noeuds, &primitives, &accesseurs, &vues};
  {
    Glb g(flux);
    g.morceau(carre(), {matiere_texturee(m, 1, t)}, true);
    MorceauMaillage c = carre();
    for (Pos& p : c.sommets) p.x += 2;
    g.morceau(c, {matiere_texturee(m, 2, t)}, false);
    Flux out;
    g.ecris(out, {3, 1, 0}, {0, 0, 0}, {0, 0, 0},
            [&](PartieGlb p, const Glb::Recoit& r) { r(flux[p]->contenu()); });
    std::ofstream(d + "/t.glb", std::ios::binary) << out.contenu();
    const std::string j = out.contenu();
    EXPECT_NE(j.find("\"TEXCOORD_0\":2}"), std::string::npos);
    EXPECT_NE(j.find("\"baseColorFactor\":[1,0.5,0.25,1],\"baseColorTexture\":{\"index\":0}"),
              std::string::npos);
    // E: d : l'image seule.
    EXPECT_NE(j.find("\"baseColorFactor\":[1,1,1,1],\"baseColorTexture\":{\"index\":1}"),
              std::string::npos);
    EXPECT_NE(j.find("\"samplers\":[{\"magFilter\":9729,\"minFilter\":9987},{\"magFilter\":9728,"
                     "\"minFilter\":9728}]"),
              std::string::npos);
    EXPECT_NE(j.find("\"mimeType\":\"image/png\""), std::string::npos);
  }
  // Les coordonnées au tampon : (u, 1 - v), après les sommets et les normales.
  const std::string b = bin.contenu();
  float uv[8];
  std::memcpy(uv, b.data() + 96, sizeof uv);
  EXPECT_EQ(std::vector<float>(uv, uv + 8), (std::vector<float>{0, 1, 1, 1, 1, 0, 0, 0}));

  const std::filesystem::path essais =
      std::filesystem::read_symlink("/proc/self/exe").parent_path();
  const std::filesystem::path npm = essais.parent_path() / "npm" / "node_modules";
  const std::filesystem::path valide =
      std::filesystem::path(__FILE__).parent_path() / "gltf" / "valide.js";
  if (std::system("command -v node >/dev/null 2>&1") != 0 ||
      !std::filesystem::exists(npm / "gltf-validator"))
    GTEST_SKIP() << "node ou gltf-validator absent (make test l'installe)";
  std::string sortie;
  EXPECT_EQ(
      lance("NODE_PATH=" + npm.string() + " node " + valide.string() + " " + d + "/t.glb", sortie),
      0)
      << sortie;
}

// Le tracé demande la matière d'un indice texturée : au texte POV-Ray, la
// texture de chaque couple (indice, texture) déclarée une fois, à la
// première demande ; une texture ignorée, ou une image sans nom, laisse la
// matière de l'indice ; au glTF, rien n'est déclaré.
TEST_F(DossierTexture, LeTraceDemandeLaMatiereTexturee) {
  ecris("a.png", png_essai(2, 2));
  VueCpfg v;
  v.style = StyleLigne::cylindre;
  v.mode_rendu = 5;
  v.textures = {"F: a.png", "F: absent.png", "F: a.png E: d"};
  const TexturesCpfg t = charge_textures_cpfg(v, d, nullptr);
  std::array<Matiere, 256> matieres;
  matieres[5].couleur = Couleur{0, 1, 0};
  PreparationCpfg p = prepare_dessin_cpfg(v, matieres, 0);
  p.textures = &t;
  p.images_pov = chemins_images_pov(t, d, d + "/plante.inc", nullptr);
  EXPECT_EQ(p.images_pov, (std::vector<std::string>{"a.png", "", "a.png"}));
  Flux echo, out;
  Boite b{{0, 0, 0}, {0, 0, 0}};
  DessinCpfg<Boite> dessin{p, echo, out, b};
  EXPECT_EQ(dessin.texturee(5, 1).texture, "Cpfg_5_T1");
  EXPECT_EQ(dessin.texturee(5, 1).texture, "Cpfg_5_T1");
  EXPECT_EQ(dessin.texturee(5, 3).texture, "Cpfg_5_T3");
  EXPECT_EQ(dessin.texturee(5, 2), p.habillage.matiere[5]);  // ignorée
  EXPECT_EQ(dessin.texturee(5, 0), p.habillage.matiere[5]);
  const std::string sc = out.contenu();
  const std::size_t d1 = sc.find("#declare Cpfg_5_T1 = texture { pigment { uv_mapping image_map");
  EXPECT_NE(d1, std::string::npos) << sc;
  EXPECT_EQ(sc.find("#declare Cpfg_5_T1", d1 + 1), std::string::npos) << sc;
  // E: d : l'image seule, sans la couche de la couleur.
  const std::size_t d3 = sc.find("#declare Cpfg_5_T3");
  ASSERT_NE(d3, std::string::npos) << sc;
  EXPECT_EQ(sc.find("rgbf", d3), std::string::npos) << sc;
  EXPECT_NE(sc.find("rgbf <0.000000,1.000000,0.000000,1>"), std::string::npos) << sc;

  Flux bin, noeuds, primitives, accesseurs, vues, rien;
  Flux* const flux[PARTIES_GLB] = {&bin, &noeuds, &primitives, &accesseurs, &vues};
  Glb g(flux);
  DessinCpfg<Boite> en_glb{p, echo, rien, b, nullptr, &g};
  EXPECT_EQ(en_glb.texturee(5, 1).image, t[0]);
  EXPECT_EQ(rien.contenu(), "");
}
