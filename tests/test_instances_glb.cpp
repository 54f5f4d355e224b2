// Les surfaces posées en glTF : la pose TRS d'une matrice (au bit près là
// où le calcul est exact), les matrices qui n'en ont pas, et les usages d'un
// maillage écrits en un nœud instancié, les autres en nœuds à matrice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/flux.hpp"
#include "definition/matiere.hpp"
#include "scene/formes.hpp"
#include "scene/glb.hpp"
#include "scene/instances_glb.hpp"

namespace {

// Une matrice colonne par colonne : les trois axes, puis la translation.
struct Axes {
  double x[3], y[3], z[3], t[3];
};
void matrice(const Axes& a, double (&m)[16]) {
  const double* c[4] = {a.x, a.y, a.z, a.t};
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 3; ++i) m[4 * j + i] = c[j][i];
    m[4 * j + 3] = j == 3 ? 1 : 0;
  }
}

// La matrice que relit un lecteur de la pose : T · R(q) · S.
void recompose(const PoseTrs& p, double (&m)[16]) {
  const double x = p.r[0], y = p.r[1], z = p.r[2], w = p.r[3];
  const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                          {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                          {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) m[4 * j + i] = r[i][j] * p.s[j];
    m[4 * j + 3] = 0;
  }
  for (int i = 0; i < 3; ++i) m[12 + i] = p.t[i];
  m[15] = 1;
}

}  // namespace

// Identité, échelles et translations : les flottants attendus au bit près.
TEST(InstancesGlb, PoseExacteDesAxesAlignes) {
  double m[16];
  PoseTrs p;
  matrice({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}, m);
  ASSERT_TRUE(pose_trs(m, p));
  for (const float v : {p.t[0], p.t[1], p.t[2], p.r[0], p.r[1], p.r[2]}) EXPECT_EQ(v, 0.0f);
  for (const float v : {p.r[3], p.s[0], p.s[1], p.s[2]}) EXPECT_EQ(v, 1.0f);
  // Une échelle par axe, une translation de doubles non représentables.
  matrice({{2.5, 0, 0}, {0, 0.125, 0}, {0, 0, 3}, {0.1, -2, 1e30}}, m);
  ASSERT_TRUE(pose_trs(m, p));
  EXPECT_EQ(p.s[0], 2.5f);
  EXPECT_EQ(p.s[1], 0.125f);
  EXPECT_EQ(p.s[2], 3.0f);
  EXPECT_EQ(p.t[0], static_cast<float>(0.1));
  EXPECT_EQ(p.t[2], 1e30f);
  EXPECT_EQ(p.r[3], 1.0f);
  // Un demi-tour autour de x : la branche sans trace positive, q = (1,0,0,0).
  matrice({{1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 0}}, m);
  ASSERT_TRUE(pose_trs(m, p));
  EXPECT_EQ(p.r[0], 1.0f);
  EXPECT_EQ(p.r[1], 0.0f);
  EXPECT_EQ(p.r[2], 0.0f);
  EXPECT_EQ(p.r[3], 0.0f);
}

// Des rotations quelconques fois une échelle non uniforme, dans chacune des
// quatre branches du quaternion : relue, la pose redonne la matrice à la
// simple précision près, et son quaternion est unitaire.
TEST(InstancesGlb, PoseRelueRedonneLaMatrice) {
  const double angles[][3] = {
      {0.3, 0.2, 0.1}, {3.0, 0.1, 0.2}, {0.1, 3.0, 0.4}, {0.2, 0.3, 3.1}, {1.5, -2.5, 2.9}};
  for (const auto& a : angles) {
    // R = Rz(a2) Ry(a1) Rx(a0) ; échelles 0.5, 2, 7.
    const double cx = std::cos(a[0]), sx = std::sin(a[0]), cy = std::cos(a[1]), sy = std::sin(a[1]),
                 cz = std::cos(a[2]), sz = std::sin(a[2]);
    const double r[3][3] = {{cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
                            {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
                            {-sy, cy * sx, cy * cx}};
    const double e[3] = {0.5, 2, 7};
    double m[16], relue[16];
    matrice({{r[0][0] * e[0], r[1][0] * e[0], r[2][0] * e[0]},
             {r[0][1] * e[1], r[1][1] * e[1], r[2][1] * e[1]},
             {r[0][2] * e[2], r[1][2] * e[2], r[2][2] * e[2]},
             {4, 5, 6}},
            m);
    PoseTrs p;
    ASSERT_TRUE(pose_trs(m, p)) << a[0] << " " << a[1] << " " << a[2];
    recompose(p, relue);
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(relue[k], m[k], 1e-6 * 7) << k;
    const double l = p.r[0] * p.r[0] + p.r[1] * p.r[1] + p.r[2] * p.r[2] + p.r[3] * p.r[3];
    EXPECT_NEAR(l, 1, 1e-6);
  }
}

// Ce qui n'est pas une rotation fois une échelle positive garde sa matrice.
TEST(InstancesGlb, SansPoseTrs) {
  const struct {
    const char* quoi;
    Axes a;
  } cas[] = {
      {"miroir", {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}},
      {"axes permut\xE9s (miroir)", {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}}},
      {"cisaillement", {{1, 0, 0}, {0.01, 1, 0}, {0, 0, 1}, {0, 0, 0}}},
      {"axe nul", {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0}}},
      {"axe hors des flottants", {{1e39, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}},
      {"axe sous les flottants", {{1e-46, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}},
      {"translation hors des flottants", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1e39, 0, 0}}},
      {"non fini", {{1, 0, 0}, {0, NAN, 0}, {0, 0, 1}, {0, 0, 0}}},
  };
  for (const auto& c : cas) {
    double m[16];
    matrice(c.a, m);
    PoseTrs p;
    EXPECT_FALSE(pose_trs(m, p)) << c.quoi;
  }
  double m[16];
  matrice({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}, m);
  m[3] = 0.5;  // une projection
  PoseTrs p;
  EXPECT_FALSE(pose_trs(m, p));
}

