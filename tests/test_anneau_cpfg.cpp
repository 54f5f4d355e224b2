// Les anneaux @bo @bc et les étiquettes @L de la tortue cpfg : ce qu'elle
// trace, au bit, le texte des étiquettes et leur texte POV-Ray.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/flux.hpp"
#include "definition/etiquettes_cpfg.hpp"
#include "definition/modele_cpfg.hpp"
#include "scene/etiquette_cpfg.hpp"
#include "scene/primitives_cpfg.hpp"
#include "tortue/tortue_cpfg.hpp"

namespace {

// "F(2)@bo(1)" : chaque caractère est un module, ses paramètres entre
// parenthèses juste après lui ; les tracés dans l'ordre.
std::vector<TraceCpfg> trace(const VueCpfg& vue, const std::string& chaine, double unite = 1) {
  const ReglagesCpfg r = prepare_reglages_cpfg(vue, unite);
  TortueCpfg t = tortue_cpfg(r);
  std::vector<TraceCpfg> traces;
  auto recueille = [&](const PasCpfg& pas) {
    EXPECT_EQ(pas.note, PasCpfg::aucune) << chaine;
    for (std::uint8_t i = 0; i < pas.n; ++i) traces.push_back(pas.traces[i]);
  };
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
    recueille(dessine_cpfg(r, t, s, p.data(), static_cast<std::uint8_t>(p.size())));
  }
  recueille(finit_cpfg(r, t));
  return traces;
}

template <class F>
std::string ecrit(F&& f) {
  Flux out;
  f(out);
  return std::string(out.contenu());
}

}  // namespace

// Un anneau : le cercle du disque (diamètre × échelle, sinon la largeur)
// tracé d'un trait de la largeur courante, centré sur lui ; le bord
// intérieur jamais négatif. @bo face au spectateur, @bc de normale U ; en
// style pixel, la largeur est convertie comme celle d'un segment.
TEST(AnneauCpfg, BordsEtNormales) {
  VueCpfg pixel;
  pixel.style = StyleLigne::pixel;
  VueCpfg tube;
  tube.style = StyleLigne::cylindre;
  struct Cas {
    const char* nom;
    const VueCpfg& vue;
    double unite;
    const char* chaine;
    double exterieur, interieur;
    Dir normale;
  } cas[] = {
      {"@bo de diametre 2", tube, 1, "#(0.5)@bo(2)", 1.25, 0.75, {0, 0, 1}},
      {"@bc, normale U", tube, 1, "#(0.5)@bc(2)", 1.25, 0.75, {0, 0, -1}},
      {"echelle", tube, 1, "#(0.5)@D(3)@bc(2)", 3.25, 2.75, {0, 0, -1}},
      {"sans parametre", tube, 1, "#(0.5)@bo", 0.5, 0, {0, 0, 1}},
      {"trait plus large que le cercle", tube, 1, "#(4)@bo(2)", 3, 0, {0, 0, 1}},
      {"apres un virage", tube, 1, "#(0.5)&(90)@bc(2)", 1.25, 0.75, {0, 1, 0}},
      {"pixels", pixel, 0.25, "#(2)@bo(4)", 2.25, 1.75, {0, 0, 1}},
  };
  for (const Cas& c : cas) {
    const std::vector<TraceCpfg> t = trace(c.vue, c.chaine, c.unite);
    ASSERT_EQ(t.size(), 1u) << c.nom;
    EXPECT_EQ(t[0].genre, TraceCpfg::anneau) << c.nom;
    EXPECT_EQ(t[0].rayon_debut, c.exterieur) << c.nom;
    EXPECT_EQ(t[0].rayon_trou, c.interieur) << c.nom;
    EXPECT_NEAR(t[0].normale.x, c.normale.x, 1e-15) << c.nom;
    EXPECT_NEAR(t[0].normale.y, c.normale.y, 1e-15) << c.nom;
    EXPECT_NEAR(t[0].normale.z, c.normale.z, 1e-15) << c.nom;
  }
}

// Au texte POV-Ray, un disque évidé ; sans trou, un disque plein ; rien de
// dégénéré.
TEST(AnneauCpfg, TextePov) {
  const std::string tex = " texture { Cpfg_1 }";
  EXPECT_EQ(ecrit([&](Flux& o) {
              trace_anneau_cpfg(o, {1, 2, 3}, {0, 0, 1}, 1.25, 0.75, tex);
            }),
            "\tdisc { <1.000000,2.000000,3.000000> , <0.000000,0.000000,1.000000> , 1.250000 , "
            "0.750000 texture { Cpfg_1 } }\n");
  EXPECT_EQ(ecrit([&](Flux& o) {
              trace_anneau_cpfg(o, {0, 0, 0}, {0, 1, 0}, 0.5, 0, "");
            }),
            "\tdisc { <0.000000,0.000000,0.000000> , <0.000000,1.000000,0.000000> , 0.500000 }\n");
  EXPECT_EQ(ecrit([&](Flux& o) { trace_anneau_cpfg(o, {0, 0, 0}, {0, 0, 0}, 1, 0.5, ""); }), "");
  EXPECT_EQ(ecrit([&](Flux& o) { trace_anneau_cpfg(o, {0, 0, 0}, {0, 0, 1}, 1e-7, 0, ""); }), "");
}

