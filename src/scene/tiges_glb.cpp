/*
 * Writes stems and polygons into the binary glTF streams held by g_. tige reduces a stem to a
 * translation, rotation and scale of one shared unit tube and queues it by material; vide turns
 * these queues into instanced nodes. polygone gathers real vertices into lots per material, which
 * ecris_lot writes as primitives. Views and accessors are numbered by running counters as they are
 * written, so call order decides the references. vide has to run after the last stem or polygon,
 * because it empties both kinds of queue.
 */
#include "scene/tiges_glb.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/erreur.hpp"
#include "scene/glb_json.hpp"
#include "scene/instances_glb.hpp"
#include "scene/meshopt_glb.hpp"

using json::entier;

namespace {

constexpr double PI = 3.14159265358979323846;

// Au plus près, la moitié loin de zéro.
std::int16_t court16(double v) { return static_cast<std::int16_t>(std::lround(v * 32767)); }
// v must lie between -1 and 1; 0.5 becomes 63.5 and rounds to 64.
std::int8_t court8(double v) { return static_cast<std::int8_t>(std::lround(v * 127)); }

// Le rayon de l'anneau : n projetée sur le plan du cap, ou à défaut un
// vecteur quelconque de ce plan (comme au maillage).
Dir perpendiculaire(Dir cap, Dir n) {
  // cap must have length 1, otherwise k does not remove the whole component along it.
  const double k = prodScal(n, cap);
  Dir p{n.x - cap.x * k, n.y - cap.y * k, n.z - cap.z * k};
  double l = std::sqrt(prodScal(p, p));
  // The negated test also sends a NaN length to the fallback, which picks an axis that cap is not
  // close to, so the product stays away from zero.
  if (!(l > 1e-12)) {
    p = prodVect(cap, std::fabs(cap.x) < 0.9 ? Dir{1, 0, 0} : Dir{0, 1, 0});
    l = std::sqrt(prodScal(p, p));
  }
  return {p.x / l, p.y / l, p.z / l};
}

}  // namespace

TubeUnitaire tube_unitaire(std::uint32_t cotes) {
  // Radius 1, from z = 0 to z = 1. Sides and discs have separate rings because their normals
  // differ at the same points. With 8 sides this makes 32 vertices and 84 indices; the 16-bit
  // indices limit cotes.
  TubeUnitaire u;
  // Quatre anneaux : côté bas, côté haut, disque bas, disque haut.
  for (int anneau = 0; anneau < 4; ++anneau)
    for (std::uint32_t k = 0; k < cotes; ++k) {
      const double a = 2 * PI * k / cotes, c = std::cos(a), s = std::sin(a);
      const bool haut = anneau % 2 == 1;
      // The fourth value is padding that brings a vertex to 8 bytes, since glTF strides are
      // multiples of 4.
      u.positions.insert(u.positions.end(), {court16(c), court16(s), court16(haut ? 1 : 0), 0});
      if (anneau < 2)
        u.normales.insert(u.normales.end(), {court8(c), court8(s), 0, 0});
      else
        u.normales.insert(u.normales.end(), {0, 0, court8(haut ? 1 : -1), 0});
    }
  const auto n = static_cast<std::uint16_t>(cotes);
  for (std::uint16_t k = 0; k < n; ++k) {
    const auto s = static_cast<std::uint16_t>(k + 1 == n ? 0 : k + 1);
    u.indices.insert(u.indices.end(),
                     {k, s, static_cast<std::uint16_t>(n + s), k, static_cast<std::uint16_t>(n + s),
                      static_cast<std::uint16_t>(n + k)});
  }
  // Les disques en éventail sur leur anneau, tournés vers le dehors.
  const auto bas = static_cast<std::uint16_t>(2 * n), haut = static_cast<std::uint16_t>(3 * n);
  // The bottom fan runs in the reverse order of the top one, so that it faces -z.
  for (std::uint16_t k = 1; k + 1 < n; ++k) {
    u.indices.insert(u.indices.end(), {bas, static_cast<std::uint16_t>(bas + k + 1),
                                       static_cast<std::uint16_t>(bas + k)});
    u.indices.insert(u.indices.end(), {haut, static_cast<std::uint16_t>(haut + k),
                                       static_cast<std::uint16_t>(haut + k + 1)});
  }
  return u;
}

