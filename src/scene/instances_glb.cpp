/*
 * Sorts the placements of a mesh between instanced nodes and matrix nodes. reserve_instance has
 * pose_trs split each matrix, stores the pose under its mesh, and also keeps the matrix while a
 * matrix node is still possible. noeud_a_matrice settles the choice from the final counts, and the
 * last two functions write the JSON of the instanced form.
 */
#include "scene/instances_glb.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "scene/glb_json.hpp"

void quaternion(const double (&c)[3][3], double (&q)[4]) {
  // r(i, j) : ligne i, colonne j.
  auto r = [&](int i, int j) { return c[j][i]; };
  const double trace = r(0, 0) + r(1, 1) + r(2, 2);
  // The branch taken keeps s away from 0. A half turn about z has trace -1, which would give s = 0
  // here; the last branch gives s = 4 and q = (0, 0, 1, 0).
  if (trace > 0) {
    const double s = std::sqrt(trace + 1) * 2;
    q[0] = (r(2, 1) - r(1, 2)) / s, q[1] = (r(0, 2) - r(2, 0)) / s;
    q[2] = (r(1, 0) - r(0, 1)) / s, q[3] = s / 4;
  } else if (r(0, 0) > r(1, 1) && r(0, 0) > r(2, 2)) {
    const double s = std::sqrt(1 + r(0, 0) - r(1, 1) - r(2, 2)) * 2;
    q[0] = s / 4, q[1] = (r(0, 1) + r(1, 0)) / s;
    q[2] = (r(0, 2) + r(2, 0)) / s, q[3] = (r(2, 1) - r(1, 2)) / s;
  } else if (r(1, 1) > r(2, 2)) {
    const double s = std::sqrt(1 + r(1, 1) - r(0, 0) - r(2, 2)) * 2;
    q[0] = (r(0, 1) + r(1, 0)) / s, q[1] = s / 4;
    q[2] = (r(1, 2) + r(2, 1)) / s, q[3] = (r(0, 2) - r(2, 0)) / s;
  } else {
    const double s = std::sqrt(1 + r(2, 2) - r(0, 0) - r(1, 1)) * 2;
    q[0] = (r(0, 2) + r(2, 0)) / s, q[1] = (r(1, 2) + r(2, 1)) / s;
    q[2] = s / 4, q[3] = (r(1, 0) - r(0, 1)) / s;
  }
  // The columns may be up to 1e-6 off orthogonal, so q can be slightly off unit length.
  const double l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  for (double& v : q) v /= l;
}

// On false, p may be partly filled and must not be used.
bool pose_trs(const double (&m)[16], PoseTrs& p) {
  for (double v : m)
    if (!std::isfinite(v)) return false;
  if (m[3] != 0 || m[7] != 0 || m[11] != 0 || m[15] != 1) return false;
  double c[3][3];
  for (int j = 0; j < 3; ++j) {
    const double* a = m + std::ptrdiff_t{4} * j;
    const double l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    p.s[j] = static_cast<float>(l);
    // Une échelle nulle ou hors des flottants ne se relit pas.
    if (!(p.s[j] > 0) || !std::isfinite(p.s[j])) return false;
    // The scale test above comes first, so l cannot be 0 in this division.
    for (int i = 0; i < 3; ++i) c[j][i] = a[i] / l;
  }
  auto scal = [&](int a, int b) {
    return c[a][0] * c[b][0] + c[a][1] * c[b][1] + c[a][2] * c[b][2];
  };
  const double ecart = 1e-6;
  if (std::fabs(scal(0, 1)) > ecart || std::fabs(scal(0, 2)) > ecart ||
      std::fabs(scal(1, 2)) > ecart)
    return false;
  // Orthogonales, les colonnes font une rotation ou un miroir : le signe du
  // déterminant les sépare.
  const double det = c[0][0] * (c[1][1] * c[2][2] - c[1][2] * c[2][1]) -
                     c[1][0] * (c[0][1] * c[2][2] - c[0][2] * c[2][1]) +
                     c[2][0] * (c[0][1] * c[1][2] - c[0][2] * c[1][1]);
  if (!(det > 0)) return false;
  double q[4];
  quaternion(c, q);
  for (int k = 0; k < 4; ++k) p.r[k] = static_cast<float>(q[k]);
  for (int k = 0; k < 3; ++k) p.t[k] = static_cast<float>(m[12 + k]);
  // A finite double translation can still overflow a float, so the converted values are tested.
  return std::isfinite(p.t[0]) && std::isfinite(p.t[1]) && std::isfinite(p.t[2]);
}

void reserve_instance(ReserveInstances& r, std::uint32_t maillage, const double (&m)[16]) {
  PoseTrs p;
  const bool trs = pose_trs(m, p);
  ++r.usages;
  if (trs) {
    AttenteInstances& a = r.maillages[maillage];
    a.t.insert(a.t.end(), p.t, p.t + 3);
    a.r.insert(a.r.end(), p.r, p.r + 4);
    a.s.insert(a.s.end(), p.s, p.s + 3);
    // The count includes this placement. The first seven also go into ordre; the eighth stops
    // here, and noeud_a_matrice then turns false for those seven, whose poses are already in t, r
    // and s.
    if (a.nombre() >= SEUIL_INSTANCES) return;
  }
  r.ordre.push_back({maillage, trs, {}});
  std::copy(m, m + 16, r.ordre.back().m.begin());
}

void accesseur_instances(std::string& j, std::uint32_t vue, std::size_t nombre, int composantes) {
  j += "{\"bufferView\":";
  json::entier(j, vue);
  j += composantes == 4 ? ",\"componentType\":5126,\"type\":\"VEC4\",\"count\":"
                        : ",\"componentType\":5126,\"type\":\"VEC3\",\"count\":";
  json::entier(j, nombre);
  j += '}';
}

void fin_noeud_instancie(std::string& j, std::uint32_t premier) {
  j += ",\"extensions\":{\"";
  j += EXTENSION_INSTANCES;
  j += "\":{\"attributes\":{\"TRANSLATION\":";
  json::entier(j, premier);
  j += ",\"ROTATION\":";
  json::entier(j, premier + 1);
  j += ",\"SCALE\":";
  json::entier(j, premier + 2);
  // The four braces close attributes, the extension, extensions and the node itself, so the caller
  // must not close the node again.
  j += "}}}}";
}
