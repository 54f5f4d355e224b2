// Les contours .con des cylindres généralisés : lecture, fautes, points
// espacés le long de la courbe.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/erreur.hpp"
#include "definition/contour_cpfg.hpp"

namespace {

using Points = std::vector<std::array<double, 2>>;

double distance(const std::array<double, 2>& a, const std::array<double, 2>& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1]);
}

// Les cordes successives, à 2 % près (des arcs égaux ont des cordes un peu
// différentes où la courbure change ; un pas égal du paramètre de la spline
// s'en écarte bien plus) ; ferme : le dernier revient au premier.
void egalement_espaces(const Points& p, bool ferme) {
  const double d = distance(p[0], p[1]);
  const std::size_t n = ferme ? p.size() : p.size() - 1;
  for (std::size_t k = 0; k < n; ++k)
    EXPECT_NEAR(distance(p[k], p[(k + 1) % p.size()]), d, d * 2e-2) << k;
}

std::string faute(const std::string& texte) {
  try {
    lis_contour_cpfg(texte, "f.con");
  } catch (const Echec& e) {
    return e.lignes;
  }
  return "(lu)";
}

const char* CARRE =
    "cver 1 3\nname: carre.con\npoints: 4 4\ntype: cr\nsamples: 8\n"
    "0 1 0 1\n-1 0 0 1\n0 -1 0 1\n1 0 0 1\n";

}  // namespace

TEST(ContourCpfg, LeCercleParDefaut) {
  const Points p = echantillonne_contour(nullptr, 8);
  ASSERT_EQ(p.size(), 8u);
  EXPECT_EQ(p[0][0], 1);
  EXPECT_EQ(p[0][1], 0);
  EXPECT_NEAR(p[2][0], 0, 1e-15);
  EXPECT_NEAR(p[2][1], 1, 1e-15);
  EXPECT_EQ(echantillonne_contour(nullptr, 1).size(), 3u);
}

TEST(ContourCpfg, FermeTourneVersPlusXEtEspaceLeLongDeLaCourbe) {
  const ContourCpfg c = lis_contour_cpfg(CARRE, "carre.con");
  EXPECT_TRUE(c.ferme);
  ASSERT_EQ(c.points.size(), 4u);
  const Points p = echantillonne_contour(&c, 12);
  ASSERT_EQ(p.size(), 12u);
  EXPECT_GT(p[0][0], 0);
  EXPECT_NEAR(p[0][1], 0, 1e-12);
  egalement_espaces(p, true);
  // La B-spline des quatre sommets reste dans le losange, son centre à l'origine.
  double cx = 0, cy = 0;
  for (const auto& q : p) {
    EXPECT_LE(std::abs(q[0]) + std::abs(q[1]), 1 + 1e-12);
    cx += q[0] / 12;
    cy += q[1] / 12;
  }
  EXPECT_NEAR(cx, 0, 1e-3);
  EXPECT_NEAR(cy, 0, 1e-3);
}

TEST(ContourCpfg, OuvertDeBoutEnBoutParSesMultiplicites) {
  // Multiplicité 3 aux bouts : la courbe passe par eux ; pas de rotation.
  const ContourCpfg c = lis_contour_cpfg(
      "cver 1 3\npoints: 3 7\ntype: or\n-2 1 0 3\n0 3 0 1\n2 1 0 3\n", "feuille.con");
  EXPECT_FALSE(c.ferme);
  ASSERT_EQ(c.points.size(), 7u);
  const Points p = echantillonne_contour(&c, 9);
  EXPECT_NEAR(p[0][0], -2, 1e-12);
  EXPECT_NEAR(p[0][1], 1, 1e-12);
  EXPECT_NEAR(p[8][0], 2, 1e-12);
  EXPECT_NEAR(p[8][1], 1, 1e-12);
  EXPECT_NEAR(p[4][0], 0, 1e-9);  // symétrique : le milieu sur l'axe
  egalement_espaces(p, false);
}

TEST(ContourCpfg, LesAutresFormes) {
  // cver 1 1 : type: closed ; la plus ancienne : « n dim closed|open ».
  const ContourCpfg a = lis_contour_cpfg(
      "cver 1 1\nname: a\npoints: 4 4\ntype: closed\n1 0 0 1\n0 1 0 1\n-1 0 0 1\n0 -1 0 1\n", "a");
  EXPECT_TRUE(a.ferme);
  EXPECT_EQ(a.points.size(), 4u);
  const ContourCpfg b = lis_contour_cpfg("4 2 open\n0 0\n1 1\n2 0\n3 1\n", "b");
  EXPECT_FALSE(b.ferme);
  ASSERT_EQ(b.points.size(), 4u);
  EXPECT_EQ(b.points[3][0], 3);
}

TEST(ContourCpfg, Fautes) {
  const struct {
    const char* texte;
    const char* debut;  // le début attendu du message
  } cas[] = {
      {"cver 1 3\npoints: 5 5\ntype: cr\n1 0 0 1\n0 1 0 1\n-1 0 0 1\n",
       "f.con, ligne 2, colonne 9 : le contour annonce 5 points, le fichier n'en donne que 3"},
      {"cver 1 3\npoints: 4 4\ntype: cr\n1 0 0 1\n0 x 0 1\n",
       "f.con, ligne 5, colonne 3 : nombre attendu, lu \xAB x \xBB"},
      {"cver 1 3\npoints: 4 4\ntype: cr\n1 0 0 1\n0 1 0 0\n",
       "f.con, ligne 5, colonne 7 : entier de 1 \xE0 1000 attendu"},
      {"cver 1 3\npoints: 2 2\ntype: or\n1 0 0 1\n0 1 0 1\n",
       "f.con, ligne 5, colonne 1 : trop peu de points pour un contour ouvert : 2"},
      {"cver 1 3\nname: x\n", "f.con, ligne 3, colonne 1 : fin du fichier"},
      {"3 4 closed\n", "f.con, ligne 1, colonne 3 : entier de 2 \xE0 3 attendu"},
  };
  for (const auto& c : cas) EXPECT_EQ(faute(c.texte).rfind(c.debut, 0), 0u) << faute(c.texte);
}
