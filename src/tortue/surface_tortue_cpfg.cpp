/*
 * Places predefined surfaces in the model and records the patches that the turtle itself defines.
 * pose_surface_cpfg turns the surface's own frame, the turtle's frame and the scale parameters
 * into three axes and an origin, which place_cpfg applies to a point. Surface modules and segments
 * drawn as surfaces both go through that pose. Traces refer to their placement by pointer, and
 * those of the turtle share the single t.surface_tracee, so each must be consumed before the next
 * one overwrites it.
 */
#include "tortue/surface_tortue_cpfg.hpp"

#include <algorithm>
#include <cmath>

#include "base/erreur.hpp"
#include "tortue/gestes_cpfg.hpp"

namespace {

bool unitaire(Dir& v) {
  const double l = std::sqrt(prodScal(v, v));
  // Written as !(l > 0) so that a NaN length is refused along with zero; v is left unchanged on
  // failure.
  if (!(l > 0) || !std::isfinite(l)) return false;
  v = {v.x / l, v.y / l, v.z / l};
  return true;
}

Dir fois(Dir v, double k) { return {v.x * k, v.y * k, v.z * k}; }

bool fini(Dir v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

bool pose_surface_cpfg(const SurfaceCpfg& s, const EtatTortueCpfg& e, const float* p,
                       std::uint8_t n, PoseSurfaceCpfg& pose) {
  // Le repère du fichier, orthonormé : H, puis U sans sa part selon H.
  Dir h = s.cap;
  if (!unitaire(h)) return false;
  Dir u = s.haut;
  // Takes from U its part along H: with H (0,1,0) and U (0,1,1) this leaves (0,0,1). If U is
  // parallel to H nothing usable is left and the pose fails.
  u = {u.x - h.x * prodScal(u, h), u.y - h.y * prodScal(u, h), u.z - h.z * prodScal(u, h)};
  if (!unitaire(u)) return false;
  const Dir l = prodVect(h, u);
  if (!(s.etendue != 0)) return false;
  const double k = s.taille / s.etendue;
  // One or two parameters give a single factor for all the axes; from three on, they apply to L, H
  // and U in that order.
  const double el = n ? p[0] : 1, eh = n >= 3 ? p[1] : el, eu = n >= 3 ? p[2] : el;
  // Les axes de la tortue, chacun à son échelle.
  const Dir tl = fois(e.l, k * el), th = fois(e.h, k * eh), tu = fois(e.u, k * eu);
  // L'axe i du fichier a ses composantes sur l, h, u du fichier.
  const double cl[3] = {l.x, l.y, l.z}, ch[3] = {h.x, h.y, h.z}, cu[3] = {u.x, u.y, u.z};
  // Each result is the image of one file axis: its components on the file's l, h and u are carried
  // over to the scaled turtle axes. When the file frame is l = x, h = y, u = z, the axes are
  // simply tl, th and tu.
  for (int i = 0; i < 3; ++i)
    pose.axes[i] = {tl.x * cl[i] + th.x * ch[i] + tu.x * cu[i],
                    tl.y * cl[i] + th.y * ch[i] + tu.y * cu[i],
                    tl.z * cl[i] + th.z * ch[i] + tu.z * cu[i]};
  // L'origine du fichier : le contact va à la position de la tortue.
  const Pos c = s.contact;
  const Dir* a = pose.axes;
  // Solves origin + axes × contact = position, so place_cpfg sends the contact point to the
  // turtle, up to rounding.
  pose.origine = {e.position.x - (a[0].x * c.x + a[1].x * c.y + a[2].x * c.z),
                  e.position.y - (a[0].y * c.x + a[1].y * c.y + a[2].y * c.z),
                  e.position.z - (a[0].z * c.x + a[1].z * c.y + a[2].z * c.z)};
  return true;
}

Pos place_cpfg(const PoseSurfaceCpfg& m, Pos p) {
  return {m.origine.x + m.axes[0].x * p.x + m.axes[1].x * p.y + m.axes[2].x * p.z,
          m.origine.y + m.axes[0].y * p.x + m.axes[1].y * p.y + m.axes[2].y * p.z,
          m.origine.z + m.axes[0].z * p.x + m.axes[1].z * p.y + m.axes[2].z * p.z};
}

// Fits a surface to a segment by building a temporary turtle at its start, heading to its end,
// with the normal made perpendicular as U. A segment without length or a normal parallel to it
// returns false. A zero diameter also returns false, but x and st are already filled by then.
// x.posee points to st, so st must outlive x.
bool segment_en_surface_cpfg(const SurfaceCpfg& s, const TraceCpfg& g, TraceCpfg& x,
                             SurfaceTraceeCpfg& st) {
  EtatTortueCpfg e;
  e.position = g.debut;
  e.h = {g.fin.x - g.debut.x, g.fin.y - g.debut.y, g.fin.z - g.debut.z};
  // Measured before unitaire overwrites e.h with the unit heading.
  const double longueur = std::sqrt(prodScal(e.h, e.h));
  if (!unitaire(e.h)) return false;
  Dir u = g.normale;
  const double k = prodScal(u, e.h);
  e.u = {u.x - e.h.x * k, u.y - e.h.y * k, u.z - e.h.z * k};
  if (!unitaire(e.u)) return false;
  e.l = prodVect(e.h, e.u);
  // La longueur de la surface le long de H, à l'échelle taille / SIZE.
  Dir h = s.cap;
  if (!unitaire(h) || !(s.etendue != 0)) return false;
  const Dir d{s.bout.x - s.contact.x, s.bout.y - s.contact.y, s.bout.z - s.contact.z};
  // The contact-to-end length along the surface's heading once scaled. If it is 2 and the segment
  // measures 6, the H factor is 3, while the diameter scales L and U.
  const double propre = prodScal(d, h) * s.taille / s.etendue;
  if (!(propre != 0) || !std::isfinite(propre)) return false;
  const float diametre = static_cast<float>(2 * g.rayon_debut);
  const float p[3] = {diametre, static_cast<float>(longueur / propre), diametre};
  PoseSurfaceCpfg pose;
  if (!pose_surface_cpfg(s, e, p, 3, pose)) return false;
  x = TraceCpfg{};
  x.genre = TraceCpfg::surface;
  x.debut = pose.origine;
  x.fin = g.fin;
  st = SurfaceTraceeCpfg{};
  for (int i = 0; i < 3; ++i) st.axes[i] = pose.axes[i];
  st.id = s.id;
  x.posee = &st;
  x.couleur = x.couleur_dos = g.couleur;
  for (const Dir& a : st.axes)
    if (!fini(a)) echec(MESSAGE_NON_FINI);
  return diametre != 0;
}

void carreau_tortue_cpfg(TortueCpfg& t, unsigned char s, const float* p, std::uint8_t n,
                         PasCpfg& pas) {
  if (!n) return;
  // The clamp keeps the float inside the int32 range before the cast.
  const auto id = static_cast<std::int32_t>(std::clamp(p[0], -2e9f, 2e9f));
  CarreauLSystemeCpfg* c = nullptr;
  for (CarreauLSystemeCpfg& x : t.carreaux)
    if (x.id == id) c = &x;
  if (s == 'S') {
    // Using an id again resets its patch, so the points set before are lost. The search above
    // finished first, since emplace_back may move the elements.
    if (!c) c = &t.carreaux.emplace_back();
    *c = CarreauLSystemeCpfg{};
    c->id = id;
    const int sorte = n > 1 ? static_cast<int>(p[1]) : 1;
    c->sorte = static_cast<std::uint8_t>(sorte >= 1 && sorte <= 3 ? sorte : 1);
    return;
  }
  if (!c || n < 3) return;
  if (s == 'C') {
    const float r = std::trunc(p[1]), k = std::trunc(p[2]);
    // Row and column are truncated before the test; row 2, column 3 fills entry 4 × 2 + 3 = 11.
    if (r >= 0 && r < 4 && k >= 0 && k < 4)
      c->points[static_cast<std::size_t>(4 * r + k)] = t.etat.position;
    return;
  }
  TraceCpfg x;
  x.genre = TraceCpfg::carreau;
  t.surface_tracee = SurfaceTraceeCpfg{};
  t.surface_tracee.id_carreau = id;
  // The subdivisions stay between 1 and 256: 0.5 gives 1 and 300 gives 256.
  t.surface_tracee.decoupe_s = static_cast<std::uint32_t>(std::clamp(p[1], 1.0f, 256.0f));
  t.surface_tracee.decoupe_t = static_cast<std::uint32_t>(std::clamp(p[2], 1.0f, 256.0f));
  x.posee = &t.surface_tracee;
  x.couleur = static_cast<std::uint8_t>(t.etat.couleur);
  sort_cpfg(pas, x);
}

void surface_tortue_cpfg(const ReglagesCpfg& r, TortueCpfg& t, unsigned char c, const float* p,
                         std::uint8_t n, PasCpfg& pas) {
  const SurfaceCpfg* s = r.surfaces ? surface_cpfg(*r.surfaces, c) : nullptr;
  PoseSurfaceCpfg pose;
  // An unknown surface or a degenerate frame draws nothing and leaves the turtle where it is.
  if (!s || !pose_surface_cpfg(*s, t.etat, p, n, pose)) return;
  for (const Dir& a : pose.axes)
    if (!fini(a)) echec(MESSAGE_NON_FINI);
  // Le bout, du contact : la tortue part de sa position exacte.
  const Pos d{s->bout.x - s->contact.x, s->bout.y - s->contact.y, s->bout.z - s->contact.z};
  const Dir* a = pose.axes;
  const Pos q = t.etat.position;
  const Pos bout{q.x + (a[0].x * d.x + a[1].x * d.y + a[2].x * d.z),
                 q.y + (a[0].y * d.x + a[1].y * d.y + a[2].y * d.z),
                 q.z + (a[0].z * d.x + a[1].z * d.y + a[2].z * d.z)};
  if (!std::isfinite(bout.x) || !std::isfinite(bout.y) || !std::isfinite(bout.z))
    echec(MESSAGE_NON_FINI);
  // A zero factor on one axis flattens the surface, so no trace is made, but the turtle still
  // moves to bout: with (1,1,0) it advances along L and H.
  const bool nulle =
      !(s->taille != 0) || (n && (p[0] == 0 || (n >= 3 && (p[1] == 0 || p[2] == 0))));
  if (!nulle) {
    TraceCpfg x;
    x.genre = TraceCpfg::surface;
    x.debut = pose.origine;
    x.fin = bout;
    t.surface_tracee = SurfaceTraceeCpfg{};
    for (int i = 0; i < 3; ++i) t.surface_tracee.axes[i] = pose.axes[i];
    t.surface_tracee.id = c;
    x.posee = &t.surface_tracee;
    x.couleur = static_cast<std::uint8_t>(t.etat.couleur);
    x.couleur_dos = static_cast<std::uint8_t>(t.etat.couleur_dos);
    x.texture = t.etat.texture;
    sort_cpfg(pas, x);
  }
  t.etat.position = bout;
}