// Le texte d'une étiquette : le format qui prend autant de valeurs que le
// module en a (sinon le premier), les conversions de printf sur des
// nombres, une valeur qui manque à 0, une autre conversion recopiée.
TEST(EtiquetteCpfg, Texte) {
  const std::vector<std::string> formats{" %.f", "%g et %g", "%d%% %5.2f|%s|%x"};
  struct Cas {
    const char* nom;
    std::vector<std::string> formats;
    std::vector<float> p;
    std::string texte;
  } cas[] = {
      {"une valeur", formats, {0, 47.2737f}, " 47"},
      {"deux valeurs : le deuxieme format", formats, {0, 1.5f, -2}, "1.5 et -2"},
      {"%d tronque, %% et conversions inconnues",
       {"%d%% %5.2f|%s|%x"},
       {0, -3.9f, 2},
       "-3%  2.00|%s|%x"},
      {"valeur manquante", {"%g+%g"}, {0, 1}, "1+0"},
      {"sans valeur", {"fin%"}, {0}, "fin%"},
      {"aucun format", {}, {0, 1}, ""},
      {"aucun parametre", formats, {}, ""},
      {"%i immense", {"%i"}, {0, 1e30f}, "9223372036854775807"},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(texte_etiquette_cpfg(c.formats, c.p.data(), static_cast<std::uint8_t>(c.p.size())),
              c.texte)
        << c.nom;
}

// Les formats lus des modules écrits : la chaîne du premier paramètre de
// chaque @L, une fois chacune, dans l'ordre ; un @L sans chaîne n'en donne
// pas.
TEST(EtiquetteCpfg, FormatsDuLSysteme) {
  auto module = [](unsigned char s, std::vector<std::string> chaines) {
    ModuleEcritCpfg m{s, {}, {}};
    if (!chaines.empty() || s == 'L') {
      Programme p;
      p.chaines = std::move(chaines);
      m.parametres.push_back(std::move(p));
    }
    return m;
  };
  LSystemeCpfg l;
  l.axiome = {module('@', {}), module('L', {"a%g"}), module('L', {"pas un @L"})};
  ProductionCpfg p;
  p.successeur = {module('@', {}),    module('L', {}), module('@', {}),
                  module('L', {"b"}), module('@', {}), module('L', {"a%g"})};
  l.homomorphisme.productions.push_back(p);
  EXPECT_EQ(formats_etiquettes_cpfg(l), (std::vector<std::string>{"a%g", "b"}));
}

// La tortue : l'étiquette à sa position, de sa couleur, son texte gardé ;
// sans format, rien.
TEST(EtiquetteCpfg, Tortue) {
  VueCpfg vue;
  vue.formats_etiquettes = {"n=%g"};
  const std::vector<TraceCpfg> t = trace(vue, ";(3)f(2)@L(0,5)");
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].genre, TraceCpfg::etiquette);
  EXPECT_EQ(t[0].couleur, 3);
  EXPECT_EQ(t[0].debut.y, 2);
  EXPECT_TRUE(trace(VueCpfg{}, "@L(0,5)").empty());
}

// Au texte POV-Ray : la chaîne échappée (guillemet, barre, octets hors de
// l'ASCII imprimable en \u), le repère de la vue (droite, haut, visée,
// twist compris) et la hauteur.
TEST(EtiquetteCpfg, TextePov) {
  EXPECT_EQ(chaine_pov_cpfg("a\"b\\c\xE9\n~"), "\"a\\\"b\\\\c\\u00E9\\u000A~\"");
  // Plus de 255 caractères écrits : des morceaux mis bout à bout par concat,
  // dont aucun ne coupe un échappement.
  const std::string a(254, 'a');
  EXPECT_EQ(chaine_pov_cpfg(a + "a"), "\"" + a + "a\"");
  EXPECT_EQ(
      chaine_pov_cpfg(a + "\xE9" + a + "\\"),
      "concat(\"" + a + "\", \"\\u00E9" + a.substr(0, 249) + "\", \"" + a.substr(0, 5) + "\\\\\")");
  VueCpfg vue;
  vue.point_de_vue = {0, 0, 5};
  const RepereVueCpfg r = repere_vue_cpfg(vue);
  EXPECT_EQ(ecrit([&](Flux& o) {
              trace_etiquette_cpfg(o, r, {1, 2, 3}, 0.5, "x y", " T");
            }),
            "\ttext { ttf \"timrom.ttf\" \"x y\" 0.02, 0 scale 0.500000 matrix "
            "<1.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,-1.000000,"
            "1.000000,2.000000,3.000000> T }\n");
  EXPECT_EQ(ecrit([&](Flux& o) { trace_etiquette_cpfg(o, r, {0, 0, 0}, 0.5, "", ""); }), "");
  // De côté (depuis +x), twist de 90 degrés : la droite de l'image monte, le
  // haut va où était la gauche.
  vue.point_de_vue = {5, 0, 0};
  vue.torsion = 900;
  const RepereVueCpfg c = repere_vue_cpfg(vue);
  EXPECT_NEAR(c.visee.x, -1, 1e-15);
  EXPECT_NEAR(c.droite.y, 1, 1e-15);
  EXPECT_NEAR(c.haut.z, 1, 1e-15);
  EXPECT_EQ(hauteur_etiquette_cpfg({0, 0, 0}, {1, 3, 2}), 0.1);
  EXPECT_EQ(hauteur_etiquette_cpfg({0, 0, 0}, {0, 0, 0}), 1);
}
