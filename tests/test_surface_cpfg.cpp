// Les surfaces des modèles cpfg : la lecture des fichiers .s, la découpe
// des carreaux (normales, lissage entre voisins) et la pose par ~c.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/erreur.hpp"
#include "definition/modele_cpfg.hpp"
#include "definition/surface_cpfg.hpp"
#include "scene/surface_cpfg.hpp"
#include "tortue/surface_tortue_cpfg.hpp"
#include "tortue/tortue_cpfg.hpp"

namespace {

const std::string ENTETE =
    "-1 1 -1 1 0 0\n"
    "CONTACT POINT X: 1 Y: 2 Z: 0\n"
    "END POINT X: 1 Y: 5 Z: 0\n"
    "HEADING X: 0 Y: 1 Z: 0\n"
    "UP X: 0 Y: 0 Z: -1\n"
    "SIZE: 2\n";

// Un carreau nommé, ses voisins A et B, ses points z = f(colonne, ligne).
std::string carreau(const std::string& nom, const std::string& a, const std::string& b, double y0,
                    double (*z)(int, int)) {
  std::string t = nom + "\nTOP COLOR: 0 DIFFUSE: 0 BOTTOM COLOR: 0 DIFFUSE: 0\n";
  t += "AL: ~ A: " + a + " AR: ~\nL: ~ R: ~\nBL: ~ B: " + b + " BR: ~\n";
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c)
      t += std::to_string(c) + " " + std::to_string(y0 - r) + " " + std::to_string(z(c, r)) + " ";
    t += "\n";
  }
  return t;
}

double plat(int, int) { return 0; }

// Un carreau sans ses lignes de points.
std::string sans_points(const std::string& nom) {
  const std::string t = carreau(nom, "~", "~", 0, plat);
  std::size_t k = 0;
  for (int i = 0; i < 5; ++i) k = t.find('\n', k) + 1;
  return t.substr(0, k);
}

SurfaceCpfg lue(const std::string& texte) {
  SurfaceCpfg s;
  lis_surface_cpfg(texte, "f.s", s);
  return s;
}

std::string faute(const std::string& texte) {
  try {
    lue(texte);
  } catch (const Echec& e) {
    return e.lignes;
  }
  return "";
}

}  // namespace

TEST(SurfaceCpfg, LitEnTeteEtCarreaux) {
  const SurfaceCpfg s = lue("0 1 0 1 0 1\nPRECISION S: 3 T: 4\n" +
                            ENTETE.substr(ENTETE.find('\n') + 1) + carreau("p", "~", "q", 3, plat));
  EXPECT_EQ(s.precision_s, 3u);
  EXPECT_EQ(s.precision_t, 4u);
  EXPECT_EQ(s.contact.y, 2);
  EXPECT_EQ(s.bout.y, 5);
  EXPECT_EQ(s.haut.z, -1);
  EXPECT_EQ(s.etendue, 2);
  ASSERT_EQ(s.carreaux.size(), 1u);
  EXPECT_EQ(s.carreaux[0].voisins[6], "q");
  EXPECT_EQ(s.carreaux[0].points[15].x, 3);
  EXPECT_EQ(s.carreaux[0].points[15].y, 0);
}

// Chaque faute nomme le fichier, la ligne et la colonne.
TEST(SurfaceCpfg, Fautes) {
  const std::string sans_end =
      ENTETE.substr(0, ENTETE.find("END")) + ENTETE.substr(ENTETE.find("HEADING"));
  std::string court = ENTETE + carreau("p", "~", "~", 3, plat);
  court.erase(court.rfind(' ', court.size() - 3) - 6);  // le dernier point ôté
  struct Cas {
    std::string texte, debut;
  } cas[] = {
      {sans_end, "f.s, ligne 3, colonne 1 : END POINT est attendu\n"},
      {ENTETE.substr(0, ENTETE.find("HEADING")),
       "f.s, ligne 4, colonne 1 : la ligne HEADING manque"},
      {court, "f.s, ligne 7, colonne 1 : le carreau p n'a que 15 points de contr\xF4le sur 16\n"},
      {ENTETE + carreau("p", "~", "~", 3, plat) + sans_points("q"),
       "f.s, ligne 16, colonne 1 : le carreau q n'a que 0 points de contr\xF4le sur 16\n"},
      {"-1 1 -1 1 0 0\nCONTACT POINT X: 1 Y: 2x Z: 0\n",
       "f.s, ligne 2, colonne 23 : un nombre est attendu\n"},
  };
  for (const Cas& c : cas) EXPECT_EQ(faute(c.texte).substr(0, c.debut.size()), c.debut) << c.texte;
}

// Un carreau plat : toutes ses normales sont celles du plan, et le côté
// dessus est UP.
TEST(SurfaceCpfg, CarreauPlat) {
  SurfaceCpfg s = lue(ENTETE + carreau("p", "~", "~", 3, plat));
  s.s = 4;
  s.t = 3;
  const MailleSurfaceCpfg m = maille_surface_cpfg(s);
  ASSERT_EQ(m.groupes.size(), 1u);
  const Forme& f = m.groupes[0].forme;
  EXPECT_EQ(f.s.size(), 5u * 4u);
  EXPECT_EQ(f.i.size(), 6u * 4u * 3u);
  EXPECT_EQ(f.uv.size(), f.s.size());
  for (const Dir& n : f.n) {
    EXPECT_EQ(n.x, 0);
    EXPECT_EQ(n.y, 0);
    EXPECT_EQ(n.z, -1);
  }
}