bool pose_tige(const Tige& t, Dir cap, PoseTige& p) {
  const Dir e{t.fin.x - t.debut.x, t.fin.y - t.debut.y, t.fin.z - t.debut.z};
  const double longueur = std::sqrt(prodScal(e, e)), r = std::fabs(t.rayon);
  // Tested after narrowing to float: a radius of 1e-50 becomes 0 and the stem is dropped. NaN is
  // dropped too, while an infinite size goes on to the error below.
  if (!(static_cast<float>(r) > 0) || !(static_cast<float>(longueur) > 0)) return false;
  // Taking y as cap × x makes x, y, cap right-handed, provided cap has length 1.
  const Dir x = perpendiculaire(cap, t.normale), y = prodVect(cap, x);
  // Le repère est orthonormé direct : sa rotation sans la vérifier.
  const double colonnes[3][3] = {{x.x, x.y, x.z}, {y.x, y.y, y.z}, {cap.x, cap.y, cap.z}};
  double q[4];
  quaternion(colonnes, q);
  // The unit tube is stretched by the stem's own sizes: radius 0.1 and length 2 give the scale
  // 0.1, 0.1, 2.
  const float v[6] = {static_cast<float>(t.debut.x), static_cast<float>(t.debut.y),
                      static_cast<float>(t.debut.z), static_cast<float>(r),
                      static_cast<float>(r),         static_cast<float>(longueur)};
  for (const float f : v)
    if (!std::isfinite(f)) echec(MESSAGE_NON_FINI);
  std::copy(v, v + 3, p.t);
  std::copy(v + 3, v + 6, p.s);
  for (int k = 0; k < 4; ++k) p.r[k] = court16(q[k]);
  return true;
}

std::uint32_t TigesGlb::vue_brute(const void* donnees, std::uint64_t octets, std::uint32_t pas,
                                  bool indices) {
  // The JSON records octets_bin_ before it advances. Padding follows and is left out of
  // byteLength: after 10 bytes at offset 0, the next view starts at 12.
  g_.flux_[bin_glb]->texte(std::string_view(static_cast<const char*>(donnees), octets));
  std::string& j = g_.texte_;
  j.clear();
  if (g_.vues_) j += ',';
  j += "{\"buffer\":0,\"byteOffset\":";
  entier(j, g_.octets_bin_);
  j += ",\"byteLength\":";
  entier(j, octets);
  // Index views pass 0, since glTF forbids a stride on them.
  if (pas) {
    j += ",\"byteStride\":";
    entier(j, pas);
  }
  j += indices ? ",\"target\":34963}" : ",\"target\":34962}";
  g_.flux_[vues_glb]->texte(j);
  g_.octets_bin_ += octets;
  for (; g_.octets_bin_ % 4; ++g_.octets_bin_) g_.flux_[bin_glb]->car('\0');
  g_.verifie_taille();
  return g_.vues_++;
}

std::uint32_t TigesGlb::vue_compressee(const std::string& c, std::size_t nombre, std::size_t pas,
                                       std::uint32_t cible, std::size_t pas_sommets,
                                       const char* mode) {
  g_.flux_[bin_glb]->texte(c);
  std::string& j = g_.texte_;
  j.clear();
  if (g_.vues_) j += ',';
  ecris_vue_compressee(
      j, {g_.octets_repli_, g_.octets_bin_, c.size(), nombre, pas, cible, pas_sommets, mode});
  g_.flux_[vues_glb]->texte(j);
  g_.octets_bin_ += c.size();
  for (; g_.octets_bin_ % 4; ++g_.octets_bin_) g_.flux_[bin_glb]->car('\0');
  // Chaque vue du repli commence à un multiple de 4, comme ses flottants.
  g_.octets_repli_ += (std::uint64_t{nombre} * pas + 3) / 4 * 4;
  g_.verifie_taille();
  return g_.vues_++;
}

std::uint32_t TigesGlb::accesseur(std::string_view corps) {
  // Callers count on consecutive calls returning consecutive numbers.
  std::string& j = g_.texte_;
  j.clear();
  if (g_.accesseurs_) j += ',';
  j += corps;
  g_.flux_[accesseurs_glb]->texte(j);
  g_.verifie_taille();
  return g_.accesseurs_++;
}

