#include "scene/cylindre_cpfg.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr double DEGRE = 3.141592653589793 / 180;
// Une borne qu'aucun modèle n'approche (@! est libre), contre un anneau sans fin.
constexpr std::uint32_t COTES_MAX = 1024;
using Point2 = std::array<double, 2>;

Dir fois(Dir a, double k) { return {a.x * k, a.y * k, a.z * k}; }
Dir moins(Pos a, Pos b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double longueur(Dir a) { return std::sqrt(prodScal(a, a)); }

// Unitaire, ou secours si a est (presque) nul.
Dir unitaire(Dir a, Dir secours) {
  const double l = longueur(a);
  return l > 1e-12 ? fois(a, 1 / l) : secours;
}

// Les quatre poids de Hermite en t, et ceux de leurs dérivées.
struct Hermite {
  double p0, m0, p1, m1;
};
Hermite hermite(double t) {
  const double t2 = t * t, t3 = t2 * t;
  return {2 * t3 - 3 * t2 + 1, t3 - 2 * t2 + t, -2 * t3 + 3 * t2, t3 - t2};
}
Hermite hermite_derivee(double t) {
  const double t2 = t * t;
  return {6 * t2 - 6 * t, 3 * t2 - 4 * t + 1, -6 * t2 + 6 * t, 3 * t2 - 2 * t};
}

// Un anneau de l'axe : son centre, son repère, son rayon, où il est entre
// deux points (pour le contour), et la couleur du troncon.
struct Anneau {
  Pos centre;
  Dir h, l, u;
  double rayon;
  std::size_t troncon;
  double t;
};

// Les points de contrôle dans l'ordre de l'axe ; fermé : le premier encore
// au bout.
std::vector<PointCylindreCpfg> points_de_l_axe(const CylindreCpfg& c) {
  std::vector<PointCylindreCpfg> p = c.points;
  if (c.genre == GenreCylindre::hermite_ferme || c.genre == GenreCylindre::bspline_ferme) {
    PointCylindreCpfg retour = p.front();
    retour.anneaux = p.back().anneaux;
    retour.tangente_debut = p.back().tangente_debut;
    retour.tangente_fin = p.back().tangente_fin;
    p.push_back(retour);
  }
  return p;
}

// Le centre et la tangente de l'axe en t du troncon i (de p[i] à p[i+1]).
void axe(const CylindreCpfg& c, const std::vector<PointCylindreCpfg>& p, std::size_t i, double t,
         Pos& centre, Dir& tangente) {
  const PointCylindreCpfg &a = p[i], &b = p[i + 1];
  if (c.genre == GenreCylindre::bspline || c.genre == GenreCylindre::bspline_ferme) {
    // B-spline uniforme, les bouts répétés (ou le tour, fermée).
    const bool ferme = c.genre == GenreCylindre::bspline_ferme;
    const auto n = static_cast<long>(p.size() - (ferme ? 1 : 0));
    auto q = [&](long k) {
      const long j = ferme ? ((k % n) + n) % n : std::clamp(k, 0L, n - 1);
      return p[static_cast<std::size_t>(j)].position;
    };
    const double u = 1 - t;
    const double w[4] = {u * u * u / 6, (3 * t * t * t - 6 * t * t + 4) / 6,
                         (-3 * t * t * t + 3 * t * t + 3 * t + 1) / 6, t * t * t / 6};
    const double d[4] = {-u * u / 2, (3 * t * t - 4 * t) / 2, (-3 * t * t + 2 * t + 1) / 2,
                         t * t / 2};
    centre = {0, 0, 0};
    tangente = {0, 0, 0};
    for (long k = 0; k < 4; ++k) {
      const Pos x = q(static_cast<long>(i) - 1 + k);
      centre = addPosDir(centre, fois({x.x, x.y, x.z}, w[k]));
      tangente = addDirDir(tangente, fois({x.x, x.y, x.z}, d[k]));
    }
    return;
  }
  const double d = longueur(moins(b.position, a.position));
  const Dir m0 = fois(a.h, d * b.tangente_debut), m1 = fois(b.h, d * b.tangente_fin);
  const Hermite w = hermite(t), v = hermite_derivee(t);
  centre = {w.p0 * a.position.x + w.m0 * m0.x + w.p1 * b.position.x + w.m1 * m1.x,
            w.p0 * a.position.y + w.m0 * m0.y + w.p1 * b.position.y + w.m1 * m1.y,
            w.p0 * a.position.z + w.m0 * m0.z + w.p1 * b.position.z + w.m1 * m1.z};
  tangente = {v.p0 * a.position.x + v.m0 * m0.x + v.p1 * b.position.x + v.m1 * m1.x,
              v.p0 * a.position.y + v.m0 * m0.y + v.p1 * b.position.y + v.m1 * m1.y,
              v.p0 * a.position.z + v.m0 * m0.z + v.p1 * b.position.z + v.m1 * m1.z};
}

// Le rayon en t du troncon, et où en est l'axe (de 0 à 1) : linéaire sans
// tangente de rayon ; sinon la courbe de Hermite du plan (longueur, rayon),
// dont une tangente de longueur nulle est la corde.
void rayon(const PointCylindreCpfg& a, const PointCylindreCpfg& b, double d, double t, double& r,
           double& s) {
  if (a.rayon_depart[1] == 0 && b.rayon_arrivee[1] == 0) {
    r = a.rayon + (b.rayon - a.rayon) * t;
    s = t;
    return;
  }
  const double k = b.etire ? d : 1;
  auto tangente = [&](const double(&g)[2], double& ds, double& dr) {
    if (g[1] == 0) {
      ds = d;
      dr = b.rayon - a.rayon;
    } else {
      ds = g[1] * k * std::cos(g[0] * DEGRE);
      dr = -g[1] * k * std::sin(g[0] * DEGRE);
    }
  };
  double s0, r0, s1, r1;
  tangente(a.rayon_depart, s0, r0);
  tangente(b.rayon_arrivee, s1, r1);
  const Hermite w = hermite(t);
  r = std::max(0.0, w.p0 * a.rayon + w.m0 * r0 + w.p1 * b.rayon + w.m1 * r1);
  s = d > 0 ? std::clamp((w.m0 * s0 + w.p1 * d + w.m1 * s1) / d, 0.0, 1.0) : t;
}

// U rendu perpendiculaire à h (secours : L × h si U lui est parallèle).
Dir perpendiculaire(Dir u, Dir h, Dir l) {
  const Dir v = addDirDir(u, fois(h, -prodScal(u, h)));
  return unitaire(v, unitaire(prodVect(l, h), {0, 0, 1}));
}

// v tourné comme de a vers b (unitaires), autour de a × b : le transport
// du repère d'un anneau au suivant, sans tour autour de l'axe.
Dir transporte(Dir v, Dir a, Dir b) {
  const Dir k = prodVect(a, b);
  const double sinus = longueur(k), cosinus = prodScal(a, b);
  if (sinus < 1e-12) return v;  // même direction (ou demi-tour : rien de mieux)
  const Dir e = fois(k, 1 / sinus);
  // Rodrigues : v cos + (e × v) sin + e (e·v)(1 - cos).
  return addDirDir(addDirDir(fois(v, cosinus), fois(prodVect(e, v), sinus)),
                   fois(e, prodScal(e, v) * (1 - cosinus)));
}

std::vector<Anneau> anneaux(const CylindreCpfg& c, const std::vector<PointCylindreCpfg>& p,
                            bool torsion) {
  std::vector<Anneau> a;
  Dir u_avant = p[0].u, h_avant = p[0].h;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    const double d = longueur(moins(p[i + 1].position, p[i].position));
    const std::uint32_t m = std::max<std::uint32_t>(p[i + 1].anneaux, 1);
    for (std::uint32_t j = i ? 1 : 0; j <= m; ++j) {
      const double t = static_cast<double>(j) / m;
      double r, s;
      rayon(p[i], p[i + 1], d, t, r, s);
      Pos centre;
      Dir tangente;
      axe(c, p, i, s, centre, tangente);
      const Dir secours = unitaire(addDirDir(fois(p[i].h, 1 - s), fois(p[i + 1].h, s)), p[i].h);
      const Dir h = unitaire(tangente, secours);
      // Sans torsion, l'anneau d'avant donne le repère, transporté.
      const Dir u0 = torsion ? addDirDir(fois(p[i].u, 1 - s), fois(p[i + 1].u, s))
                             : transporte(u_avant, h_avant, h);
      const Dir u = perpendiculaire(u0, h, p[i].l);
      u_avant = u;
      h_avant = h;
      a.push_back({centre, h, prodVect(h, u), u, r, i, s});
    }
  }
  return a;
}

