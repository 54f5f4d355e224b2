// Les scènes de fond des modèles cpfg : la lecture des fichiers .dat (mots-
// clés, matrices, matières, fautes) et leurs triangles pour le glTF.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/erreur.hpp"
#include "definition/fond_cpfg.hpp"
#include "scene/pavage_fond_cpfg.hpp"

namespace {

SceneFondCpfg lis(const std::string& texte) {
  SceneFondCpfg s;
  lis_fond_cpfg(texte, "f.dat", s);
  return s;
}

std::string faute(const std::string& texte) {
  try {
    lis(texte);
  } catch (const Echec& e) {
    return e.texte().octets;
  }
  return "(aucune faute)";
}

using M = std::array<double, 16>;
const M I = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace

// Chaque mot-clé, ses nombres ; la matrice et la matière courantes prises
// par chaque primitive ; les transformations multipliées à droite.
TEST(FondCpfg, MotsCles) {
  using P = PrimitiveFondCpfg;
  struct Cas {
    const char* texte;
    P::Genre genre;
    std::vector<double> nombres;
    M matrice;
  } cas[] = {
      {"sphere 2", P::sphere, {2}, I},
      {"cylinder 1 3", P::cylindre, {1, 3}, I},
      {"cone 1 0.5 2", P::cone, {1, 0.5, 2}, I},
      {"box 1 2 3", P::boite, {1, 2, 3}, I},
      {"prism 1 2 3", P::boite, {1, 2, 3}, I},
      {"rectangle 4 5", P::rectangle, {4, 5}, I},
      {"polygon 0 0 0 1 0 0 0 1 0", P::polygone, {0, 0, 0, 1, 0, 0, 0, 1, 0}, I},
      {"polygonuv 0 0 0 0 0 1  1 0 0 0 0 1  0 1 0 0 0 1",
       P::polygone,
       {0, 0, 0, 1, 0, 0, 0, 1, 0},
       I},
      {"mesh 0 0 0 0 1 0 1 0 0 1 1 0", P::maillage, {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0}, I},
      {"translate 1 2 3 sphere 1",
       P::sphere,
       {1},
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}},
      {"translate 1 0 0 scale 2 3 4 sphere 1",
       P::sphere,
       {1},
       {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 0, 0, 1}},
      {"scale 2 3 4 translate 1 0 0 sphere 1",
       P::sphere,
       {1},
       {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 2, 0, 0, 1}},
      {"rotate 90 0 0 1 sphere 1",
       P::sphere,
       {1},
       {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"rotate 90 0 0 0 sphere 1", P::sphere, {1}, I},
      {"multmatrix 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 sphere 1",
       P::sphere,
       {1},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      {"pushmatrix translate 5 5 5 popmatrix /* plus rien */ sphere 1", P::sphere, {1}, I},
  };
  for (const Cas& c : cas) {
    const SceneFondCpfg s = lis(c.texte);
    ASSERT_EQ(s.primitives.size(), 1u) << c.texte;
    const P& p = s.primitives[0];
    EXPECT_EQ(p.genre, c.genre) << c.texte;
    EXPECT_EQ(p.nombres, c.nombres) << c.texte;
    for (int k = 0; k < 16; ++k)
      EXPECT_NEAR(p.matrice[k], c.matrice[k], 1e-15) << c.texte << " " << k;
  }
}

// Les matières : la première celle d'OpenGL par défaut ; chaque material
// ajoute la sienne (couleurs passées en lumière linéaire, transparence de
// l'alpha diffus), prise par les primitives qui suivent dans son fichier ;
// le fichier suivant repart de la matière par défaut.
TEST(FondCpfg, Matieres) {
  SceneFondCpfg s;
  lis_fond_cpfg("sphere 1\nmaterial 1 1 1 1  1 0 0 0.25  0 0 0 1  0 0 0 1  5\nsphere 2", "a.dat",
                s);
  lis_fond_cpfg("sphere 3", "b.dat", s);
  ASSERT_EQ(s.matieres.size(), 2u);
  EXPECT_EQ(s.matieres[0].texture, "Fond_0");
  EXPECT_NEAR(s.matieres[0].couleur->r, 0.603827, 1e-6);  // 0.8 en sRGB
  EXPECT_EQ(s.matieres[1].texture, "Fond_1");
  EXPECT_EQ(*s.matieres[1].couleur, (Couleur{1, 0, 0}));
  EXPECT_EQ(s.matieres[1].ambiant, (Couleur{1, 1, 1}));
  EXPECT_FLOAT_EQ(s.matieres[1].transparence, 0.75f);
  ASSERT_EQ(s.primitives.size(), 3u);
  EXPECT_EQ(s.primitives[0].matiere, 0u);
  EXPECT_EQ(s.primitives[1].matiere, 1u);
  EXPECT_EQ(s.primitives[2].matiere, 0u);
}

// Les fautes nomment le fichier, la ligne et la colonne du mot-clé.
TEST(FondCpfg, Fautes) {
  struct Cas {
    const char* texte;
    const char* message;
  } cas[] = {
      {"sphere 1\n  cube 2", "f.dat, ligne 2, colonne 3 : mot-cl\xE9 inconnu \xAB cube \xBB"},
      {"3 sphere 1", "f.dat, ligne 1, colonne 1 : mot-cl\xE9 attendu, lu \xAB 3 \xBB"},
      {"loadidentity", "f.dat, ligne 1, colonne 1 : mot-cl\xE9 inconnu \xAB loadidentity \xBB"},
      {"sphere", "f.dat, ligne 1, colonne 1 : sphere attend 1 nombre, en a 0"},
      {"translate 1 2", "f.dat, ligne 1, colonne 1 : translate attend 3 nombres, en a 2"},
      {"popmatrix 1", "f.dat, ligne 1, colonne 1 : popmatrix attend aucun nombre, en a 1"},
      {"polygon 0 0 0 1 0 0",
       "f.dat, ligne 1, colonne 1 : polygon attend un multiple de 3 nombres (au moins 9), en a 6"},
      {"mesh 0 0 0 0 1 0 1 0 0 1 1 0 2 2 2",
       "f.dat, ligne 1, colonne 1 : mesh attend un multiple de 6 nombres (au moins 12), en a 15"},
      {"pushmatrix popmatrix popmatrix", "f.dat, ligne 1, colonne 22 : popmatrix sans pushmatrix"},
      {"sphere 1e999", "f.dat, ligne 1, colonne 8 : nombre trop grand"},
  };
  for (const Cas& c : cas) {
    const std::string t = faute(c.texte);
    EXPECT_EQ(t.substr(0, t.find('\n')), c.message) << c.texte;
  }
}

// Les triangles : une boîte en douze, chaque normale sortante et unitaire,
// même sous un miroir (les triangles retournés avec elles) ; une matrice
// singulière, rien.
TEST(FondCpfg, Pavage) {
  for (const char* texte : {"box 1 2 3", "scale -1 1 1 box 1 2 3", "scale 2 1 1 sphere 1",
                            "rotate 30 1 1 0 cone 1 0.5 2"}) {
    const PavageFondCpfg t = pave_fond_cpfg(lis(texte).primitives[0]);
    ASSERT_FALSE(t.triangles.empty()) << texte;
    for (std::size_t i = 0; i < t.triangles.size(); i += 3) {
      const Pos a = t.sommets[t.triangles[i]], b = t.sommets[t.triangles[i + 1]],
                c = t.sommets[t.triangles[i + 2]];
      const Dir n = prodVect({b.x - a.x, b.y - a.y, b.z - a.z}, {c.x - a.x, c.y - a.y, c.z - a.z});
      const Dir m = t.normales[t.triangles[i]];
      EXPECT_NEAR(prodScal(m, m), 1, 1e-12) << texte;
      // Le triangle tourne dans le sens de sa normale, qui sort de la forme.
      EXPECT_GT(prodScal(n, m), 0) << texte << " " << i;
      EXPECT_GE(prodScal({a.x, a.y, a.z}, m), -1e-9) << texte << " " << i;  // l'origine dedans
    }
  }
  EXPECT_EQ(pave_fond_cpfg(lis("box 1 1 1").primitives[0]).triangles.size(), 36u);
  EXPECT_TRUE(pave_fond_cpfg(lis("scale 0 1 1 sphere 1").primitives[0]).triangles.empty());
}
