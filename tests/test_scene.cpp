// Texte des tiges : lignes selon la qualité, cylindre omis quand ses bouts
// s'écrivent pareil, nombres refusés, mémo sans effet sur le texte.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "scene/pov.hpp"

namespace {

// Une tige seule, d'un mémo neuf.
void trace_seule(Flux& f, unsigned qualite, Pos a, Pos b, double r) {
  MemoTiges memo;
  trace_tige(f, memo, qualite, {a, b, r, {0, 0, 1}, 'F'});
}

std::string tige(unsigned qualite, Pos a, Pos b, double r) {
  Flux f;
  trace_seule(f, qualite, a, b, r);
  return f.contenu();
}

}  // namespace

TEST(Scene, LignesSelonLaQualite) {
  const std::string c =
      "\tcylinder { <0.000000,0.000000,0.000000> , "
      "<0.000000,1.000000,0.000000> , 0.200000 }\n";
  const std::string s0 = "\tsphere { <0.000000,0.000000,0.000000> , 0.200000 }\n";
  const std::string s1 = "\tsphere { <0.000000,1.000000,0.000000> , 0.200000 }\n";
  for (unsigned q : {0u, 1u, 4u, 4294967295u}) EXPECT_EQ(tige(q, {0, 0, 0}, {0, 1, 0}, 0.2), c);
  EXPECT_EQ(tige(2, {0, 0, 0}, {0, 1, 0}, 0.2), s1 + c);
  EXPECT_EQ(tige(3, {0, 0, 0}, {0, 1, 0}, 0.2), s0 + s1 + c);
}

TEST(Scene, CylindreOmisQuandLesBoutsSEcriventPareil) {
  // Même texte, ou -0.000000 contre 0.000000 : le même point pour POV-Ray.
  EXPECT_EQ(tige(0, {1, 2, 3}, {1, 2, 3}, 0.2), "");
  EXPECT_EQ(tige(0, {0, 0, 0}, {4e-7, -1e-9, 0}, 0.2), "");
  EXPECT_EQ(tige(0, {-0.0, 0, 0}, {0, 0, -0.0}, 0.2), "");
  // Les sphères restent.
  EXPECT_EQ(tige(2, {0, 0, 0}, {-1e-9, 0, 0}, 0.5),
            "\tsphere { <-0.000000,0.000000,0.000000> , 0.500000 }\n");
  // Un millionième d'écart s'écrit autrement : le cylindre est là.
  EXPECT_EQ(tige(0, {0, 0, 0}, {0, 0, -1e-6}, 1),
            "\tcylinder { <0.000000,0.000000,0.000000> , <0.000000,0.000000,-0.000001> , "
            "1.000000 }\n");
}

TEST(Scene, NombresRefuses) {
  const double inf = std::numeric_limits<double>::infinity();
  for (auto [a, r] : {std::pair{Pos{inf, 0, 0}, 0.2}, std::pair{Pos{0, std::nan(""), 0}, 0.2},
                      std::pair{Pos{0, 0, 0}, inf}, std::pair{Pos{0, 0, 0}, 1e300}}) {
    Flux f;
    EXPECT_THROW(trace_seule(f, 0, a, {1, 1, 1}, r), Echec);
  }
}

TEST(Scene, LeMemoNeChangeRienAuTexte) {
  // Tiges enchaînées, retours à un point déjà écrit, -0 et 0, rayons qui
  // changent : le texte est celui de tiges écrites une à une.
  std::mt19937 hasard(3);
  const Pos points[] = {{0, 0, 0}, {-0.0, 0, 0}, {1, 2, 3}, {1e-9, 0, -0.0}, {5, -1, 0.25}};
  const double rayons[] = {0.2, 0.2, -0.0, 0.1};
  for (unsigned q : {0u, 2u, 3u}) {
    Flux avec, sans;
    MemoTiges memo;
    Pos p = points[0];
    for (int i = 0; i < 2000; ++i) {
      Pos e = points[hasard() % 5];
      double r = rayons[hasard() % 4];
      trace_tige(avec, memo, q, {p, e, r, {0, 0, 1}, 'F'});
      trace_seule(sans, q, p, e, r);
      p = hasard() % 3 ? e : points[hasard() % 5];
    }
    ASSERT_EQ(avec.contenu(), sans.contenu()) << "qualite " << q;
  }
}

