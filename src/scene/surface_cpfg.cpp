/*
 * Turns cpfg surfaces into indexed triangles with normals and texture coordinates.
 * maille_surface_cpfg picks one grid size for the whole surface, samples its patches into separate
 * grids and blends normals along shared borders. It then copies the grids into groups keyed by
 * front and back colour, so whatever edits a grid has to run before that copy. A surface without
 * patches takes its stored triangles instead. maille_carreau_cpfg reuses the sampling for one
 * patch, once its control points are in Bézier form.
 */
#include "scene/surface_cpfg.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>

namespace {

// Les polynômes de Bernstein de degré 3 en t, et leurs dérivées.
void bernstein(double t, double (&b)[4], double (&d)[4]) {
  // The weights sum to 1 and the derivatives to 0. At t = 0 they are 1, 0, 0, 0 and -3, 3, 0, 0,
  // so a patch passes through its corner points.
  const double s = 1 - t;
  b[0] = s * s * s;
  b[1] = 3 * t * s * s;
  b[2] = 3 * t * t * s;
  b[3] = t * t * t;
  d[0] = -3 * s * s;
  d[1] = 3 * s * s - 6 * t * s;
  d[2] = 6 * t * s - 3 * t * t;
  d[3] = 3 * t * t;
}

// Le point du carreau en (u le long des colonnes, v le long des lignes),
// et ses tangentes selon u et v.
void evalue(const CarreauCpfg& c, double u, double v, Pos& p, Dir& du, Dir& dv) {
  // Rows are weighted by v and columns by u; a tangent uses the derivative weights on its own axis
  // and the plain ones on the other.
  double bu[4], du_[4], bv[4], dv_[4];
  bernstein(u, bu, du_);
  bernstein(v, bv, dv_);
  p = {0, 0, 0};
  du = dv = {0, 0, 0};
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) {
      const Pos& q = c.points[4 * static_cast<std::size_t>(r) + static_cast<std::size_t>(k)];
      const double a = bv[r] * bu[k], b = bv[r] * du_[k], e = dv_[r] * bu[k];
      p = {p.x + a * q.x, p.y + a * q.y, p.z + a * q.z};
      du = {du.x + b * q.x, du.y + b * q.y, du.z + b * q.z};
      dv = {dv.x + e * q.x, dv.y + e * q.y, dv.z + e * q.z};
    }
}

double longueur(Dir v) { return std::sqrt(prodScal(v, v)); }

// La normale en (u, v) : du × dv ; là où une tangente s'annule (un bord
// réduit à un point), celle d'un point un peu vers l'intérieur.
Dir normale(const CarreauCpfg& c, double u, double v) {
  // Step 0 samples the exact point; the next ones move it toward the centre, so u = 0 becomes
  // 0.00005 and then 0.005.
  for (double pas : {0.0, 1e-4, 1e-2}) {
    Pos p;
    Dir du, dv;
    evalue(c, u + (0.5 - u) * pas, v + (0.5 - v) * pas, p, du, dv);
    const Dir n = prodVect(du, dv);
    const double l = longueur(n);
    if (l > 0 && std::isfinite(l)) return {n.x / l, n.y / l, n.z / l};
  }
  return {0, 0, 1};  // un carreau réduit à une ligne ou un point
}

// La grille d'un carreau : (ns + 1) × (nt + 1) sommets, ligne par ligne.
struct Grille {
  std::vector<Pos> s;
  std::vector<Dir> n;
  std::vector<std::array<float, 2>> uv;
};

// ns and nt must be at least 1 because they divide the indices. Vertex (i, j) lands at j * (ns +
// 1) + i, the layout au_bord and ajoute_grille rely on.
Grille grille(const CarreauCpfg& c, std::uint32_t ns, std::uint32_t nt) {
  Grille g;
  for (std::uint32_t j = 0; j <= nt; ++j)
    for (std::uint32_t i = 0; i <= ns; ++i) {
      const double u = static_cast<double>(i) / ns, v = static_cast<double>(j) / nt;
      Pos p;
      Dir du, dv;
      evalue(c, u, v, p, du, dv);
      g.s.push_back(p);
      g.n.push_back(normale(c, u, v));
      g.uv.push_back({static_cast<float>(u), static_cast<float>(v)});
    }
  return g;
}