const ContourCpfg* contour(const ReglagesCylindreCpfg& r, std::int32_t id) {
  if (!r.contours || id == 0) return nullptr;
  for (const ContourCpfg& c : *r.contours)
    if (c.id == id) return &c;
  return nullptr;
}

// Le morceau en construction : sommets, normales, uv.
struct Construction {
  MorceauMaillage m;
  void sommet(Pos p, float u, float v) {
    m.sommets.push_back(p);
    m.normales.push_back({0, 0, 0});
    m.uv.push_back({u, v});
  }
  void face(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t texture) {
    m.faces.push_back({a, b, c, texture});
    const Dir n = prodVect(moins(m.sommets[b], m.sommets[a]), moins(m.sommets[c], m.sommets[a]));
    for (const std::uint32_t k : {a, b, c}) m.normales[k] = addDirDir(m.normales[k], n);
  }
};

// Un bout fermé d'un disque : son centre et l'anneau (premier sommet k,
// cotes sommets), ses sommets à lui pour une normale plate.
void bout(Construction& x, const Anneau& a, std::uint32_t k, std::uint32_t cotes, bool fin,
          std::uint32_t texture) {
  const auto c = static_cast<std::uint32_t>(x.m.sommets.size());
  const float v = x.m.uv[k][1];
  x.sommet(a.centre, 0.5f, v);
  for (std::uint32_t j = 0; j < cotes; ++j) x.sommet(x.m.sommets[k + j], x.m.uv[k + j][0], v);
  for (std::uint32_t j = 0; j < cotes; ++j) {
    const std::uint32_t p = c + 1 + j, q = c + 1 + (j + 1) % cotes;
    if (fin)
      x.face(c, q, p, texture);
    else
      x.face(c, p, q, texture);
  }
}

