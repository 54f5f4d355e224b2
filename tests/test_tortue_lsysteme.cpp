// La tortue H L U des livres : le geste de chaque module sur le repère, la
// largeur, la couleur, les polygones et les crochets.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/erreur.hpp"
#include "definition/alphabet.hpp"
#include "definition/lsysteme.hpp"
#include "tortue/tortue_lsysteme.hpp"

namespace {

// Une course de la tortue sur des modules écrits comme dans un fichier.
struct Essai {
  LSysteme l;
  ReglagesLSysteme r;
  Tortue3 t;
  Pile3 pile;
  Essai() : r(prepare_reglages_lsysteme(l)), t(tortue_de_depart(l.vue)) {}
  Trace module(std::string_view nom, std::initializer_list<double> p = {}) {
    std::size_t i = 0;
    const std::vector<double> v(p);
    return dessine_module(
        r, {lis_nom_module(nom, i), static_cast<std::uint32_t>(v.size()), v.data(), 0}, t, pile);
  }
};

void proche(Dir a, Dir b, const std::string& quoi) {
  EXPECT_NEAR(a.x, b.x, 1e-15) << quoi;
  EXPECT_NEAR(a.y, b.y, 1e-15) << quoi;
  EXPECT_NEAR(a.z, b.z, 1e-15) << quoi;
}

}  // namespace

TEST(TortueLSysteme, ChaqueRotation) {
  // Au départ H = (0,1,0), U = (0,0,1), L = U × H = (-1,0,0).
  const Dir H{0, 1, 0}, L{-1, 0, 0}, U{0, 0, 1};
  auto moins = [](Dir v) { return Dir{-v.x, -v.y, -v.z}; };
  struct Cas {
    const char* nom;
    Dir h, l, u;
  };
  const Cas cas[] = {
      {"+", L, moins(H), U},        {"-", moins(L), H, U},  {"&", moins(U), L, H},
      {"^", U, L, moins(H)},        {"\\", H, moins(U), L}, {"/", H, U, moins(L)},
      {"|", moins(H), moins(L), U},
  };
  for (const Cas& c : cas) {
    Essai e;
    if (std::string(c.nom) == "|")
      e.module(c.nom);
    else
      e.module(c.nom, {90});
    proche(e.t.h, c.h, std::string(c.nom) + " H");
    proche(e.t.l, c.l, std::string(c.nom) + " L");
    proche(e.t.u, c.u, std::string(c.nom) + " U");
  }
  // Sans paramètre, angle1 (45 par défaut ici), aux mêmes bits que la vue.
  Essai e;
  e.module("+");
  const double s = std::sin(45 * 3.141592653589793 / 180);
  const double co = std::cos(45 * 3.141592653589793 / 180);
  EXPECT_EQ(e.t.h.x, -s);
  EXPECT_EQ(e.t.h.y, co);
}

TEST(TortueLSysteme, HorizontaleParDollarEtArobaseV) {
  for (const char* nom : {"$", "@v"}) {
    Essai e;
    e.module("&", {30});
    e.module("/", {40});  // L n'est plus horizontal
    ASSERT_GT(std::fabs(e.t.l.y), 0.1);
    e.module(nom);
    EXPECT_NEAR(e.t.l.y, 0, 1e-15) << nom;
    EXPECT_NEAR(prodScal(e.t.l, e.t.h), 0, 1e-15) << nom;
    proche(e.t.u, prodVect(e.t.h, e.t.l), nom);
  }
}

TEST(TortueLSysteme, LargeurCouleurEtTige) {
  Essai e;
  e.module("!", {0.5});
  e.module("!");  // divisée par facteur_dilatation (1,5)
  EXPECT_EQ(e.t.largeur, 0.5 / 1.5);
  // L'indice de couleur reste de 0 à 255.
  const std::pair<const char*, std::vector<double>> suite[] = {
      {";", {300}}, {"'", {}}, {",", {}}, {";", {-3}}, {",", {}}, {";", {2.7}}, {";", {}}};
  const std::uint32_t attendu[] = {255, 255, 254, 0, 0, 2, 3};
  for (std::size_t k = 0; k < std::size(suite); ++k) {
    std::size_t i = 0;
    const std::vector<double>& v = suite[k].second;
    dessine_module(
        e.r, {lis_nom_module(suite[k].first, i), static_cast<std::uint32_t>(v.size()), v.data(), 0},
        e.t, e.pile);
    EXPECT_EQ(e.t.couleur, attendu[k]) << k;
  }
  // La tige est faite de la matière de l'indice de couleur, de rayon
  // largeur × diametre ; F(2) avance de 2 selon H.
  const Trace tr = e.module("F", {2});
  ASSERT_EQ(tr.genre, Trace::tige);
  EXPECT_EQ(tr.trait.matiere, 3);
  EXPECT_EQ(tr.trait.rayon, 0.5 / 1.5 * 0.2);
  EXPECT_EQ(tr.trait.fin.y, 2);
  // @O : une sphère de la largeur courante, ou de son paramètre.
  EXPECT_EQ(e.module("@O").genre, Trace::sphere);
  EXPECT_EQ(e.module("@O", {4}).trait.rayon, 4 * 0.2);
  // Un module sans geste ne fait rien.
  const Tortue3 avant = e.t;
  EXPECT_EQ(e.module("@Gs").genre, Trace::rien);
  EXPECT_EQ(e.t.position.y, avant.position.y);
}

TEST(TortueLSysteme, PolygoneEtCrochets) {
  Essai e;
  e.module(";", {4});
  e.module("{");
  e.module(";", {9});  // le polygone garde la couleur de son {
  EXPECT_EQ(e.module("f", {1}).genre, Trace::rien);
  e.module("G", {1});  // un pas sans sommet
  e.module(".");
  EXPECT_EQ(e.module("F", {1}).genre, Trace::rien);  // un sommet, pas de tige
  e.module("g", {1});
  ASSERT_EQ(e.module("}").genre, Trace::polygone);
  ASSERT_EQ(e.pile.ferme.sommets.size(), 4u);
  const double y[] = {0, 1, 2, 3};
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(e.pile.ferme.sommets[k].y, y[k]) << k;
  EXPECT_EQ(e.pile.ferme.couleur, 4u);
  EXPECT_EQ(e.module("}").genre, Trace::rien);  // un } sans { ne ferme rien
  // [ sauve tout l'état, ] le reprend ; un ] de trop arrête la course.
  e.module("[");
  e.module("+", {30});
  e.module("F");
  e.module("]");
  EXPECT_EQ(e.t.position.y, 4);
  EXPECT_EQ(e.t.h.y, 1);
  EXPECT_EQ(e.t.couleur, 9u);
  EXPECT_THROW(e.module("]"), Echec);
}