namespace {

// {"bufferView":v,"componentType":c[,"normalized":true],"type":..,"count":n
std::string corps_accesseur(std::uint32_t vue, int type, bool normalise, const char* genre,
                            std::size_t nombre) {
  // The object is left open so the caller can add bounds before the closing brace.
  std::string j = "{\"bufferView\":";
  entier(j, vue);
  j += ",\"componentType\":";
  entier(j, static_cast<std::uint64_t>(type));
  if (normalise) j += ",\"normalized\":true";
  j += ",\"type\":\"";
  j += genre;
  j += "\",\"count\":";
  entier(j, nombre);
  return j;
}

}  // namespace

std::uint32_t TigesGlb::tube(std::uint32_t matiere) {
  // The geometry is written once, at first use. Its positions, normals and indices take three
  // accessors in a row, which is why p + 1 and p + 2 suffice below.
  if (geometrie_ < 0) {
    const TubeUnitaire u = tube_unitaire(cotes_);
    const std::size_t n = u.positions.size() / 4;
    std::int16_t min[3] = {0, 0, 0}, max[3] = {0, 0, 0};
    for (std::size_t k = 0; k < n; ++k)
      for (int c = 0; c < 3; ++c) {
        const std::int16_t v = u.positions[4 * k + c];
        min[c] = k && min[c] < v ? min[c] : v;
        max[c] = k && max[c] > v ? max[c] : v;
      }
    std::string p = corps_accesseur(vue_brute(u.positions.data(), 2 * u.positions.size(), 8, false),
                                    5122, true, "VEC3", n);
    // Les bornes dans les entiers mêmes, comme les veut le validateur.
    for (const std::int16_t* b : {min, max}) {
      p += b == min ? ",\"min\":[" : ",\"max\":[";
      for (int c = 0; c < 3; ++c) p += std::to_string(b[c]) + (c < 2 ? "," : "]");
    }
    p += '}';
    geometrie_ = accesseur(p);
    accesseur(corps_accesseur(vue_brute(u.normales.data(), u.normales.size(), 4, false), 5120, true,
                              "VEC3", n) +
              "}");
    accesseur(corps_accesseur(vue_brute(u.indices.data(), 2 * u.indices.size(), 0, true), 5123,
                              false, "SCALAR", u.indices.size()) +
              "}");
  }
  // Materials share the geometry but have their own object, numbered by its place in objets_.
  const auto [it, neuf] = tubes_.try_emplace(matiere, 0);
  if (neuf) {
    it->second = static_cast<std::uint32_t>(g_.objets_.size());
    g_.noms_objets_.emplace_back("Tige");
    const auto p = static_cast<std::uint32_t>(geometrie_);
    g_.objets_.push_back({PrimitiveGlb{p, p + 1, p + 2, matiere}});
  }
  return it->second;
}

void TigesGlb::tige(const Tige& t, Dir cap, const Matiere& matiere) {
  PoseTige p;
  if (!pose_tige(t, cap, p)) return;
  // Les tiges d'une branche ont le plus souvent la matière de la précédente.
  if (rang_ < 0 || !(matiere == derniere_)) {
    derniere_ = matiere;
    rang_ = g_.matiere(matiere, "Ecorce");
  }
  Poses& a = attente_[static_cast<std::uint32_t>(rang_)];
  a.t.insert(a.t.end(), p.t, p.t + 3);
  a.r.insert(a.r.end(), p.r, p.r + 4);
  a.s.insert(a.s.end(), p.s, p.s + 3);
  if (++nombre_ >= RESERVE_TIGES) vide();
}

void TigesGlb::vide() {
  for (const auto& [matiere, a] : attente_) {
    // tube comes first because it may write accessors of its own. Translation, rotation and scale
    // must then follow one another without a gap, since fin_noeud_instancie receives only the
    // first number.
    const std::uint32_t maillage = tube(matiere), n = static_cast<std::uint32_t>(a.nombre());
    const std::uint32_t premier =
        accesseur(corps_accesseur(vue_compressee(compresse_attributs(a.t.data(), n, 12), n, 12),
                                  5126, false, "VEC3", n) +
                  "}");
    accesseur(corps_accesseur(vue_compressee(compresse_attributs(a.r.data(), n, 8), n, 8), 5122,
                              true, "VEC4", n) +
              "}");
    accesseur(corps_accesseur(vue_compressee(compresse_attributs(a.s.data(), n, 12), n, 12), 5126,
                              false, "VEC3", n) +
              "}");
    g_.noeud(maillage);
    g_.texte_.clear();
    fin_noeud_instancie(g_.texte_, premier);
    g_.flux_[noeuds_glb]->texte(g_.texte_);
    g_.instancie_ = true;
    g_.verifie_taille();
  }
  attente_.clear();
  nombre_ = 0;
  vide_lots();
}

