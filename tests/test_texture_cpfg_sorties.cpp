// Les textures des modèles cpfg dans les deux sorties : le nom de l'image
// depuis l'include, un mesh2 texturé que POV-Ray lit, un glTF que le
// validateur de Khronos accepte, la matière texturée que le tracé demande.
#include <gtest/gtest.h>

#include <array>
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
#include "texture_cpfg_essai.hpp"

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
  // Sans uv, ou sans image (un cylindre généralisé sans texture a ses uv) :
  // pas d'uv_vectors, le mesh2 d'avant.
  Flux sans, sans_image;
  Mesh2Pov nu(sans), ecrivain(sans_image);
  MorceauMaillage c = carre();
  ecrivain.morceau(c, {m}, false);
  c.uv.clear();
  nu.morceau(c, {m}, false);
  EXPECT_EQ(sans.contenu().find("uv_vectors"), std::string::npos);
  EXPECT_EQ(sans_image.contenu(), sans.contenu());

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
    g.morceau(carre(), {m}, false);  // des uv, pas d'image : pas de TEXCOORD_0
    Flux out;
    g.ecris(out, {3, 1, 0}, {0, 0, 0}, {0, 0, 0},
            [&](PartieGlb p, const Glb::Recoit& r) { r(flux[p]->contenu()); });
    std::ofstream(d + "/t.glb", std::ios::binary) << out.contenu();
    const std::string j = out.contenu();
    EXPECT_NE(j.find("\"TEXCOORD_0\":2}"), std::string::npos);
    EXPECT_NE(j.find("{\"attributes\":{\"POSITION\":8,\"NORMAL\":9},\"indices\":10,"),
              std::string::npos)
        << j;
    EXPECT_EQ(j.find("\"TEXCOORD_0\":10"), std::string::npos);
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

  // Une image que la scène POV-Ray ne peut pas nommer (un fichier à sa
  // place qui n'est pas de Brolix) : sans texture au texte POV-Ray, avec
  // au glTF, qui l'embarque.
  p.images_pov[2].clear();
  Flux autre;
  DessinCpfg<Boite> sans_nom{p, echo, autre, b};
  EXPECT_EQ(sans_nom.texturee(5, 3), p.habillage.matiere[5]);
  EXPECT_EQ(autre.contenu(), "");
  EXPECT_EQ(en_glb.texturee(5, 3).texture, "Cpfg_5_T3");
}