bool au_bord(std::size_t k, std::uint32_t ns, std::uint32_t nt) {
  const std::size_t i = k % (ns + 1), j = k / (ns + 1);
  return i == 0 || j == 0 || i == ns || j == nt;
}

// Les normales des bords, moyennées avec celles des sommets des carreaux
// voisins qui tombent au même point (à eps près).
void lisse(const SurfaceCpfg& s, std::vector<Grille>& g, std::uint32_t ns, std::uint32_t nt,
           double eps) {
  // try_emplace keeps the first patch when two share a name.
  std::map<std::string, std::size_t> rang;
  for (std::size_t k = 0; k < s.carreaux.size(); ++k) rang.try_emplace(s.carreaux[k].nom, k);
  std::vector<std::vector<Dir>> somme(g.size());
  // The sums are kept apart from g, so the loops below still read unblended normals and one
  // patch's result does not feed the next.
  for (std::size_t a = 0; a < g.size(); ++a) somme[a] = g[a].n;
  for (std::size_t a = 0; a < g.size(); ++a)
    for (const std::string& v : s.carreaux[a].voisins) {
      const auto it = rang.find(v);
      // The skipped names are the ~ placeholder, unknown ones and the patch itself, whose normals
      // are already in the sum.
      if (v == "~" || it == rang.end() || it->second == a) continue;
      const Grille& b = g[it->second];
      for (std::size_t i = 0; i < g[a].s.size(); ++i) {
        if (!au_bord(i, ns, nt)) continue;
        for (std::size_t j = 0; j < b.s.size(); ++j) {
          const Pos p = g[a].s[i], q = b.s[j];
          if (!au_bord(j, ns, nt) || std::fabs(p.x - q.x) > eps || std::fabs(p.y - q.y) > eps ||
              std::fabs(p.z - q.z) > eps)
            continue;
          // Un voisin tourné à l'envers compte du même côté.
          const double k = prodScal(b.n[j], g[a].n[i]) < 0 ? -1 : 1;
          Dir& m = somme[a][i];
          m = {m.x + k * b.n[j].x, m.y + k * b.n[j].y, m.z + k * b.n[j].z};
        }
      }
    }
  for (std::size_t a = 0; a < g.size(); ++a)
    for (std::size_t i = 0; i < g[a].n.size(); ++i) {
      const Dir m = somme[a][i];
      // Normals that cancel out leave a zero sum; the vertex then keeps its own.
      const double l = longueur(m);
      if (l > 0) g[a].n[i] = {m.x / l, m.y / l, m.z / l};
    }
}