namespace {

// Un triangle pour surface, et le fichier entier d'un Glb.
const Forme TRIANGLE{
    {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, {0, 1, 2}};

struct Sortie {
  Flux bin, noeuds, primitives, accesseurs, vues;
  Flux* const flux[PARTIES_GLB] = {&bin, &noeuds, &primitives, &accesseurs, &vues};
  Glb g{flux};
  std::string bin_final;  // le tampon tel qu'à la fin
  std::string ecris() {
    Flux out;
    g.ecris(out, {1, 1, 1}, {0, 0, 0}, {0, 0, 0},
            [&](PartieGlb p, const Glb::Recoit& r) { r(flux[p]->contenu()); });
    bin_final = bin.contenu();
    return out.contenu();
  }
  void pose(const char* nom, const Axes& a) {
    double m[16];
    matrice(a, m);
    g.surface(nom, {&TRIANGLE}, {matiere_texture("Feuille")}, m);
  }
};

std::size_t compte(const std::string& f, const std::string& motif) {
  std::size_t n = 0;
  for (std::size_t k = f.find(motif); k != std::string::npos; k = f.find(motif, k + 1)) ++n;
  return n;
}

}  // namespace

// A posée 9 fois en rotation (plus une fois en miroir), B 3 fois, mêlées :
// un nœud instancié pour les 9 poses de A, dont le tampon finit par les
// translations, rotations et échelles ; des nœuds à matrice, dans l'ordre
// d'arrivée, pour le miroir et pour B, sous le seuil.
TEST(InstancesGlb, LesUsagesDUnMaillageEnUnNoeud) {
  Sortie s;
  for (int k = 0; k < 9; ++k) {
    const double c = std::cos(0.5 * k), n = std::sin(0.5 * k);
    s.pose("A", {{c, n, 0}, {-n, c, 0}, {0, 0, 1}, {1.0 * k, 0, 0}});
    if (k < 3) s.pose("B", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 10.0 + k, 0}});
    if (k == 1) s.pose("A", {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 20}});
  }
  const std::string f = s.ecris();
  EXPECT_EQ(compte(f,
                   "{\"mesh\":0,\"extensions\":{\"EXT_mesh_gpu_instancing\":{\"attributes\":{"
                   "\"TRANSLATION\":"),
            1u)
      << f;
  EXPECT_EQ(compte(f, "\"matrix\""), 4u);
  EXPECT_EQ(compte(f, "\"componentType\":5126,\"type\":\"VEC3\",\"count\":9}"), 2u);
  EXPECT_EQ(compte(f, "\"componentType\":5126,\"type\":\"VEC4\",\"count\":9}"), 1u);
  EXPECT_NE(f.find("\"extensionsUsed\":[\"EXT_mesh_gpu_instancing\"],"
                   "\"extensionsRequired\":[\"EXT_mesh_gpu_instancing\"]}"),
            std::string::npos);
  // Les nœuds à matrice dans l'ordre d'arrivée : B (y = 10), B (11), le
  // miroir (z = 20), B (12).
  const std::size_t b0 = f.find("0,10,0,1]"), miroir = f.find("0,0,20,1]"),
                    b1 = f.find("0,11,0,1]"), b2 = f.find("0,12,0,1]");
  ASSERT_NE(b2, std::string::npos);
  EXPECT_LT(b0, b1);
  EXPECT_LT(b1, miroir);
  EXPECT_LT(miroir, b2);
  // Le tampon finit par 9 × (12 + 16 + 12) octets : t, r, s.
  ASSERT_GE(s.bin_final.size(), 360u);
  std::vector<float> v(90);
  std::memcpy(v.data(), s.bin_final.data() + s.bin_final.size() - 360, 360);
  for (int k = 0; k < 9; ++k) {
    EXPECT_EQ(v[3 * k], static_cast<float>(k));
    EXPECT_EQ(v[27 + 4 * k + 3], static_cast<float>(std::cos(0.25 * k))) << k;  // w
    EXPECT_EQ(v[63 + 3 * k], 1.0f);
  }
}

// Une réserve pleine s'écrit en cours de route : RESERVE_INSTANCES + 10
// poses font deux nœuds instanciés ; 3 poses de plus d'un maillage qui a
// déjà son nœud restent à matrice, sous le seuil de leur réserve.
TEST(InstancesGlb, LaReservePleineSEcrit) {
  Sortie s;
  for (std::size_t k = 0; k < RESERVE_INSTANCES + 10; ++k)
    s.pose("A", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {static_cast<double>(k), 0, 0}});
  for (int k = 0; k < 3; ++k) s.pose("C", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}});
  const std::string f = s.ecris();
  EXPECT_EQ(compte(f, "\"EXT_mesh_gpu_instancing\":{"), 2u);
  EXPECT_EQ(compte(f, "\"type\":\"VEC4\",\"count\":" + std::to_string(RESERVE_INSTANCES) + "}"),
            1u);
  EXPECT_EQ(compte(f, "\"type\":\"VEC4\",\"count\":10}"), 1u);
  EXPECT_EQ(compte(f, "\"matrix\""), 3u);
}
