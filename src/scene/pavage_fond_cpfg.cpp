/*
 * Turns the primitives of a background scene into triangles in model coordinates and lists points
 * that bound them. Solids are first built around their own origin in a Local, then pave_fond_cpfg
 * moves vertices by the matrix and normals by its cofactors, and flips the triangles under a
 * mirror. Polygons and strips go the other way: their points are placed first and contours derives
 * flat normals from the result, so no correction follows. bornes_fond_cpfg reads the same layout
 * of numbers per kind and must change along with it.
 */
#include "scene/pavage_fond_cpfg.hpp"

#include <algorithm>
#include <cmath>

namespace {

constexpr double PI = 3.141592653589793;
constexpr std::uint32_t MERIDIENS = 16, PARALLELES = 8;

using Matrice = std::array<double, 16>;

// A zero, NaN or infinite length yields sinon, so callers get a usable direction, up by default.
Dir unitaire(Dir v, Dir sinon = {0, 1, 0}) {
  const double l = std::sqrt(prodScal(v, v));
  return l > 0 && std::isfinite(l) ? Dir{v.x / l, v.y / l, v.z / l} : sinon;
}

// La normale de Newell d'un contour (nulle s'il est dégénéré).
Dir newell(const std::vector<Pos>& s, std::size_t debut, std::size_t n) {
  // A unit square in the xy plane, counter-clockwise from the origin, gives (0, 0, 2): twice the
  // area, along the normal.
  Dir r{0, 0, 0};
  for (std::size_t i = 0; i < n; ++i) {
    const Pos a = s[debut + i], b = s[debut + (i + 1) % n];
    r.x += (a.y - b.y) * (a.z + b.z);
    r.y += (a.z - b.z) * (a.x + b.x);
    r.z += (a.x - b.x) * (a.y + b.y);
  }
  return r;
}

// Les cofacteurs de la partie 3 × 3 (le déterminant fois l'inverse
// transposée), par lignes, et le déterminant.
struct Cofacteurs {
  double c[9];
  double det;
};
Cofacteurs cofacteurs(const Matrice& m) {
  auto a = [&](int i, int j) { return m[j * 4 + i]; };  // ligne i, colonne j
  Cofacteurs r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Cyclic indices bring the sign of each cofactor with them, so no alternating factor is
      // needed.
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      r.c[i * 3 + j] = a(i1, j1) * a(i2, j2) - a(i1, j2) * a(i2, j1);
    }
  r.det = a(0, 0) * r.c[0] + a(0, 1) * r.c[1] + a(0, 2) * r.c[2];
  return r;
}

// La construction locale d'une primitive.
struct Local {
  PavageFondCpfg p;
  void sommet(Pos s, Dir n) {
    p.sommets.push_back(s);
    p.normales.push_back(n);
  }
  std::uint32_t n() const { return static_cast<std::uint32_t>(p.sommets.size()); }
  void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    p.triangles.insert(p.triangles.end(), {a, b, c});
  }
  // Un quadrilatère plan de centre c, normale u × v, demi-côtés hu, hv.
  void face(Pos c, Dir u, Dir v, double hu, double hv) {
    const Dir nn = prodVect(u, v);
    const std::uint32_t k = n();
    // The corners turn counter-clockwise seen from the tip of nn, so both triangles face the
    // normal.
    for (const auto& [su, sv] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
      sommet({c.x + u.x * su * hu + v.x * sv * hv, c.y + u.y * su * hu + v.y * sv * hv,
              c.z + u.z * su * hu + v.z * sv * hv},
             nn);
    triangle(k, k + 1, k + 2);
    triangle(k, k + 2, k + 3);
  }
};

void sphere(Local& l, double r) {
  // The last column repeats the first (j = 16 lands on j = 0), so j + 1 needs no wrap: 9 × 17 =
  // 153 vertices for 224 triangles.
  for (std::uint32_t i = 0; i <= PARALLELES; ++i)
    for (std::uint32_t j = 0; j <= MERIDIENS; ++j) {
      const double t = PI * i / PARALLELES, f = 2 * PI * j / MERIDIENS;
      const Dir n{std::sin(t) * std::cos(f), std::cos(t), std::sin(t) * std::sin(f)};
      l.sommet({n.x * r, n.y * r, n.z * r}, n);
    }
  for (std::uint32_t i = 0; i < PARALLELES; ++i)
    for (std::uint32_t j = 0; j < MERIDIENS; ++j) {
      const std::uint32_t a = i * (MERIDIENS + 1) + j, b = a + MERIDIENS + 1;
      if (i + 1 < PARALLELES) l.triangle(a, b + 1, b);  // pas aux pôles : dégénérés
      if (i > 0) l.triangle(a, a + 1, b + 1);
    }
}