// Les normales lisses des anneaux : le long de l'axe fois autour du
// contour, par différences centrées sur la grille (exactes sur un tube
// droit) ; où elles s'annulent (un rayon nul), la somme des faces voisines.
// Les sommets des bouts gardent celle de leurs faces, plate.
void normales(Construction& x, std::size_t anneaux, std::uint32_t colonnes, std::uint32_t cotes,
              bool ferme, Dir secours) {
  std::vector<Pos>& s = x.m.sommets;
  auto at = [&](std::size_t k, std::uint32_t j) { return s[k * colonnes + j]; };
  for (std::size_t k = 0; k < anneaux; ++k)
    for (std::uint32_t j = 0; j < colonnes; ++j) {
      const std::size_t k0 = k ? k - 1 : k, k1 = k + 1 < anneaux ? k + 1 : k;
      std::uint32_t j0 = j ? j - 1 : j, j1 = j + 1 < colonnes ? j + 1 : j;
      if (ferme) {  // la couture : ses voisins de l'autre côté
        j0 = (j + cotes - 1) % cotes;
        j1 = (j + 1) % cotes;
      }
      const Dir le_long = moins(at(k1, j % cotes), at(k0, j % cotes));
      const Dir autour = moins(at(k, j1), at(k, j0));
      Dir& n = x.m.normales[k * colonnes + j];
      n = unitaire(prodVect(le_long, autour), unitaire(n, secours));
    }
  for (std::size_t k = anneaux * colonnes; k < x.m.normales.size(); ++k)
    x.m.normales[k] = unitaire(x.m.normales[k], secours);
}

}  // namespace