// Les (u, v) de la surface entière : x et y rapportés à la boîte des points.
void uv_surface(const SurfaceCpfg& s, std::vector<Grille>& g) {
  // The limits start reversed so the first point replaces them. A Bézier patch stays inside the
  // hull of its control points, so the results stay within 0 and 1 up to rounding. With x from -2
  // to 6, a vertex at x = 0 gets u = 0.25.
  double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
  for (const CarreauCpfg& c : s.carreaux)
    for (const Pos& p : c.points) {
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
  const double lx = x1 > x0 ? x1 - x0 : 1, ly = y1 > y0 ? y1 - y0 : 1;
  for (Grille& x : g)
    for (std::size_t k = 0; k < x.s.size(); ++k)
      x.uv[k] = {static_cast<float>((x.s[k].x - x0) / lx),
                 static_cast<float>((x.s[k].y - y0) / ly)};
}

// Finds the group of this colour pair or appends it, negative colours counting as 0. The reference
// points into m.groupes, so a later call that appends may invalidate it.
GroupeSurfaceCpfg& groupe(MailleSurfaceCpfg& m, std::int32_t couleur, std::int32_t dessous = 0) {
  couleur = std::max(couleur, 0);
  dessous = std::max(dessous, 0);
  for (GroupeSurfaceCpfg& g : m.groupes)
    if (g.couleur == couleur && g.couleur_dessous == dessous) return g;
  m.groupes.push_back({couleur, {}, dessous});
  return m.groupes.back();
}

void triangles(const SurfaceCpfg& s, MailleSurfaceCpfg& m) {
  // Un fichier sans carreau ni triangle ne trace rien : un mesh2 sans
  // sommet, POV-Ray le refuse, et un accesseur glTF vide est invalide.
  if (s.triangles.empty()) return;
  GroupeSurfaceCpfg& g = groupe(m, 0);
  // One triangle with coordinates is enough to store them for the whole group, which keeps uv as
  // long as the vertex list.
  bool uv = false;
  for (const TriangleCpfg& t : s.triangles) uv = uv || t.uv;
  for (const TriangleCpfg& t : s.triangles)
    for (int i = 0; i < 3; ++i) {
      g.forme.i.push_back(static_cast<std::uint32_t>(g.forme.s.size()));
      g.forme.s.push_back(t.s[i]);
      g.forme.n.push_back(t.n[i]);
      if (uv) g.forme.uv.push_back(t.t[i]);
    }
}

// Les points de Bézier d'un segment cubique de quatre points : B-spline
// uniforme (sorte 2) ou Cardinal de tension 1/2 (sorte 3).
void en_bezier(std::uint8_t sorte, Pos* q, std::size_t pas) {
  // The points are copied first because the results overwrite them in place. pas is 1 along a row
  // and 4 down a column; another sorte leaves the points unchanged.
  const Pos a = q[0], b = q[pas], c = q[2 * pas], d = q[3 * pas];
  auto m = [](double x, Pos u, double y, Pos v, double z, Pos w, double k) {
    return Pos{(x * u.x + y * v.x + z * w.x) / k, (x * u.y + y * v.y + z * w.y) / k,
               (x * u.z + y * v.z + z * w.z) / k};
  };
  // Evenly spaced values 0, 6, 12, 18 become 6, 8, 10, 12 in both branches.
  if (sorte == 2) {
    q[0] = m(1, a, 4, b, 1, c, 6);
    q[pas] = m(2, b, 1, c, 0, d, 3);
    q[2 * pas] = m(1, b, 2, c, 0, d, 3);
    q[3 * pas] = m(1, b, 4, c, 1, d, 6);
  } else if (sorte == 3) {
    q[0] = b;
    q[pas] = m(6, b, 1, c, -1, a, 6);
    q[2 * pas] = m(6, c, 1, b, -1, d, 6);
    q[3 * pas] = c;
  }
}

void ajoute_grille(Forme& f, const Grille& g, std::uint32_t ns, std::uint32_t nt) {
  const auto base = static_cast<std::uint32_t>(f.s.size());
  f.s.insert(f.s.end(), g.s.begin(), g.s.end());
  f.n.insert(f.n.end(), g.n.begin(), g.n.end());
  f.uv.insert(f.uv.end(), g.uv.begin(), g.uv.end());
  for (std::uint32_t j = 0; j < nt; ++j)
    for (std::uint32_t i = 0; i < ns; ++i) {
      // a and b lie on row j, c and d on the next. With ns = 2 and base 0 the first cell gives 0 1
      // 3 and 1 4 3, both turning from u toward v, in agreement with the normal du × dv.
      const std::uint32_t a = base + j * (ns + 1) + i, b = a + 1, c = a + ns + 1, d = c + 1;
      f.i.insert(f.i.end(), {a, b, c, b, d, c});
    }
}

}  // namespace

