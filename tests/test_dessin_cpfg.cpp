// Le dessin d'un modèle cpfg : des chaînes de modules jusqu'au texte
// POV-Ray (cônes, cylindres, disques, sphères, polygones, la texture de
// chaque indice déclarée une fois), au glTF, et une include lue par
// POV-Ray.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "course/dessin_cpfg.hpp"
#include "scene/pov.hpp"

namespace {

// La matière d'un indice : une couleur d'une carte, sans autre nom.
std::array<Matiere, 256> matieres() {
  std::array<Matiere, 256> m;
  for (std::size_t i = 0; i < 256; ++i)
    m[i].couleur = Couleur{1, 0.5f, static_cast<float>(i) / 256};
  m[7] = Matiere{};  // vide : la scène donne la sienne
  return m;
}

// Les modules d'une chaîne ("F(2)+(90)@O", paramètres entre parenthèses
// après leur caractère) passés au dessin, puis la fin.
template <class D>
void dessine(D& d, const std::string& chaine) {
  for (std::size_t i = 0; i < chaine.size();) {
    const auto s = static_cast<unsigned char>(chaine[i++]);
    std::vector<float> p;
    if (i < chaine.size() && chaine[i] == '(') {
      ++i;
      while (chaine[i - 1] != ')') {
        char* fin;
        p.push_back(std::strtof(chaine.c_str() + i, &fin));
        i = static_cast<std::size_t>(fin - chaine.c_str()) + 1;
      }
    }
    d.module(s, p.data(), static_cast<std::uint8_t>(p.size()));
  }
  d.finit();
}

struct Texte3 {
  std::string scene, avertissements;
  Boite boite;
};

// Une vue ombrée (des tubes, render mode shaded) : des textures éclairées.
VueCpfg ombree() {
  VueCpfg v;
  v.style = StyleLigne::cylindre;
  v.mode_rendu = 5;
  return v;
}

Texte3 scene(const std::string& chaine, std::uint32_t qualite = 0, VueCpfg vue = ombree()) {
  const PreparationCpfg p = prepare_dessin_cpfg(vue, matieres(), qualite);
  Flux echo, out, avert;
  Boite b{{0, 0, 0}, {0, 0, 0}};
  DessinCpfg<Boite> d{p, echo, out, b, nullptr, nullptr, &avert};
  dessine(d, chaine);
  return {out.contenu(), avert.contenu(), b};
}

const std::string O = "<0.000000,0.000000,0.000000>", Y1 = "<0.000000,1.000000,0.000000>",
                  Y2 = "<0.000000,2.000000,0.000000>";

std::string declare(int i, const char* bleu) {
  return "#declare Cpfg_" + std::to_string(i) + " = texture { pigment { rgb <1.000000,0.500000," +
         bleu + "> } finish { ambient rgb <0.000000,0.000000,0.000000> diffuse 0.75 } }\n";
}

}  // namespace

// Chaque primitive, et la texture de son indice déclarée juste avant son
// premier usage, une seule fois.
TEST(DessinCpfg, Primitives) {
  const std::string t128 = " texture { Cpfg_128 }", d128 = declare(128, "0.500000");
  struct Cas {
    const char* chaine;
    std::uint32_t qualite;
    std::string attendu;
  } cas[] = {
      {"F", 0, d128 + "\tcylinder { " + O + " , " + Y1 + " , 0.500000" + t128 + " }\n"},
      {"#(2)F#(1)FF", 0,
       d128 + "\tcone { " + O + " , 1.000000 , " + Y1 + " , 0.500000" + t128 + " }\n" +
           "\tcylinder { " + Y1 + " , " + Y2 + " , 0.500000" + t128 + " }\n" + "\tcylinder { " +
           Y2 + " , <0.000000,3.000000,0.000000> , 0.500000" + t128 + " }\n"},
      {"#(2)F#(1)", 3,
       d128 + "\tsphere { " + O + " , 1.000000" + t128 + " }\n" + "\tsphere { " + Y1 +
           " , 0.500000" + t128 + " }\n" + "\tcone { " + O + " , 1.000000 , " + Y1 + " , 0.500000" +
           t128 + " }\n"},
      {"F(0)#(2)F(0)#(1)", 0, d128},  // bouts confondus : ni cylindre ni cône
      {";(7)F", 0, "\tcylinder { " + O + " , " + Y1 + " , 0.500000 }\n"},  // sans matière
      {"F;F,F", 0,
       d128 + "\tcylinder { " + O + " , " + Y1 + " , 0.500000" + t128 + " }\n" +
           declare(129, "0.503906") + "\tcylinder { " + Y1 + " , " + Y2 +
           " , 0.500000 texture { Cpfg_129 } }\n" + "\tcylinder { " + Y2 +
           " , <0.000000,3.000000,0.000000> , 0.500000" + t128 + " }\n"},
      {"@O(1)@c(3)@o", 0,
       d128 + "\tsphere { " + O + " , 0.500000" + t128 + " }\n" + "\tdisc { " + O +
           " , <0.000000,0.000000,-1.000000> , 1.500000" + t128 + " }\n" + "\tdisc { " + O +
           " , <0.000000,0.000000,1.000000> , 0.500000" + t128 + " }\n"},
      {"{.f(2)-(90)f(2)}", 0,
       d128 + "\tpolygon { 4 , " + O + " , " + Y2 + " , <2.000000,2.000000,0.000000> , " + O +
           t128 + " }\n"},
  };
  for (const Cas& c : cas) EXPECT_EQ(scene(c.chaine, c.qualite).scene, c.attendu) << c.chaine;
}