MorceauMaillage maille_cylindre_cpfg(const CylindreCpfg& c, const ReglagesCylindreCpfg& r,
                                     std::vector<std::uint8_t>& couleurs) {
  couleurs.clear();
  Construction x;
  if (c.points.size() < 2) return x.m;
  const std::vector<PointCylindreCpfg> p = points_de_l_axe(c);
  const std::uint32_t cotes = std::clamp<std::uint32_t>(c.cotes, 3, COTES_MAX);
  std::map<std::int32_t, std::vector<Point2>> contours;
  for (const PointCylindreCpfg& q : p)
    if (!contours.count(q.contour))
      contours[q.contour] = echantillonne_contour(contour(r, q.contour), cotes);
  const bool ferme = !contour(r, p[0].contour) || contour(r, p[0].contour)->ferme;
  // Un contour fermé a une colonne de plus, la couture, pour u = 1.
  const std::uint32_t colonnes = ferme ? cotes + 1 : cotes;
  const std::vector<Anneau> a = anneaux(c, p, r.torsion);
  std::vector<std::uint32_t> textures(p.size());
  for (std::size_t i = 0; i < p.size(); ++i) {
    auto k = std::find(couleurs.begin(), couleurs.end(), p[i].couleur);
    if (k == couleurs.end()) k = couleurs.insert(k, p[i].couleur);
    textures[i] = static_cast<std::uint32_t>(k - couleurs.begin()) + 1;
  }
  double v = 0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (k) v += longueur(moins(a[k].centre, a[k - 1].centre)) * r.rapport_texture;
    const std::vector<Point2>& c0 = contours[p[a[k].troncon].contour];
    const std::vector<Point2>& c1 = contours[p[std::min(a[k].troncon + 1, p.size() - 1)].contour];
    for (std::uint32_t j = 0; j < colonnes; ++j) {
      const std::uint32_t i = j % cotes;
      const double cx = c0[i][0] + (c1[i][0] - c0[i][0]) * a[k].t;
      const double cy = c0[i][1] + (c1[i][1] - c0[i][1]) * a[k].t;
      const Dir d = addDirDir(fois(a[k].u, cx * a[k].rayon), fois(a[k].l, -cy * a[k].rayon));
      x.sommet(addPosDir(a[k].centre, d), static_cast<float>(j) / static_cast<float>(colonnes - 1),
               static_cast<float>(v));
    }
  }
  for (std::size_t k = 0; k + 1 < a.size(); ++k) {
    const auto b = static_cast<std::uint32_t>(k * colonnes), e = b + colonnes;
    const std::uint32_t t = textures[a[k + 1].troncon];
    for (std::uint32_t j = 0; j + 1 < colonnes; ++j) {
      x.face(b + j, e + j + 1, b + j + 1, t);
      x.face(b + j, e + j, e + j + 1, t);
    }
  }
  const bool boucle =
      c.genre == GenreCylindre::hermite_ferme || c.genre == GenreCylindre::bspline_ferme;
  if (ferme && !boucle) {
    if (a.front().rayon > 0) bout(x, a.front(), 0, cotes, false, textures.front());
    if (a.back().rayon > 0)
      bout(x, a.back(), static_cast<std::uint32_t>((a.size() - 1) * colonnes), cotes, true,
           textures[a.back().troncon]);
  }
  normales(x, a.size(), colonnes, cotes, ferme, a.front().h);
  return x.m;
}