TEST(Scene, MiseALEchelle) {
  Flux f;
  resize(f, {2, 3, 3}, {0, 0, 0});
  resize(f, {5, 0, 0}, {0, 0, 0});
  resize(f, {0, 0, 0}, {0, 0, 0});
  resize(f, {100.1, 0, 0}, {0, 0, 0});
  EXPECT_EQ(f.contenu(),
            "\tscale 1/3.000000\n\tscale 1/5.000000\n\tscale 1/0.000000\n"
            "\tscale 1/100.099998\n");
}

namespace {

// La tige que la tortue rendrait pour la lettre écrite dans t.matiere : le
// rang de la matière de cette lettre.
std::string habillee(const Aspect& a, unsigned qualite, Tige t) {
  t.matiere = rangs_lettres(a)[t.matiere];
  Flux f;
  MemoTiges memo;
  trace_tige(f, memo, qualite, prepare_habillage(a), t);
  return f.contenu();
}

Aspect aspect(char lettre, const char* texture, const char* objet) {
  Aspect a;
  a.texture[lettre - 'A'] = texture;
  a.objet[lettre - 'A'] = objet;
  a.utilise = true;
  return a;
}

}  // namespace

TEST(Scene, TextureParLettre) {
  const Tige f{{0, 0, 0}, {0, 1, 0}, 0.2, {0, 0, 1}, 'F'};
  const Tige a{{0, 0, 0}, {0, 1, 0}, 0.2, {0, 0, 1}, 'A'};
  const Aspect e = aspect('F', "Ecorce", "");
  EXPECT_EQ(habillee(e, 3, f),
            "\tsphere { <0.000000,0.000000,0.000000> , 0.200000 texture { Ecorce } }\n"
            "\tsphere { <0.000000,1.000000,0.000000> , 0.200000 texture { Ecorce } }\n"
            "\tcylinder { <0.000000,0.000000,0.000000> , <0.000000,1.000000,0.000000> , "
            "0.200000 texture { Ecorce } }\n");
  // Une lettre sans aspect : la tige de toujours.
  EXPECT_EQ(habillee(e, 2, a), tige(2, {0, 0, 0}, {0, 1, 0}, 0.2));
}

TEST(Scene, ObjetPoseSurLaTige) {
  // y le long du pas, z la part de la normale orthogonale au pas, x = y × z,
  // tous de la longueur du pas ; l'origine du modèle au départ de la tige.
  const Aspect a = aspect('L', "Vert", "Feuille");
  EXPECT_EQ(habillee(a, 3, {{1, 2, 3}, {1, 4, 3}, 0.2, {0, 1, 1}, 'L'}),
            "\tobject { Feuille matrix <2.000000,0.000000,0.000000,0.000000,2.000000,0.000000,"
            "0.000000,0.000000,2.000000,1.000000,2.000000,3.000000> texture { Vert } }\n");
  // Pas selon x, normale selon -z : x = y × z = (0, 1, 0), repère direct.
  std::string s =
      habillee(aspect('L', "", "Feuille"), 0, {{0, 0, 0}, {1, 0, 0}, 0.2, {0, 0, -3}, 'L'});
  EXPECT_EQ(s,
            "\tobject { Feuille matrix <-0.000000,1.000000,0.000000,1.000000,0.000000,0.000000,"
            "0.000000,0.000000,-1.000000,0.000000,0.000000,0.000000> }\n");
}