// Deux carreaux pliés le long de leur bord commun : voisins nommés, leurs
// normales s'y moyennent (la même des deux côtés) ; sans les noms, chacun
// garde la sienne.
TEST(SurfaceCpfg, VoisinsLisses) {
  auto haut = [](int, int r) { return r * 1.0; };       // monte vers le bord commun
  auto bas = [](int, int r) { return 3.0 - r * 1.0; };  // redescend
  for (bool nommes : {true, false}) {
    SurfaceCpfg s = lue(ENTETE + carreau("p", "~", nommes ? "q" : "~", 6, haut) +
                        carreau("q", nommes ? "p" : "~", "~", 3, bas));
    s.s = s.t = 2;
    const MailleSurfaceCpfg m = maille_surface_cpfg(s);
    const Forme& f = m.groupes[0].forme;
    // Le bord commun : la dernière ligne de p (sommets 6 à 8), la première de q (9 à 11).
    for (std::size_t k = 6; k < 9; ++k) {
      ASSERT_EQ(f.s[k].y, f.s[k + 3].y);
      if (nommes) {
        EXPECT_NEAR(f.n[k].x, f.n[k + 3].x, 1e-12);
        EXPECT_NEAR(f.n[k].y, f.n[k + 3].y, 1e-12);
        EXPECT_NEAR(f.n[k].z, f.n[k + 3].z, 1e-12);
        EXPECT_NEAR(f.n[k].y, 0, 1e-12);  // le pli est symétrique
      } else {
        EXPECT_GT(std::fabs(f.n[k].y - f.n[k + 3].y), 0.5);
      }
    }
  }
}

// La pose : le contact à la position de la tortue, le bout où elle va,
// taille / SIZE puis les paramètres de ~ ; au bit près pour des valeurs
// exactes.
TEST(SurfaceCpfg, PoseEtBout) {
  std::vector<SurfaceCpfg> surfaces{lue(ENTETE + carreau("p", "~", "~", 3, plat))};
  surfaces[0].id = 's';
  surfaces[0].taille = 4;  // deux fois SIZE
  VueCpfg vue;
  ReglagesCpfg r = prepare_reglages_cpfg(vue);
  r.surfaces = &surfaces;
  struct Cas {
    std::vector<float> p;
    Pos bout;
    Dir axe_y;
  } cas[] = {
      {{}, {0, 6, 0}, {0, 2, 0}},
      {{0.5f, 7}, {0, 3, 0}, {0, 1, 0}},
      {{1, 0.25f, 3}, {0, 1.5, 0}, {0, 0.5, 0}},
  };
  for (const Cas& c : cas) {
    TortueCpfg t = tortue_cpfg(r);
    dessine_cpfg(r, t, '~', nullptr, 0);
    const PasCpfg pas = dessine_cpfg(r, t, 's', c.p.data(), static_cast<std::uint8_t>(c.p.size()));
    ASSERT_EQ(pas.n, 1u);
    const TraceCpfg& x = pas.traces[0];
    EXPECT_EQ(x.genre, TraceCpfg::surface);
    EXPECT_TRUE(memes_bits(t.etat.position, c.bout)) << c.p.size();
    EXPECT_TRUE(memes_bits(x.fin, c.bout));
    ASSERT_NE(x.posee, nullptr);
    const Dir* axes = x.posee->axes;
    EXPECT_TRUE(
        memes_bits(Pos{axes[1].x, axes[1].y, axes[1].z}, Pos{c.axe_y.x, c.axe_y.y, c.axe_y.z}));
    // Le contact (1, 2, 0) du fichier tombe à l'origine de la tortue.
    const PoseSurfaceCpfg pose{x.debut, {axes[0], axes[1], axes[2]}};
    EXPECT_TRUE(memes_bits(place_cpfg(pose, surfaces[0].contact), Pos{0, 0, 0}));
  }
  // Un id sans surface ne trace rien et laisse la tortue où elle est ; une
  // échelle nulle ne trace rien mais porte la tortue.
  TortueCpfg t = tortue_cpfg(r);
  dessine_cpfg(r, t, '~', nullptr, 0);
  EXPECT_EQ(dessine_cpfg(r, t, 'b', nullptr, 0).n, 0u);
  EXPECT_TRUE(memes_bits(t.etat.position, Pos{0, 0, 0}));
  const float zero = 0;
  dessine_cpfg(r, t, '~', nullptr, 0);
  EXPECT_EQ(dessine_cpfg(r, t, 's', &zero, 1).n, 0u);
  EXPECT_TRUE(memes_bits(t.etat.position, Pos{0, 0, 0}));
}

// Un carreau du L-système sur une grille régulière : Bézier va d'un coin à
// l'autre des points ; B-spline et Cardinal ne couvrent que la maille du
// milieu.
TEST(SurfaceCpfg, CarreauDuLSysteme) {
  struct Cas {
    std::uint8_t sorte;
    double debut, fin;
  } cas[] = {{1, 0, 3}, {2, 1, 2}, {3, 1, 2}};
  for (const Cas& c : cas) {
    CarreauLSystemeCpfg k;
    k.sorte = c.sorte;
    for (std::size_t i = 0; i < 16; ++i)
      k.points[i] = {static_cast<double>(i % 4), static_cast<double>(i / 4), 0};
    const Forme f = maille_carreau_cpfg(k, 2, 2);
    ASSERT_EQ(f.s.size(), 9u);
    EXPECT_NEAR(f.s.front().x, c.debut, 1e-12) << int(c.sorte);
    EXPECT_NEAR(f.s.front().y, c.debut, 1e-12);
    EXPECT_NEAR(f.s.back().x, c.fin, 1e-12);
    EXPECT_NEAR(f.s.back().y, c.fin, 1e-12);
    EXPECT_NEAR(f.s[4].x, (c.debut + c.fin) / 2, 1e-12);
  }
  EXPECT_TRUE(maille_carreau_cpfg(CarreauLSystemeCpfg{}, 2, 2).i.empty());  // tout en un point
}
