/*
 * Supplies ready-made meshes for named objects, their default material names, and the frames that
 * place objects and discs. The meshes are built in the frame of a unit stem, and repere_tige gives
 * the three axes that carry them onto a real one, scaled by its length. repere_disque instead
 * gives unit axes, which the caller multiplies by the radius.
 */
#include "scene/formes.hpp"

#include <cmath>

#include "base/erreur.hpp"

namespace {

constexpr double PI = 3.14159265358979323846;

// Each ring has cotes + 1 vertices, the last repeating the place of the first, so 12 sides and 8
// stages give 9 × 13 = 117 vertices.
Forme sphere_unite(Pos c, double r, int cotes, int etages) {
  Forme f;
  for (int e = 0; e <= etages; ++e) {
    const double phi = PI * e / etages;
    for (int k = 0; k <= cotes; ++k) {
      const double th = 2 * PI * k / cotes;
      const Dir n{std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
      f.s.push_back({c.x + r * n.x, c.y + r * n.y, c.z + r * n.z});
      f.n.push_back(n);
    }
  }
  for (int e = 0; e < etages; ++e)
    for (int k = 0; k < cotes; ++k) {
      const auto a = static_cast<std::uint32_t>(e * (cotes + 1) + k), b = a + cotes + 1;
      // At each pole a ring shrinks to a point, so one triangle of each pair would be flat and is
      // left out: 12 sides and 8 stages give 168 triangles.
      if (e > 0) f.i.insert(f.i.end(), {a, b, a + 1});
      if (e + 1 < etages) f.i.insert(f.i.end(), {a + 1, b, b + 1});
    }
  return f;
}

}  // namespace

Forme forme_objet(const std::string& nom) {
  if (nom == "Feuille") {
    // Un limbe en losange, un peu creusé.
    return {{{0, 0, 0}, {0.22, 0.4, 0.03}, {0, 1, 0}, {-0.22, 0.4, 0.03}, {0, 0.45, -0.02}},
            {{0, 0, 1}, {0.1, 0, 0.995}, {0, 0, 1}, {-0.1, 0, 0.995}, {0, 0, 1}},
            {0, 1, 4, 4, 1, 2, 0, 4, 3, 4, 2, 3}};
  }
  if (nom == "Fleur") {
    // Cinq pétales en étoile autour du bout de la tige, face vers +y.
    Forme f;
    f.s.push_back({0, 0.85, 0});
    f.n.push_back({0, 1, 0});
    for (int k = 0; k < 10; ++k) {
      // Even k makes a petal tip at radius 0.45, odd k a hollow at 0.12, so ten points draw five
      // petals.
      const double th = 2 * PI * k / 10, r = k % 2 ? 0.12 : 0.45;
      f.s.push_back({r * std::cos(th), 0.85 + (k % 2 ? 0 : 0.05), r * std::sin(th)});
      f.n.push_back({0, 1, 0});
    }
    // The modulo closes the star: k = 9 gives the triangle 0, 10, 1.
    for (std::uint32_t k = 0; k < 10; ++k) f.i.insert(f.i.end(), {0, 1 + k, 1 + (k + 1) % 10});
    return f;
  }
  if (nom == "Fruit") return sphere_unite({0, 0.55, 0}, 0.42, 12, 8);
  if (nom == "@O") return sphere_unite({0, 0, 0}, 1, 12, 8);
  // Tout autre objet : une petite pyramide qui porte son nom.
  const double c = 0.15;
  Forme f;
  const Pos p[4] = {{0, 0.3, 0}, {c, 0, c}, {-c, 0, c}, {0, 0, -c}};
  const int t[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}};
  for (const auto& tri : t) {
    const Pos a = p[tri[0]], b = p[tri[1]], d = p[tri[2]];
    const Dir u{b.x - a.x, b.y - a.y, b.z - a.z}, v{d.x - a.x, d.y - a.y, d.z - a.z};
    Dir n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const double l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    n = {n.x / l, n.y / l, n.z / l};
    // Vertices are repeated for each face, twelve in all, because a shared corner could hold only
    // one normal and the faces would not look flat.
    for (int k = 0; k < 3; ++k) {
      f.i.push_back(static_cast<std::uint32_t>(f.s.size()));
      f.s.push_back(p[tri[k]]);
      f.n.push_back(n);
    }
  }
  return f;
}

std::string_view matiere_de_forme(const std::string& nom) {
  if (nom == "Feuille") return "Texture_feuille";
  if (nom == "Fleur") return "Texture_fleur";
  if (nom == "Fruit") return "Texture_fruit";
  return "Ecorce";
}

bool repere_tige(const Tige& t, Dir& x, Dir& y, Dir& z) {
  y = {t.fin.x - t.debut.x, t.fin.y - t.debut.y, t.fin.z - t.debut.z};
  const double l = std::sqrt(y.x * y.x + y.y * y.y + y.z * y.z);
  // Written as a negation so that a NaN length is refused too. y has already been changed when
  // this returns false.
  if (!(l > 1e-9) || !std::isfinite(l)) return false;
  const Dir u{y.x / l, y.y / l, y.z / l};
  Dir n = t.normale;
  double k = n.x * u.x + n.y * u.y + n.z * u.z;
  // Removes from the normal its part along the step. For a step (0,2,0) and a normal (0,1,1), k is
  // 1 and z becomes (0,0,1), then (0,0,2) once scaled; x is (2,0,0).
  z = {n.x - k * u.x, n.y - k * u.y, n.z - k * u.z};
  double lz = std::sqrt(z.x * z.x + z.y * z.y + z.z * z.z);
  if (!(lz > 1e-9)) {
    // The x axis serves unless the step lies close to it, so the new remainder cannot vanish.
    n = std::fabs(u.x) < 0.9 ? Dir{1, 0, 0} : Dir{0, 1, 0};
    k = n.x * u.x + n.y * u.y + n.z * u.z;
    z = {n.x - k * u.x, n.y - k * u.y, n.z - k * u.z};
    lz = std::sqrt(z.x * z.x + z.y * z.y + z.z * z.z);
  }
  z = {z.x / lz * l, z.y / lz * l, z.z / lz * l};
  x = {(u.y * z.z - u.z * z.y), (u.z * z.x - u.x * z.z), (u.x * z.y - u.y * z.x)};
  return true;
}

bool repere_disque(Pos c, Dir n, double r, Dir& k, Dir& a, Dir& b) {
  // Comes before the null test, so that a NaN stops the run instead of passing for an empty disc.
  if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z) || !std::isfinite(r) ||
      !std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z))
    echec(MESSAGE_NON_FINI);
  const double ln = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (!(ln > 0) || !(std::fabs(r) > 0)) return false;
  k = {n.x / ln, n.y / ln, n.z / ln};
  const Dir axe = std::fabs(k.x) < 0.9 ? Dir{1, 0, 0} : Dir{0, 1, 0};
  a = prodVect(k, axe);
  const double la = std::sqrt(prodScal(a, a));
  a = {a.x / la, a.y / la, a.z / la};
  // k and a are unit and orthogonal, so b needs no normalising, and a × b gives back k.
  b = prodVect(k, a);
  return true;
}