TEST(Scene, ObjetDegenere) {
  const Aspect a = aspect('L', "", "Feuille");
  // Normale parallèle au pas, ou nulle : un autre z, orthogonal, et une
  // matrice de déterminant non nul.
  for (Dir n : {Dir{0, 5, 0}, Dir{0, -1, 0}, Dir{0, 0, 0}}) {
    std::string s = habillee(a, 0, {{0, 0, 0}, {0, 1, 0}, 0.2, n, 'L'});
    double m[12];
    ASSERT_EQ(std::sscanf(s.c_str(),
                          "\tobject { Feuille matrix <%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,"
                          "%lf> }\n",
                          &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7], &m[8], &m[9],
                          &m[10], &m[11]),
              12)
        << s;
    double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                 m[2] * (m[3] * m[7] - m[4] * m[6]);
    EXPECT_NEAR(det, 1, 1e-6) << s;
  }
  // Pas nul, ou si court que la matrice s'écrirait singulière : rien.
  EXPECT_EQ(habillee(a, 3, {{1, 1, 1}, {1, 1, 1}, 0.2, {0, 0, 1}, 'L'}), "");
  EXPECT_EQ(habillee(a, 3, {{1, 1, 1}, {1, 1.0000004, 1}, 0.2, {0, 0, 1}, 'L'}), "");
  // Un pas d'un cent-millième : des nombres minuscules, mais une matrice
  // inversible, que POV-Ray prend.
  EXPECT_EQ(habillee(a, 3, {{0, 0, 0}, {0, 0.00001, 0}, 0.2, {0, 0, 1}, 'L'}),
            "\tobject { Feuille matrix <0.000010,0.000000,0.000000,0.000000,0.000010,0.000000,"
            "0.000000,0.000000,0.000010,0.000000,0.000000,0.000000> }\n");
}

TEST(Scene, Polygones) {
  auto polygone = [](std::vector<Pos> s, std::string_view texture = "") {
    Flux f;
    trace_polygone(f, s, texture);
    return f.contenu();
  };
  const std::string o = "<0.000000,0.000000,0.000000>", x = "<1.000000,0.000000,0.000000>",
                    xy = "<1.000000,1.000000,0.000000>", y = "<0.000000,1.000000,0.000000>";
  // Dans un plan des axes : un polygon fermé sur son premier sommet, la
  // texture dedans.
  EXPECT_EQ(polygone({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, " texture { Vert }"),
            "\tpolygon { 5 , " + o + " , " + x + " , " + xy + " , " + y + " , " + o +
                " texture { Vert } }\n");
  // Les sommets répétés, le retour au premier et les écarts sous le
  // millionième (même texte) ne comptent qu'une fois.
  EXPECT_EQ(polygone({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1e-8, 0}, {1, 1, 0}, {0, 0, 0}}),
            "\tpolygon { 4 , " + o + " , " + x + " , " + xy + " , " + o + " }\n");
  // Moins de trois sommets distincts, ou alignés : rien.
  EXPECT_EQ(polygone({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}), "");
  EXPECT_EQ(polygone({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}), "");
  EXPECT_EQ(polygone({}), "");
  // Pas plan : un éventail de triangles, sans le triangle aplati.
  const std::string x2 = "<2.000000,0.000000,0.000000>", x2y = "<2.000000,1.000000,0.000000>",
                    yz = "<0.000000,1.000000,1.000000>";
  EXPECT_EQ(polygone({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 1}}),
            "\ttriangle { " + o + " , " + x2 + " , " + x2y + " }\n\ttriangle { " + o + " , " + x2y +
                " , " + yz + " }\n");
  // Plan mais penché : POV-Ray ne garderait pas un polygon à six décimales,
  // d'où des triangles.
  const std::string a = "<0.000000,0.000000,0.000000>", b = "<1.000000,0.300000,0.000000>",
                    c = "<1.000000,0.300000,1.000000>", d = "<0.000000,0.000000,1.000000>";
  EXPECT_EQ(polygone({{0, 0, 0}, {1, 0.3, 0}, {1, 0.3, 1}, {0, 0, 1}}),
            "\ttriangle { " + a + " , " + b + " , " + c + " }\n\ttriangle { " + a + " , " + c +
                " , " + d + " }\n");
  EXPECT_THROW(polygone({{0, 0, 0}, {1, 0, 0}, {0, std::nan(""), 0}}), Echec);
}
