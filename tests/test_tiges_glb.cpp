// Les tiges du glTF compact : la pose d'une tige remet le tube unitaire sur
// les anneaux que le maillage aurait posés, le tube lui-même (triangles
// tournés vers leurs normales), la compression relue au bit près, et la
// réserve des poses vidée en un nœud instancié par matière.
#include <gtest/gtest.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "definition/matiere.hpp"
#include "scene/glb.hpp"
#include "scene/meshopt_glb.hpp"
#include "scene/tiges_glb.hpp"

namespace {

Dir unite(Dir d) {
  const double l = std::sqrt(prodScal(d, d));
  return {d.x / l, d.y / l, d.z / l};
}

// Le point p du tube unitaire posé par la pose (T · R · S), la rotation
// relue de ses entiers comme le fait un lecteur.
Pos posee(const PoseTige& p, const double (&u)[3]) {
  const double x = p.r[0] / 32767.0, y = p.r[1] / 32767.0, z = p.r[2] / 32767.0,
               w = p.r[3] / 32767.0;
  const double s[3] = {u[0] * p.s[0], u[1] * p.s[1], u[2] * p.s[2]};
  const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                          {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                          {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
  double q[3];
  for (int i = 0; i < 3; ++i) q[i] = r[i][0] * s[0] + r[i][1] * s[1] + r[i][2] * s[2] + p.t[i];
  return {q[0], q[1], q[2]};
}

}  // namespace

// Chaque sommet des deux anneaux du tube posé tombe où le maillage pose
// l'anneau du départ d'une branche : au départ (puis au bout), au rayon de
// la tige, le sommet 0 sur la normale projetée sur le plan de l'anneau.
TEST(TigesGlb, LaPoseMetLeTubeSurLesAnneauxDeLaTige) {
  const struct {
    Tige t;
  } cas[] = {
      {{{0, 0, 0}, {0, 1, 0}, 0.1, {0, 0, 1}, 0}},      // verticale, normale d'hier
      {{{1, 2, 3}, {4, -1, 5}, 0.25, {0, 0, 1}, 0}},    // oblique
      {{{0, 0, 0}, {0, 0, 2}, 0.5, {0, 0, 1}, 0}},      // normale sur le cap
      {{{-5, 0, 1}, {-5, -3, 1}, -0.2, {1, 1, 0}, 0}},  // rayon négatif, vers le bas
      {{{1e4, 2e4, -3e4}, {1e4 + 1, 2e4, -3e4}, 1e-3, {0, 1, 0}, 0}},  // loin de l'origine
  };
  const double pi = 3.14159265358979323846;
  for (const auto& [t] : cas) {
    const Dir cap = unite({t.fin.x - t.debut.x, t.fin.y - t.debut.y, t.fin.z - t.debut.z});
    PoseTige p;
    ASSERT_TRUE(pose_tige(t, cap, p));
    // Le rayon de l'anneau : la normale projetée, ou un vecteur du plan.
    const double k = prodScal(t.normale, cap);
    Dir x{t.normale.x - k * cap.x, t.normale.y - k * cap.y, t.normale.z - k * cap.z};
    if (prodScal(x, x) < 1e-24) x = prodVect(cap, Dir{1, 0, 0});
    x = unite(x);
    const Dir y = prodVect(cap, x);
    const double r = std::fabs(t.rayon);
    const double tolerance =
        1e-4 * (r + std::sqrt(prodScal(
                        {t.fin.x - t.debut.x, t.fin.y - t.debut.y, t.fin.z - t.debut.z},
                        {t.fin.x - t.debut.x, t.fin.y - t.debut.y, t.fin.z - t.debut.z}))) +
        1e-3;  // la translation en simple précision, loin de l'origine
    for (int bout = 0; bout < 2; ++bout)
      for (int c = 0; c < 8; ++c) {
        const double a = 2 * pi * c / 8, ca = std::cos(a) * r, sa = std::sin(a) * r;
        const Pos centre = bout ? t.fin : t.debut;
        const Pos attendu{centre.x + x.x * ca + y.x * sa, centre.y + x.y * ca + y.y * sa,
                          centre.z + x.z * ca + y.z * sa};
        const Pos q = posee(p, {std::cos(a), std::sin(a), static_cast<double>(bout)});
        EXPECT_NEAR(q.x, attendu.x, tolerance);
        EXPECT_NEAR(q.y, attendu.y, tolerance);
        EXPECT_NEAR(q.z, attendu.z, tolerance);
      }
  }
}

// Rien pour ce qui ne se voit pas (rayon nul, ou nul en simple précision) ;
// un départ hors des flottants arrête la course comme au glTF d'hier.
TEST(TigesGlb, RienSansRayonArretHorsDesFlottants) {
  PoseTige p;
  EXPECT_FALSE(pose_tige({{0, 0, 0}, {0, 1, 0}, 0, {0, 0, 1}, 0}, {0, 1, 0}, p));
  EXPECT_FALSE(pose_tige({{0, 0, 0}, {0, 1, 0}, 1e-50, {0, 0, 1}, 0}, {0, 1, 0}, p));
  std::string message;
  try {
    pose_tige({{1e39, 0, 0}, {1e39, 1, 0}, 1, {0, 0, 1}, 0}, {0, 1, 0}, p);
  } catch (const Echec& e) {
    message = e.lignes;
  }
  EXPECT_EQ(message, MESSAGE_NON_FINI);
}

// Le tube de 3, 8 et 64 côtés : quatre anneaux, les côtés et deux disques,
// chaque triangle tourné du côté de ses normales (un disque à l'envers
// serait sombre ou noir sous la lumière).
TEST(TigesGlb, LeTubeUnitaireTourneSesTrianglesVersSesNormales) {
  for (const std::uint32_t cotes : {3u, 8u, 64u}) {
    const TubeUnitaire u = tube_unitaire(cotes);
    ASSERT_EQ(u.positions.size(), 16 * cotes);
    ASSERT_EQ(u.normales.size(), 16 * cotes);
    ASSERT_EQ(u.indices.size(), 12 * cotes - 12);
    auto sommet = [&](std::uint16_t i) {
      EXPECT_LT(i, 4 * cotes);
      return Dir{u.positions[4 * i] / 32767.0, u.positions[4 * i + 1] / 32767.0,
                 u.positions[4 * i + 2] / 32767.0};
    };
    for (std::size_t f = 0; f < u.indices.size(); f += 3) {
      const Dir a = sommet(u.indices[f]), b = sommet(u.indices[f + 1]),
                c = sommet(u.indices[f + 2]);
      const Dir n = prodVect({b.x - a.x, b.y - a.y, b.z - a.z}, {c.x - a.x, c.y - a.y, c.z - a.z});
      for (int k = 0; k < 3; ++k) {
        const std::size_t i = 4 * std::size_t{u.indices[f + k]};
        const Dir m{u.normales[i] / 127.0, u.normales[i + 1] / 127.0, u.normales[i + 2] / 127.0};
        EXPECT_GT(prodScal(n, m), 0) << cotes << " côtés, triangle " << f / 3;
        EXPECT_NEAR(prodScal(m, m), 1, 0.02);
      }
    }
  }
}

// La compression se relit au bit près par le décodeur de la bibliothèque
// (celui que portent les lecteurs), pour chaque pas des vues des poses.
TEST(TigesGlb, LaCompressionSeRelitAuBitPres) {
  std::vector<float> v(3 * 1000);
  for (std::size_t k = 0; k < v.size(); ++k) v[k] = std::sin(0.01f * k) * 100 + 0.5f * (k % 7);
  for (const std::size_t pas : {8u, 12u}) {
    const std::size_t n = 4 * v.size() / pas;
    const std::string c = compresse_attributs(v.data(), n, pas);
    ASSERT_FALSE(c.empty());
    EXPECT_LT(c.size(), 4 * v.size());
    std::vector<float> relu(v.size());
    ASSERT_EQ(meshopt_decodeVertexBuffer(
                  relu.data(), n, pas, reinterpret_cast<const unsigned char*>(c.data()), c.size()),
              0);
    EXPECT_EQ(std::memcmp(relu.data(), v.data(), 4 * v.size()), 0);
  }
  // Les triangles, relus en indices de 16 bits.
  std::vector<std::uint32_t> t;
  for (std::uint32_t k = 0; k + 2 < 300; ++k) t.insert(t.end(), {0, k + 1, k + 2});
  const std::string c = compresse_triangles(t.data(), t.size(), 300);
  std::vector<std::uint16_t> relus(t.size());
  ASSERT_EQ(meshopt_decodeIndexBuffer(relus.data(), t.size(), 2,
                                      reinterpret_cast<const unsigned char*>(c.data()), c.size()),
            0);
  EXPECT_TRUE(std::equal(t.begin(), t.end(), relus.begin()));
}

// Les polygones du glTF compact vont en un lot par matière (une primitive,
// ses indices compressés en mode TRIANGLES) ; un polygone plus grand qu'un
// lot reste une primitive à part, en flottants comme hier.
TEST(TigesGlb, LesPolygonesVontEnUnLotParMatiere) {
  Flux bin, noeuds, primitives, accesseurs, vues;
  Flux* const flux[PARTIES_GLB] = {&bin, &noeuds, &primitives, &accesseurs, &vues};
  Glb g(flux);
  TigesGlb tiges(g, 8, true);
  const std::vector<Pos> carre{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (int k = 0; k < 3; ++k) g.polygone(carre, Matiere{});
  g.polygone(carre, matiere_texture("Bois"));
  std::vector<Pos> grand(70000);
  for (std::size_t k = 0; k < grand.size(); ++k) {
    const double a = 6.283185307179586 * static_cast<double>(k) / 70000.0;
    grand[k] = {std::cos(a), std::sin(a), 0};
  }
  g.polygone(grand, Matiere{});
  tiges.vide();
  Flux out;
  g.ecris(out, {1, 1, 1}, {0, 0, 0}, {0, 0, 0},
          [&](PartieGlb p, const Glb::Recoit& r) { r(flux[p]->contenu()); });
  const std::string f = out.contenu();
  auto compte = [&](const std::string& m) {
    std::size_t n = 0;
    for (std::size_t i = f.find(m); i != std::string::npos; i = f.find(m, i + 1)) ++n;
    return n;
  };
  EXPECT_EQ(compte("\"mode\":\"TRIANGLES\""), 2u);
  EXPECT_EQ(compte("\"type\":\"VEC3\",\"count\":12,\"min\":[0,0,0],\"max\":[1,1,0]"), 1u);
  EXPECT_EQ(compte("\"type\":\"VEC3\",\"count\":4,\"min\":[0,0,0],\"max\":[1,1,0]"), 1u);
  EXPECT_EQ(compte("\"componentType\":5123,\"type\":\"SCALAR\",\"count\":18}"), 1u);
  // Le grand : positions et normales en flottants, indices de 32 bits.
  EXPECT_EQ(compte("\"componentType\":5126,\"type\":\"VEC3\",\"count\":70000"), 2u);
  EXPECT_EQ(compte("\"componentType\":5125,\"type\":\"SCALAR\",\"count\":209994}"), 1u);
  EXPECT_EQ(compte("{\"attributes\":{\"POSITION\":"), 3u);  // trois primitives aux tiges
}

// La réserve pleine (RESERVE_TIGES poses) s'écrit en un nœud par matière,
// dans l'ordre des rangs ; la fin écrit le reste ; un tube par matière, sa
// géométrie une fois ; le tampon de repli compte toutes les poses et les
// trois extensions sont exigées.
TEST(TigesGlb, LaReserveSeVideEnUnNoeudParMatiere) {
  Flux bin, noeuds, primitives, accesseurs, vues;
  Flux* const flux[PARTIES_GLB] = {&bin, &noeuds, &primitives, &accesseurs, &vues};
  Glb g(flux);
  TigesGlb tiges(g, 8, true);
  const Matiere bois = matiere_texture("Bois");
  auto tige = [&](double x, const Matiere& m) {
    tiges.tige({{x, 0, 0}, {x, 1, 0}, 0.1, {0, 0, 1}, 0}, {0, 1, 0}, m);
  };
  for (int k = 0; k < 3; ++k) tige(k, bois);
  for (std::size_t k = 3; k < RESERVE_TIGES; ++k) tige(static_cast<double>(k), Matiere{});
  tige(-1, Matiere{});
  tige(-2, Matiere{});
  tige(-3, Matiere{});
  tiges.tige({{0, 0, 0}, {0, 1, 0}, 0, {0, 0, 1}, 0}, {0, 1, 0}, bois);  // rayon nul : rien
  tiges.vide();
  Flux out;
  g.ecris(out, {1, 1, 1}, {0, 0, 0}, {0, 0, 0},
          [&](PartieGlb p, const Glb::Recoit& r) { r(flux[p]->contenu()); });
  const std::string f = out.contenu();
  const std::string ext = "\"extensions\":{\"EXT_mesh_gpu_instancing\":{\"attributes\":";
  for (const std::string& attendu :
       {"{\"mesh\":0," + ext + "{\"TRANSLATION\":3,\"ROTATION\":4,\"SCALE\":5}}}}",
        "{\"mesh\":1," + ext + "{\"TRANSLATION\":6,\"ROTATION\":7,\"SCALE\":8}}}}",
        "{\"mesh\":1," + ext + "{\"TRANSLATION\":9,\"ROTATION\":10,\"SCALE\":11}}}}",
        std::string("{\"bufferView\":3,\"componentType\":5126,\"type\":\"VEC3\",\"count\":3}"),
        std::string("{\"bufferView\":7,\"componentType\":5122,\"normalized\":true,"
                    "\"type\":\"VEC4\",\"count\":65533}"),
        std::string("{\"bufferView\":11,\"componentType\":5126,\"type\":\"VEC3\",\"count\":3}"),
        std::string("\"meshes\":[{\"name\":\"Tige\",\"primitives\":[{\"attributes\":"
                    "{\"POSITION\":0,\"NORMAL\":1},\"indices\":2,\"material\":0}]},"
                    "{\"name\":\"Tige\",\"primitives\":[{\"attributes\":"
                    "{\"POSITION\":0,\"NORMAL\":1},\"indices\":2,\"material\":1}]}]"),
        ",{\"byteLength\":" + std::to_string(32 * (RESERVE_TIGES + 3)) +
            ",\"extensions\":{\"EXT_meshopt_compression\":{\"fallback\":true}}}]",
        std::string("\"extensionsRequired\":[\"EXT_mesh_gpu_instancing\","
                    "\"EXT_meshopt_compression\",\"KHR_mesh_quantization\"]")})
    EXPECT_NE(f.find(attendu), std::string::npos) << attendu;
  EXPECT_EQ(f.find("\"TRANSLATION\":12"), std::string::npos);
}
