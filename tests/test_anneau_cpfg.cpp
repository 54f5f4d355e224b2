// Les anneaux @bo @bc et les étiquettes @L de la tortue cpfg : ce qu'elle
// trace, au bit, et leur texte POV-Ray.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/flux.hpp"
#include "definition/modele_cpfg.hpp"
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
