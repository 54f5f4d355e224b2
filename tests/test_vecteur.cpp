// Géométrie : valeurs exactes au bit près (la simple précision de scale
// se voit dans les fichiers produits).
#include <gtest/gtest.h>

#include <cmath>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "base/vecteur.hpp"

namespace {

// Each component is compared with ==, with no tolerance, so a result computed in double where
// single precision is expected fails. The sign of a zero goes unseen here, since -0.0 == 0.0.
void egal(Dir a, Dir b) {
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.z, b.z);
}

std::string texte(Pos p) {
  Flux f;
  affiche_Pos(f, p);
  return f.contenu();
}

}  // namespace

TEST(Vecteur, Operations) {
  egal(prodVect({1, 0, 0}, {0, 1, 0}), {0, 0, 1});
  egal(prodVect({0, 1, 0}, {1, 0, 0}), {0, 0, -1});
  // The factor is a float: 0.1f widened to double is 0.10000000149011612, not 0.1.
  egal(scale({1, 0, 0}, 0.1f), {0.10000000149011612, 0, 0});
  Pos p = addPosDir({1, 2, 3}, {0, 1, 0});
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.y, 3);
  EXPECT_EQ(p.z, 3);
  // Ordre de la somme : (x + y) + z.
  EXPECT_EQ(prodScal({1e16, 1, 1}, {1, 1, 1}), (1e16 + 1) + 1);
}

TEST(Vecteur, ComparaisonStricte) {
  // compVect answers 1 only when the gaps stay strictly under 1e-10: 5e-11 passes, 1e-10 itself
  // does not. A NaN makes the comparison false, hence 0.
  EXPECT_EQ(compVect({0, 0, 0}, {5e-11, 0, 0}), 1);
  EXPECT_EQ(compVect({0, 0, 0}, {1e-10, 0, 0}), 0);
  EXPECT_EQ(compVect({0, 0, 0}, {0, 0, 1e-10}), 0);
  EXPECT_EQ(compVect({0, 0, 0}, {0, std::nan(""), 0}), 0);
}

TEST(Vecteur, Extremes) {
  Pos a{1, 5, -2}, b{3, 5, -4};
  Pos m = vectMax(a, b), n = vectMin(a, b);
  EXPECT_EQ(m.x, 3);
  EXPECT_EQ(m.y, 5);
  EXPECT_EQ(m.z, -2);
  EXPECT_EQ(n.x, 1);
  EXPECT_EQ(n.y, 5);
  EXPECT_EQ(n.z, -4);
  // À égalité : le second pour vectMax, le premier pour vectMin.
  EXPECT_TRUE(std::signbit(vectMax({-0.0, 0, 0}, {0.0, 0, 0}).x) == false);
  // signbit is needed because == cannot tell -0.0 from 0.0.
  EXPECT_TRUE(std::signbit(vectMin({-0.0, 0, 0}, {0.0, 0, 0}).x));
}

TEST(Vecteur, Affichage) {
  // Six decimals round -1e-9 to zero, but the minus sign stays.
  EXPECT_EQ(texte({-1e-9, 0.5, 2}), "<-0.000000,0.500000,2.000000>");
  EXPECT_EQ(texte({-0.0, 1e6, -1.5}), "<-0.000000,1000000.000000,-1.500000>");
}

TEST(Vecteur, Normalisation) {
  egal(normalize({0, 0, 4}), {0, 0, 1});
  // The inverse of the length is rounded to float before multiplying: 1/3 becomes
  // 0.3333333432674408, and three times that is 1.0000000298023224. With length 4 the inverse 0.25
  // is exact.
  egal(normalize({0, 0, 3}), {0, 0, 1.0000000298023224});
  egal(normalize({0, 0, 5}), {0, 0, 1.0000000149011612});
}

TEST(Vecteur, VecteurNulArrete) {
  // A length of 1e-11 already counts as null.
  for (Dir v : {Dir{0, 0, 0}, Dir{1e-11, 0, 0}}) {
    try {
      normalize(v);
      ADD_FAILURE() << "pas d'arrêt";
    } catch (const Echec& e) {
      EXPECT_EQ(e.lignes, "Impossible de normaliser le vecteur nul!\n");
    }
  }
  EXPECT_THROW(rotate({1, 0, 0}, {0, 0, 0}, 30), Echec);
}

TEST(Vecteur, Rotation) {
  egal(rotate({0, 1, 0}, {0, 0, 1}, 60), {-0.8660253882408142, 0.5, 0});
  egal(rotate({0, 1, 0}, {0, 0, -1}, 60), {0.8660253882408142, 0.5, 0});
  egal(rotate({0, 1, 0}, {0, 0, 1}, -60), {0.8660253882408142, 0.5, 0});
  // Even an angle of 0 passes through single precision, so 0.1 comes back as the float 0.1.
  egal(rotate({0.1, 0, 0}, {0, 0, 1}, 0), {0.10000000149011612, 0, 0});
  Dir q = rotate({1, 0, 0}, {0, 0, 1}, 90);
  EXPECT_EQ(q.y, 1);
  EXPECT_EQ(q.z, 0);
  EXPECT_NEAR(q.x, 6.1e-17, 1e-17);
  EXPECT_EQ(q.x, static_cast<double>(static_cast<float>(std::cos(90 * 3.141592653589793 / 180))));
}

TEST(Vecteur, RotationSansEffet) {
  // Vecteur parallèle à l'axe ou nul : rendu inchangé, au bit près.
  egal(rotate({0, 0, 2}, {0, 0, 1}, 45), {0, 0, 2});
  egal(rotate({0, 0, -2}, {0, 0, 5}, 45), {0, 0, -2});
  egal(rotate({0, 0, 0}, {1, 2, 3}, 45), {0, 0, 0});
  // Unlike normalize, rotate does not stop on a nearly null vector: it gives it back. Only a null
  // axis stops it.
  Dir minuscule{1e-12, 0, 0};
  egal(rotate(minuscule, {0, 0, 1}, 45), minuscule);
}