// Des lignes en pixels, ou une vue sans ombrage : la couleur telle quelle,
// sans lumière, comme cpfg les dessine.
TEST(DessinCpfg, CouleursPlates) {
  const std::string plate =
      "#declare Cpfg_128 = texture { pigment { rgb <1.000000,0.500000,0.500000> } finish { "
      "ambient 0 emission 1 diffuse 0 } }\n";
  VueCpfg tubes_sans_ombre = ombree();
  tubes_sans_ombre.mode_rendu = 2;  // filled
  VueCpfg pixels_ombres = ombree();
  pixels_ombres.style = StyleLigne::pixel;
  for (const VueCpfg& v : {VueCpfg{}, tubes_sans_ombre, pixels_ombres})
    EXPECT_EQ(scene("F", 0, v).scene.substr(0, plate.size()), plate);
  EXPECT_EQ(scene("F").scene.substr(0, declare(128, "0.500000").size()), declare(128, "0.500000"));
}

// Déclarées toutes d'avance (une course qui ne sait pas lesquelles
// serviront) : chaque indice qui a une couleur, une fois, et plus rien dans
// l'union.
TEST(DessinCpfg, TexturesDeclareesDavance) {
  const VueCpfg vue = ombree();
  const PreparationCpfg p = prepare_dessin_cpfg(vue, matieres(), 0);
  Flux avant, echo, out;
  Boite b{{0, 0, 0}, {0, 0, 0}};
  DessinCpfg<Boite> d{p, echo, out, b};
  d.declarees = ecris_textures_cpfg(avant, p);
  const std::string t = avant.contenu();
  EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 255);  // l'indice 7 n'a pas de matière
  EXPECT_EQ(t.substr(0, declare(0, "0.000000").size()), declare(0, "0.000000"));
  dessine(d, "F;F");
  EXPECT_EQ(out.contenu().find("#declare"), std::string::npos);
}

// La boîte suit la tortue ; un module refusé arrête la course en le
// nommant ; un avertissement va à son flux, une fois par @x inconnu.
TEST(DessinCpfg, BoiteRefusEtAvertissements) {
  const Texte3 t = scene("F(2)[+(90)F]@q@q]");
  EXPECT_EQ(t.boite.coin_max.y, 2);
  EXPECT_EQ(t.boite.coin_min.x, -1);
  EXPECT_EQ(t.avertissements,
            "Trac\xE9 : module @q inconnu, saut\xE9\n"
            "Trac\xE9 : ] sans [ qui l'ouvre, ignor\xE9\n");
  for (const char* c : {"?Q(1,2,3,4)"}) {
    std::string message;
    try {
      scene(c);
    } catch (const Echec& e) {
      message = e.lignes;
    }
    const std::string nom = std::string(c).substr(0, std::string(c).find('('));
    EXPECT_EQ(message, "Trac\xE9 : le module " + nom.substr(nom[0] == 'F') +
                           " n'est pas encore pris en charge\n")
        << c;
  }
  std::string infini = "@D(3e38)";
  for (int i = 0; i < 8; ++i) infini += "@Di(3e38)";
  EXPECT_THROW(scene(infini + "F"), Echec);  // une échelle infinie : un bout infini
}