// Le cône (r1 en bas, r2 en haut, hauteur h le long de +y), ses fonds.
void cone(Local& l, double r1, double r2, double h) {
  for (const bool haut : {false, true}) {
    const double r = haut ? r2 : r1, y = haut ? h : 0;
    // A pointed end has no disc. The discs have their own vertices, since their normals differ
    // from the side's and the edge must stay sharp.
    if (!(std::fabs(r) > 0)) continue;
    const Dir n{0, haut ? 1.0 : -1.0, 0};
    const std::uint32_t c = l.n();
    l.sommet({0, y, 0}, n);
    for (std::uint32_t j = 0; j <= MERIDIENS; ++j) {
      const double f = 2 * PI * j / MERIDIENS;
      l.sommet({r * std::cos(f), y, r * std::sin(f)}, n);
    }
    for (std::uint32_t j = 0; j < MERIDIENS; ++j)
      haut ? l.triangle(c, c + j + 2, c + j + 1) : l.triangle(c, c + j + 1, c + j + 2);
  }
  if (!(std::fabs(h) > 0)) return;
  const std::uint32_t k = l.n();
  for (std::uint32_t j = 0; j <= MERIDIENS; ++j) {
    const double f = 2 * PI * j / MERIDIENS, co = std::cos(f), si = std::sin(f);
    // Perpendicular to the slope: its product with (co (r2 - r1), h, si (r2 - r1)) is h (r2 - r1)
    // + h (r1 - r2) = 0. For a cylinder the y part vanishes.
    const Dir n = unitaire({co * h, r1 - r2, si * h});
    l.sommet({r1 * co, 0, r1 * si}, n);
    l.sommet({r2 * co, h, r2 * si}, n);
  }
  for (std::uint32_t j = 0; j < MERIDIENS; ++j) {
    const std::uint32_t a = k + 2 * j, b = a + 2, c = b + 1, d = a + 1;
    l.triangle(a, d, b);
    l.triangle(b, d, c);
  }
}

void boite(Local& l, double a, double b, double c) {
  const Dir x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  // The order of the axes makes u × v point outward, y × z = +x and z × y = -x, and the half sizes
  // swap with it.
  l.face({a / 2, 0, 0}, y, z, b / 2, c / 2);
  l.face({-a / 2, 0, 0}, z, y, c / 2, b / 2);
  l.face({0, b / 2, 0}, z, x, c / 2, a / 2);
  l.face({0, -b / 2, 0}, x, z, a / 2, c / 2);
  l.face({0, 0, c / 2}, x, y, a / 2, b / 2);
  l.face({0, 0, -c / 2}, y, x, b / 2, a / 2);
}

// Des contours déjà placés (polygone : un ; bande : ses quadrilatères),
// chacun en éventail, de sa normale de Newell ; un contour dégénéré, rien.
void contours(PavageFondCpfg& p, const std::vector<Pos>& s, std::size_t cote) {
  for (std::size_t d = 0; d + cote <= s.size(); d += cote) {
    const Dir n = newell(s, d, cote);
    if (!(prodScal(n, n) > 0)) continue;
    const auto k = static_cast<std::uint32_t>(p.sommets.size());
    for (std::size_t i = 0; i < cote; ++i) {
      p.sommets.push_back(s[d + i]);
      p.normales.push_back(unitaire(n));
    }
    for (std::uint32_t i = 1; i + 1 < cote; ++i)
      p.triangles.insert(p.triangles.end(), {k, k + i, k + i + 1});
  }
}

}  // namespace

