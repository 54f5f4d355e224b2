/*
 * Writes the background primitives of a model either as POV-Ray text or as glTF triangles, and
 * reports the points that bound them. For POV-Ray there are two paths: solids keep their own shape
 * under a matrix, while polygons, rectangles and strips have their vertices placed first and go
 * out as polygons. The glTF path hands each primitive to the tiling code and stores the result
 * with its material.
 */
#include "scene/fond_cpfg.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "scene/pavage_fond_cpfg.hpp"
#include "scene/pov.hpp"
#include "scene/pov_cpfg.hpp"
#include "scene/primitives_cpfg.hpp"

namespace {

using P = PrimitiveFondCpfg;

// Le texte d'une primitive sous sa matrice, vide si elle est dégénérée.
std::string texte_pose(const P& p) {
  // The meaning of nombres depends on genre: radius for a sphere; radius then height for a
  // cylinder; two radii then height for a cone; three sizes for the box. The returned text leaves
  // its brace open, for the caller to add the texture and close it.
  const std::vector<double>& v = p.nombres;
  const std::string o = "<0.000000,0.000000,0.000000>";
  std::string t;
  switch (p.genre) {
    case P::sphere:
      // Zero is judged on the written number, since a radius that rounds to zero is as degenerate
      // in the text as a true zero.
      if (nombre_pov_cpfg(std::fabs(v[0])) == "0.000000") return {};
      t = "\tsphere { " + o + " , " + nombre_pov_cpfg(std::fabs(v[0]));
      break;
    case P::cylindre:
    case P::cone: {
      const bool cyl = p.genre == P::cylindre;
      const std::string h = nombre_pov_cpfg(v[cyl ? 1 : 2]);
      const std::string r1 = nombre_pov_cpfg(std::fabs(v[0])),
                        r2 = nombre_pov_cpfg(std::fabs(v[cyl ? 0 : 1]));
      // The height keeps its sign, unlike the radii, hence the second spelling of zero. A cone may
      // have one null radius, but not two.
      if (h == "0.000000" || h == "-0.000000" || (r1 == "0.000000" && r2 == "0.000000")) return {};
      const std::string b = "<0.000000," + h + ",0.000000>";
      t = cyl ? "\tcylinder { " + o + " , " + b + " , " + r1
              : "\tcone { " + o + " , " + r1 + " , " + b + " , " + r2;
      break;
    }
    default:  // la boîte
      t = "\tbox { " + point_pov_cpfg({-v[0] / 2, -v[1] / 2, -v[2] / 2}) + " , " +
          point_pov_cpfg({v[0] / 2, v[1] / 2, v[2] / 2});
  }
  const std::array<double, 16>& m = p.matrice;
  // Drops the fourth number of each group of four, leaving the twelve that a POV-Ray matrix takes.
  const double a[12] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10], m[12], m[13], m[14]};
  return t + matrice_pov_cpfg(a);
}

// Les contours placés d'une primitive à sommets (un polygone, le rectangle,
// les quadrilatères d'une bande).
std::vector<std::vector<Pos>> contours(const P& p) {
  const std::vector<double>& v = p.nombres;
  std::vector<Pos> s;
  if (p.genre == P::rectangle) {
    for (const auto& [x, z] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
      s.push_back(place_fond_cpfg(p.matrice, {x * v[0] / 2, 0, z * v[1] / 2}));
    return {s};
  }
  // Reads whole triples; one or two numbers left at the end are ignored.
  for (std::size_t i = 0; i + 2 < v.size(); i += 3)
    s.push_back(place_fond_cpfg(p.matrice, {v[i], v[i + 1], v[i + 2]}));
  if (p.genre == P::polygone) return {s};
  std::vector<std::vector<Pos>> q;
  // Strip vertices come in pairs, and the last two are swapped to go round each quadrilateral: six
  // vertices give 0, 1, 3, 2 then 2, 3, 5, 4.
  for (std::size_t k = 0; 2 * k + 3 < s.size(); ++k)
    q.push_back({s[2 * k], s[2 * k + 1], s[2 * k + 3], s[2 * k + 2]});
  return q;
}

// Le déterminant de la partie 3 × 3 telle que POV-Ray la lira.
bool singuliere(const std::array<double, 16>& m) {
  // Reads each number back from its written form, so the determinant includes the rounding.
  auto e = [&](int i) { return std::stod(nombre_pov_cpfg(m[i])); };
  const double a = e(0), b = e(4), c = e(8), d = e(1), f = e(5), g = e(9), h = e(2), i = e(6),
               k = e(10);
  return a * (f * k - g * i) - b * (d * k - g * h) + c * (d * i - f * h) == 0;
}

}  // namespace

void ecris_fond_pov_cpfg(Flux& out, const SceneFondCpfg& fond, bool plate) {
  std::vector<bool> declaree(fond.matieres.size());
  for (const P& p : fond.primitives) {
    const Matiere& m = fond.matieres[p.matiere];
    const std::string texture = " texture { " + m.texture + " }";
    const bool a_sommets =
        p.genre == P::polygone || p.genre == P::rectangle || p.genre == P::maillage;
    // Only solids need this test, because the other kinds carry no matrix in the text.
    const std::string t = a_sommets || singuliere(p.matrice) ? std::string() : texte_pose(p);
    if (!a_sommets && t.empty()) continue;
    // Declared after the skip above, so that a solid that is not written does not cause a
    // declaration, and before the first object that names the texture.
    if (!declaree[p.matiere]) {
      declare_texture_cpfg(out, m.texture, m, plate);
      declaree[p.matiere] = true;
    }
    if (!a_sommets) {
      out.texte(t + texture + " }\n");
      continue;
    }
    for (const std::vector<Pos>& c : contours(p)) trace_polygone(out, c, texture);
  }
}

void ecris_fond_glb_cpfg(Glb& glb, const SceneFondCpfg& fond) {
  for (const P& p : fond.primitives) {
    const PavageFondCpfg t = pave_fond_cpfg(p);
    glb.triangles(t.sommets, t.normales, t.triangles, fond.matieres[p.matiere]);
  }
}

void borne_fond_cpfg(const SceneFondCpfg& fond, const std::function<void(Pos)>& point) {
  for (const P& p : fond.primitives) bornes_fond_cpfg(p, point);
}
