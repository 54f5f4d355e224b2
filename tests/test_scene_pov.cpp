// La scène prête à rendre d'un modèle cpfg : le texte entier pour la vue
// par défaut, puis ce que chaque commande de la vue y change (perspective,
// twist, box:, lumières), et aucun nombre impossible pour une boîte vide ou
// une visée verticale. Le rendu lui-même : tests/scene_pov/rendu.sh.
#include <gtest/gtest.h>

#include <string>

#include "base/flux.hpp"
#include "definition/vue_cpfg.hpp"
#include "scene/scene_pov.hpp"

namespace {

std::string scene(const std::string& vue, Pos bas, Pos haut) {
  VueCpfg v;
  lis_vue_cpfg(vue, "essai.v", v, nullptr);
  Flux f;
  ecris_scene_pov(f, v, "arbre.inc", bas, haut, {0.25f, 0.5f, 1});
  return f.contenu();
}

// La ligne de s qui commence par debut (sans les tabulations de tête).
std::string ligne(const std::string& s, const std::string& debut) {
  for (std::size_t k = 0; k < s.size();) {
    std::size_t fin = s.find('\n', k);
    if (fin == std::string::npos) fin = s.size();
    std::string l = s.substr(k, fin - k);
    l.erase(0, l.find_first_not_of('\t'));
    if (l.starts_with(debut)) return l;
    k = fin + 1;
  }
  return "(absente : " + debut + ")";
}

}  // namespace

TEST(ScenePov, VueParDefaut) {
  EXPECT_EQ(scene("", {-1, 0, -0.5}, {0, 2, 0.5}),
            "// Scene POV-Ray ecrite par Brolix : le modele cadre comme cpfg le montre.\n"
            "#version 3.7;\n"
            "global_settings { assumed_gamma 1.0 }\n\n"
            "#include \"arbre.inc\"\n\n"
            "background { color rgb <0.25, 0.5, 1> }\n\n"
            "#declare Vue_rapport = image_width / image_height;\n"
            "#declare Vue_hauteur = max(2, 1 / Vue_rapport);\n\n"
            "camera {\n"
            "\torthographic\n"
            "\tlocation <-0.5, 1, 2>\n"
            "\tdirection <0, 0, -1>\n"
            "\tright <1, 0, 0> * Vue_hauteur * Vue_rapport\n"
            "\tup <0, 1, 0> * Vue_hauteur\n"
            "}\n\n"
            "light_source { <-0.5, 1, 5.898979486> color rgb <1, 1, 1> parallel shadowless "
            "point_at <-0.5, 1, 0> }\n\n"
            "object { Arbre }\n");
}

TEST(ScenePov, PerspectiveEtZoom) {
  // L'angle vertical de 40 degrés : direction de longueur 0.5 / tan 20° ; la
  // caméra recule de la moitié de la hauteur / tan 20°, plus la demi-
  // profondeur ; scale factor 2 divise la hauteur à couvrir.
  const std::string s = scene("projection: perspective\nviewing angle: 40\nscale factor: 2\n",
                              {-1, 0, -0.5}, {0, 2, 0.5});
  EXPECT_EQ(ligne(s, "#declare Vue_hauteur"), "#declare Vue_hauteur = max(1, 0.5 / Vue_rapport);");
  EXPECT_EQ(ligne(s, "perspective"), "perspective");
  EXPECT_EQ(ligne(s, "location"),
            "location <-0.5, 1, 0> - <0, 0, -1> * (Vue_hauteur / 0.7279404685 + 0.5)");
  EXPECT_EQ(ligne(s, "direction"), "direction <0, 0, -1.37373871>");
  EXPECT_EQ(ligne(s, "right"), "right <1, 0, 0> * Vue_rapport");
  EXPECT_EQ(ligne(s, "up"), "up <0, 1, 0>");
}