Forme maille_carreau_cpfg(const CarreauLSystemeCpfg& c, std::uint32_t s, std::uint32_t t) {
  CarreauCpfg b;
  b.points = c.points;
  bool plat = true;
  for (const Pos& p : b.points) plat = plat && memes_bits(p, b.points[0]);
  if (plat) return {};
  // Les lignes, puis les colonnes.
  for (std::size_t r = 0; r < 4; ++r) en_bezier(c.sorte, &b.points[4 * r], 1);
  for (std::size_t k = 0; k < 4; ++k) en_bezier(c.sorte, &b.points[k], 4);
  Forme f;
  // The lower bound of 1 prevents a division by zero in grille.
  s = std::clamp<std::uint32_t>(s, 1, DECOUPE_SURFACE_CPFG_MAX);
  t = std::clamp<std::uint32_t>(t, 1, DECOUPE_SURFACE_CPFG_MAX);
  ajoute_grille(f, grille(b, s, t), s, t);
  return f;
}

MailleSurfaceCpfg maille_surface_cpfg(const SurfaceCpfg& s, bool par_surface) {
  MailleSurfaceCpfg m;
  m.id = s.id;
  m.ligne = s.ligne;
  if (s.carreaux.empty()) {
    triangles(s, m);
    return m;
  }
  // The first nonzero value wins, and the cap is applied last. The patches share one ns and nt
  // because lisse tests the borders of both neighbours with a single pair.
  const std::uint32_t ns = std::min(s.s             ? s.s
                                    : s.precision_s ? s.precision_s
                                                    : DECOUPE_SURFACE_CPFG,
                                    DECOUPE_SURFACE_CPFG_MAX);
  const std::uint32_t nt = std::min(s.t             ? s.t
                                    : s.precision_t ? s.precision_t
                                                    : DECOUPE_SURFACE_CPFG,
                                    DECOUPE_SURFACE_CPFG_MAX);
  std::vector<Grille> g;
  double etendue = 0;
  for (const CarreauCpfg& c : s.carreaux) {
    g.push_back(grille(c, ns, nt));
    for (const Pos& p : c.points)
      etendue = std::max({etendue, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
  }
  // The tolerance follows the largest coordinate: 50 gives 0.00005. The floor keeps it above zero
  // when the points are all at the origin.
  lisse(s, g, ns, nt, 1e-6 * std::max(etendue, 1e-300));
  if (par_surface) uv_surface(s, g);
  // Le groupe de la tortue d'abord, s'il y en a un.
  for (const CarreauCpfg& c : s.carreaux)
    if (c.couleur_dessus <= 0 && c.couleur_dessous <= 0) groupe(m, 0);
  for (std::size_t k = 0; k < s.carreaux.size(); ++k) {
    const CarreauCpfg& c = s.carreaux[k];
    ajoute_grille(groupe(m, c.couleur_dessus, c.couleur_dessous).forme, g[k], ns, nt);
  }
  return m;
}

std::vector<MailleSurfaceCpfg> maille_surfaces_cpfg(const std::vector<SurfaceCpfg>& v,
                                                    bool par_surface) {
  std::vector<MailleSurfaceCpfg> r;
  r.reserve(v.size());
  for (const SurfaceCpfg& s : v) r.push_back(maille_surface_cpfg(s, par_surface));
  return r;
}

const MailleSurfaceCpfg* maille_cpfg(const std::vector<MailleSurfaceCpfg>& v, unsigned char c,
                                     bool ligne) {
  // Searching from the end makes the last surface win when an id is repeated. The pointer refers
  // into v and is valid only while that element stays in place.
  for (auto it = v.rbegin(); it != v.rend(); ++it)
    if (it->id == c && it->ligne == ligne) return &*it;
  return nullptr;
}

std::string nom_surface_cpfg(unsigned char id, bool ligne, std::int32_t couleur,
                             std::int32_t dessous) {
  // Id a with colours 3 and 5 gives Cpfg_Surface_a_3_d5, with 3 and 3 Cpfg_Surface_a_3. Id #
  // without colours gives Cpfg_Surface_35.
  std::string n = ligne ? "Cpfg_Ligne_" : "Cpfg_Surface_";
  if (std::isalnum(id))
    n += static_cast<char>(id);
  else
    n += std::to_string(id);
  if (couleur) n += "_" + std::to_string(couleur);
  if (dessous && dessous != couleur) n += "_d" + std::to_string(dessous);
  return n;
}