std::uint32_t TigesGlb::vue_poses(const std::vector<float>& v, int composantes) {
  // 30 floats with 3 components give a stride of 12 and n = 10.
  const std::size_t pas = 4 * static_cast<std::size_t>(composantes), n = 4 * v.size() / pas;
  return vue_compressee(compresse_attributs(v.data(), n, pas), n, pas);
}

bool TigesGlb::polygone(const std::vector<Pos>& s, const std::vector<Dir>& n,
                        const std::vector<std::uint32_t>& t, std::uint32_t matiere) {
  // With 65535 vertices the highest index is 65534; glTF does not allow 65535 as a 16-bit index. A
  // larger polygon is refused with nothing stored, so the caller must handle false.
  constexpr std::size_t MAXIMUM = 65535;
  if (s.size() > MAXIMUM) return false;
  Lot& l = lots_[matiere];
  // ecris_lot resets l in place, so the reference stays good and premier restarts at 0.
  if (l.sommets() + s.size() > MAXIMUM) ecris_lot(matiere, l);
  const auto premier = static_cast<std::uint32_t>(l.sommets());
  for (std::size_t k = 0; k < s.size(); ++k) {
    const float v[3] = {static_cast<float>(s[k].x), static_cast<float>(s[k].y),
                        static_cast<float>(s[k].z)};
    if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]))
      echec(MESSAGE_NON_FINI);
    l.p.insert(l.p.end(), v, v + 3);
    // The normal must not be zero, since it is divided by its length.
    const double m = std::sqrt(prodScal(n[k], n[k]));
    l.n.insert(l.n.end(), {court8(n[k].x / m), court8(n[k].y / m), court8(n[k].z / m), 0});
  }
  // Indices are shifted to the lot: with 100 vertices already there, 2 becomes 102.
  for (const std::uint32_t i : t) l.i.push_back(premier + i);
  // Les lots ensemble tiennent en 2 Mo environ.
  if ((sommets_lots_ += s.size()) >= (std::size_t{1} << 17)) vide_lots();
  return true;
}

void TigesGlb::ecris_lot(std::uint32_t matiere, Lot& l) {
  const std::size_t n = l.sommets();
  if (n == 0) return;
  float bornes[2][3];
  for (std::size_t k = 0; k < n; ++k)
    for (int c = 0; c < 3; ++c) {
      const float v = l.p[3 * k + c];
      bornes[0][c] = k ? std::min(bornes[0][c], v) : v;
      bornes[1][c] = k ? std::max(bornes[1][c], v) : v;
    }
  std::string p = corps_accesseur(
      vue_compressee(compresse_attributs(l.p.data(), n, 12), n, 12, 34962), 5126, false, "VEC3", n);
  p += ",\"min\":";
  json::liste(p, bornes[0], 3);
  p += ",\"max\":";
  json::liste(p, bornes[1], 3);
  const std::uint32_t position = accesseur(p + '}');
  accesseur(corps_accesseur(vue_compressee(compresse_attributs(l.n.data(), n, 4), n, 4, 34962, 4),
                            5120, true, "VEC3", n) +
            '}');
  const std::uint32_t indices =
      accesseur(corps_accesseur(vue_compressee(compresse_triangles(l.i.data(), l.i.size(), n),
                                               l.i.size(), 2, 34963, 0, "TRIANGLES"),
                                5123, false, "SCALAR", l.i.size()) +
                '}');
  // position + 1 is the normal accessor, so nothing may be written between those two.
  g_.primitive_arbre({position, position + 1, indices, matiere});
  l = Lot{};
}

void TigesGlb::vide_lots() {
  // The map is cleared after the loop because ecris_lot still works on its elements; lots without
  // vertices write nothing.
  for (auto& [matiere, l] : lots_) ecris_lot(matiere, l);
  lots_.clear();
  sommets_lots_ = 0;
}