// En glTF, chaque indice est une matière, un disque un éventail de cotes
// triangles.
TEST(DessinCpfg, Gltf) {
  const VueCpfg vue;
  const PreparationCpfg p = prepare_dessin_cpfg(vue, matieres(), 0);
  Flux echo, out, bin, noeuds, primitives, accesseurs, vues;
  Flux* const flux[PARTIES_GLB] = {&bin, &noeuds, &primitives, &accesseurs, &vues};
  Glb g(flux);
  Boite b{{0, 0, 0}, {0, 0, 0}};
  DessinCpfg<Boite> d{p, echo, out, b, nullptr, &g, nullptr};
  dessine(d, "@!(5)@c(2);@O{.f+(90)f+(90)f}");
  EXPECT_EQ(out.contenu(), "");  // rien au texte POV-Ray
  EXPECT_EQ(d.traces, 3u);
  // Trois primitives : le disque (matière 0), la sphère (1, un objet posé),
  // le polygone (matière 1).
  EXPECT_NE(primitives.contenu().find("\"material\":0"), std::string::npos);
  // 6 sommets (le centre et 5 au bord) : 72 octets de positions.
  EXPECT_NE(vues.contenu().find("\"byteLength\":72"), std::string::npos);
  // 5 triangles : 60 octets d'indices.
  EXPECT_NE(vues.contenu().find("\"byteLength\":60"), std::string::npos);
}

// En mesh2, la texture d'un indice se déclare à sa première tige, avant le
// mesh2 qui la nommera dans sa texture_list ; les sphères restent des
// primitives.
TEST(DessinCpfg, Mesh2) {
  const VueCpfg vue;
  const PreparationCpfg p = prepare_dessin_cpfg(vue, matieres(), 0);
  Flux echo, out;
  Mesh2Pov pov(out);
  Maillage m(8, 0, pov);
  Boite b{{0, 0, 0}, {0, 0, 0}};
  DessinCpfg<Boite> d{p, echo, out, b, &m, nullptr, nullptr};
  dessine(d, "F[+;F]F@O");
  m.finit(false);
  const std::string t = out.contenu();
  const std::size_t d128 = t.find("#declare Cpfg_128"), d129 = t.find("#declare Cpfg_129");
  const std::size_t sphere = t.find("\tsphere {"), mesh2 = t.find("\tmesh2 {");
  ASSERT_NE(mesh2, std::string::npos) << t;
  EXPECT_LT(d128, sphere);
  EXPECT_LT(d129, mesh2);
  EXPECT_NE(t.find("texture_list { 2, texture { Cpfg_128 }, texture { Cpfg_129 } }"),
            std::string::npos)
      << t;
  EXPECT_EQ(t.find("#declare Cpfg_128", d128 + 1), std::string::npos);
}

// Une include de chaque primitive, lue et rendue par POV-Ray sans un mot
// (sauté sans povray).
TEST(DessinCpfg, PovRayLaLit) {
  if (std::system("command -v povray >/dev/null 2>&1") != 0) GTEST_SKIP() << "povray absent";
  char modele[] = "/tmp/dessin_cpfg_XXXXXX";
  ASSERT_NE(mkdtemp(modele), nullptr);
  const std::string dossier = modele;
  Flux f;
  header_pov(f);
  f.texte(
      scene("#(0.5)F#(0.2)[+(30)F;F(0)@O(0.3)]-(30)F;(9)@c(0.4)@o(0.2){.f+(90)f+(90)f}F", 3).scene);
  fin_pov(f);
  std::ofstream(dossier + "/arbre.inc") << f.contenu();
  std::ofstream(dossier + "/scene.pov")
      << "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\n#include \"arbre.inc\"\n"
         "camera { location <0,1,-4> look_at <0,1,0> }\n"
         "light_source { <2,4,-3> rgb 1 }\nobject { Arbre }\n";
  const std::string commande = "cd " + dossier +
                               " && povray +Iscene.pov +Oimage.png +FN +W16 +H12 -D"
                               " >journal 2>&1; echo $? >statut";
  ASSERT_EQ(std::system(commande.c_str()), 0);
  std::ifstream statut(dossier + "/statut"), journal(dossier + "/journal");
  const std::string j((std::istreambuf_iterator<char>(journal)), {});
  int s = -1;
  statut >> s;
  EXPECT_EQ(s, 0) << j;
  // Les lignes d'erreur ou d'avertissement, hors des réglages du journal.
  std::istringstream lignes(j);
  for (std::string l; std::getline(lignes, l);)
    for (const char* m : {"Error", "error", "Warning:", "Parse Warning", "Fatal"})
      if (l.find(m) != std::string::npos && l.find("Stream to console") == std::string::npos)
        ADD_FAILURE() << l;
  std::system(("rm -rf " + dossier).c_str());
}