TEST(ScenePov, TorsionEtVisee) {
  // twist 90 degrés : la caméra tourne dans le sens direct vu de qui
  // regarde : le haut de l'image part vers la gauche du modèle (-x), la
  // droite vers son haut ; la largeur et la hauteur à couvrir s'échangent.
  std::string s = scene("twist: 900\n", {0, 0, 0}, {1, 2, 0});
  EXPECT_EQ(ligne(s, "right"), "right <0, 1, 0> * Vue_hauteur * Vue_rapport");
  EXPECT_EQ(ligne(s, "up"), "up <-1, 0, 0> * Vue_hauteur");
  EXPECT_EQ(ligne(s, "#declare Vue_hauteur"), "#declare Vue_hauteur = max(1, 2 / Vue_rapport);");
  // Vu de derrière, la gauche de la tortue (-x) passe à droite de l'image.
  s = scene("viewpoint: 0,0,-3\n", {0, 0, 0}, {1, 2, 0});
  EXPECT_EQ(ligne(s, "right"), "right <-1, 0, 0> * Vue_hauteur * Vue_rapport");
  EXPECT_EQ(ligne(s, "location"), "location <0.5, 1, -1>");
  // Vu d'en haut (la visée le long de y), le haut de l'image est -z ; une
  // boîte vide (rien de tracé) cadre l'origine, sans nombre impossible.
  s = scene("viewpoint: 0,10,0\n", {1, 1, 1}, {-1, -1, -1});
  EXPECT_EQ(ligne(s, "up"), "up <0, 0, -1> * Vue_hauteur");
  EXPECT_EQ(ligne(s, "right"), "right <1, 0, 0> * Vue_hauteur * Vue_rapport");
  EXPECT_EQ(ligne(s, "location"), "location <0, 1, 0>");
  EXPECT_EQ(ligne(s, "#declare Vue_hauteur"), "#declare Vue_hauteur = max(1, 1 / Vue_rapport);");
  EXPECT_EQ(s.find("nan"), std::string::npos);
  EXPECT_EQ(s.find("inf"), std::string::npos);
}

TEST(ScenePov, BoiteDeLaVue) {
  // box: remplace la boîte du modèle, dans n'importe quel sens de ses coins.
  const std::string s = scene("box: x: 1,-5 y: -1,5 z: -1,1\n", {0, 0, 0}, {1, 1, 1});
  EXPECT_EQ(ligne(s, "#declare Vue_hauteur"), "#declare Vue_hauteur = max(6, 6 / Vue_rapport);");
  EXPECT_EQ(ligne(s, "location"), "location <-2, 2, 3>");
}

TEST(ScenePov, Lumieres) {
  const std::string s = scene(
      "light: V: 0 2 0 D: 0.5 0.5 0.5\nlight: O: 1 2 3 P: 0 0 -1 2 30\nlight: O: 0 0 9 P: 0 0 -1 "
      "0 180\n",
      {0, 0, 0}, {1, 1, 1});
  const std::size_t debut = s.find("light_source"), fin = s.find("\nobject");
  ASSERT_NE(debut, std::string::npos);
  EXPECT_EQ(s.substr(debut, fin - debut),
            "light_source { <0.5, 4.964101615, 0.5> color rgb <0.5, 0.5, 0.5> parallel shadowless "
            "point_at <0.5, 0.5, 0.5> }\n"
            "light_source { <1, 2, 3> color rgb <1, 1, 1> shadowless spotlight point_at <1, 2, 2> "
            "radius 30 falloff 30 tightness 2 }\n"
            "light_source { <0, 0, 9> color rgb <1, 1, 1> shadowless }\n");
}

TEST(ScenePov, OmbresSelonLeStyleDesLignes) {
  // Les lignes en pixels (le style par défaut) ne portent pas d'ombre ; les
  // tubes et les bandes du monde en portent, sous la lumière de la vue ou
  // sous celle qui vient de l'œil.
  const struct {
    const char* vue;
    bool ombres;
  } cas[] = {
      {"", false},
      {"initial line width: 2 pixels\nlight: V: 0 0 1\n", false},
      {"line style: cylinder\n", true},
      {"line style: cylinder\nlight: O: 0 0 9\n", true},
      {"initial line width: 0.1\nlight: V: 0 0 1\n", true},
  };
  for (const auto& c : cas) {
    const std::string s = scene(c.vue, {0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(s.find("shadowless") == std::string::npos, c.ombres) << c.vue;
    EXPECT_NE(s.find("light_source"), std::string::npos) << c.vue;
  }
}