// The matrix is column-major, with the translation in 12 to 14; its fourth row is not read, so
// there is no perspective divide.
Pos place_fond_cpfg(const std::array<double, 16>& m, Pos p) {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
          m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

PavageFondCpfg pave_fond_cpfg(const PrimitiveFondCpfg& p) {
  const Cofacteurs c = cofacteurs(p.matrice);
  // Negated so that a NaN determinant is refused along with zero.
  if (!(std::fabs(c.det) > 0) || !std::isfinite(c.det)) return {};
  const std::vector<double>& v = p.nombres;
  using P = PrimitiveFondCpfg;
  if (p.genre == P::polygone || p.genre == P::maillage) {
    std::vector<Pos> s;
    for (std::size_t i = 0; i + 2 < v.size(); i += 3)
      s.push_back(place_fond_cpfg(p.matrice, {v[i], v[i + 1], v[i + 2]}));
    if (p.genre == P::maillage) {
      // La bande : les paires de sommets, chaque quadrilatère 2k, 2k+1, 2k+3, 2k+2.
      std::vector<Pos> q;
      // Swapping the last pair walks round the edge instead of crossing it. Six points give the
      // quads 0, 1, 3, 2 and 2, 3, 5, 4.
      for (std::size_t k = 0; 2 * k + 3 < s.size(); ++k)
        q.insert(q.end(), {s[2 * k], s[2 * k + 1], s[2 * k + 3], s[2 * k + 2]});
      s = std::move(q);
    }
    PavageFondCpfg r;
    contours(r, s, p.genre == P::polygone ? s.size() : 4);
    return r;
  }
  Local l;
  switch (p.genre) {
    case P::rectangle: l.face({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, v[1] / 2, v[0] / 2); break;
    case P::boite: boite(l, v[0], v[1], v[2]); break;
    case P::cone: cone(l, v[0], v[1], v[2]); break;
    case P::cylindre: cone(l, v[0], v[0], v[1]); break;
    default: sphere(l, v[0]);
  }
  // Placés : les sommets par la matrice, les normales par ses cofacteurs
  // (au signe du déterminant), les triangles retournés par un miroir.
  const double signe = c.det < 0 ? -1 : 1;
  for (std::size_t i = 0; i < l.p.sommets.size(); ++i) {
    l.p.sommets[i] = place_fond_cpfg(p.matrice, l.p.sommets[i]);
    const Dir n = l.p.normales[i];
    // The cofactors are the inverse transpose times det, so only the sign needs care before
    // unitaire. For a mirror in x, det = -1 and the diagonal cofactors are 1, -1, -1: the normal
    // (1, 0, 0) becomes (-1, 0, 0).
    l.p.normales[i] = unitaire({signe * (c.c[0] * n.x + c.c[1] * n.y + c.c[2] * n.z),
                                signe * (c.c[3] * n.x + c.c[4] * n.y + c.c[5] * n.z),
                                signe * (c.c[6] * n.x + c.c[7] * n.y + c.c[8] * n.z)});
  }
  // A mirror reverses the winding; swapping two indices makes it agree with the normals again.
  if (c.det < 0)
    for (std::size_t i = 0; i < l.p.triangles.size(); i += 3)
      std::swap(l.p.triangles[i + 1], l.p.triangles[i + 2]);
  return l.p;
}

void bornes_fond_cpfg(const PrimitiveFondCpfg& p, const std::function<void(Pos)>& point) {
  const std::vector<double>& v = p.nombres;
  using P = PrimitiveFondCpfg;
  if (p.genre == P::polygone || p.genre == P::maillage) {
    for (std::size_t i = 0; i + 2 < v.size(); i += 3)
      point(place_fond_cpfg(p.matrice, {v[i], v[i + 1], v[i + 2]}));
    return;
  }
  Pos bas{}, haut{};
  switch (p.genre) {
    case P::rectangle: bas = {-v[0] / 2, 0, -v[1] / 2}, haut = {v[0] / 2, 0, v[1] / 2}; break;
    case P::boite:
      bas = {-v[0] / 2, -v[1] / 2, -v[2] / 2}, haut = {v[0] / 2, v[1] / 2, v[2] / 2};
      break;
    case P::cone:
    case P::cylindre: {
      const double r = std::max(std::fabs(v[0]), p.genre == P::cone ? std::fabs(v[1]) : 0.0);
      const double h = v[p.genre == P::cone ? 2 : 1];
      // h may be negative: radii 2 and 1 with h = -3 give y from -3 to 0, and x and z from -2 to
      // 2.
      bas = {-r, std::min(h, 0.0), -r}, haut = {r, std::max(h, 0.0), r};
      break;
    }
    default:
      bas = {-std::fabs(v[0]), -std::fabs(v[0]), -std::fabs(v[0])},
      haut = {std::fabs(v[0]), std::fabs(v[0]), std::fabs(v[0])};
  }
  // Bits 0, 1 and 2 of k choose the side in x, y and z: 5 is haut.x, bas.y, haut.z. The map is
  // affine, so the hull of the placed corners holds the placed primitive.
  for (int k = 0; k < 8; ++k)
    point(place_fond_cpfg(
        p.matrice, {k & 1 ? haut.x : bas.x, k & 2 ? haut.y : bas.y, k & 4 ? haut.z : bas.z}));
}
