#include "definition/fonctions_cpfg.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/flux.hpp"

namespace {

// Le nœud i de la B-spline de n points : serrés, 0 quatre fois, puis
// 1/(n-3), 2/(n-3)... et 1 quatre fois ; uniformes, (i - 3) / (n - 3).
double noeud(std::size_t i, std::size_t n, bool serree) {
  const double segments = static_cast<double>(n - 3);
  const double k = static_cast<double>(i) - 3;
  if (!serree) return k / segments;
  return std::clamp(k, 0.0, segments) / segments;
}

double serre01(double x) {
  if (!(x >= 0)) return 0;  // NaN aussi
  return x > 1 ? 1 : x;
}

}  // namespace

Pos point_spline(const std::vector<Pos>& points, bool serree, double t) {
  const std::size_t n = points.size();
  // L'intervalle [noeud(s), noeud(s+1)) qui contient t, s de 3 à n - 1.
  std::size_t s = 3 + static_cast<std::size_t>(std::floor(serre01(t) * static_cast<double>(n - 3)));
  if (s > n - 1) s = n - 1;
  // De Boor : les quatre points de cet intervalle, trois mélanges.
  Pos d[4];
  for (std::size_t j = 0; j < 4; ++j) d[j] = points[s - 3 + j];
  for (std::size_t r = 1; r <= 3; ++r) {
    for (std::size_t j = 3; j >= r; --j) {
      const double a0 = noeud(s - 3 + j, n, serree);
      const double a1 = noeud(s + 1 + j - r, n, serree);
      const double a = a1 > a0 ? (t - a0) / (a1 - a0) : 0;
      d[j] = {(1 - a) * d[j - 1].x + a * d[j].x, (1 - a) * d[j - 1].y + a * d[j].y,
              (1 - a) * d[j - 1].z + a * d[j].z};
    }
  }
  return d[3];
}

double valeur_exacte(const FonctionCpfg& f, double x) {
  if (f.points.size() < 4) return 0;
  x = serre01(x);
  double bas = 0, haut = 1;
  Pos p{};
  // 60 moitiés : t ne bouge plus ; une fonction dont X n'atteint pas x
  // s'arrête là.
  for (int k = 0; k < 60; ++k) {
    const double t = (bas + haut) / 2;
    p = point_spline(f.points, true, t);
    if (std::fabs(p.x - x) < 0.001) break;
    (p.x < x ? bas : haut) = t;
  }
  return p.y;
}

std::vector<double> table_fonction(const FonctionCpfg& f) {
  std::vector<double> t;
  if (f.echantillons <= 2) return t;
  t.reserve(f.echantillons);
  for (std::uint32_t i = 0; i < f.echantillons; ++i)
    t.push_back(valeur_exacte(f, static_cast<double>(i) / (f.echantillons - 1)));
  return t;
}

double valeur_fonction(const FonctionCpfg& f, double x) {
  if (f.echantillons <= 2) return valeur_exacte(f, x);
  if (f.table.size() != f.echantillons) {
    FonctionCpfg g = f;
    g.table = table_fonction(f);
    return valeur_fonction(g, x);
  }
  const double u = serre01(x) * (f.echantillons - 1);
  const std::size_t i = std::min(static_cast<std::size_t>(u), f.table.size() - 2);
  const double reste = u - static_cast<double>(i);
  return f.table[i] * (1 - reste) + f.table[i + 1] * reste;
}

void mesure_courbe(CourbeCpfg& c) {
  c.longueurs.clear();
  if (c.points.size() < 4) return;
  // Au plus 100 000 points : un nombre démesuré de la vue ne fait pas tourner sans fin.
  const std::uint32_t n = std::clamp<std::uint32_t>(c.echantillons, 2, 100000);
  c.longueurs.reserve(n);
  Pos a = point_spline(c.points, c.serree, 0);
  double l = 0;
  c.longueurs.push_back(0);
  for (std::uint32_t i = 1; i < n; ++i) {
    const Pos b = point_spline(c.points, c.serree, static_cast<double>(i) / (n - 1));
    l += std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) +
                   (b.z - a.z) * (b.z - a.z));
    c.longueurs.push_back(l);
    a = b;
  }
}

double coordonnee_courbe(const CourbeCpfg& c, int axe, double t) {
  if (c.points.size() < 4 || c.longueurs.size() < 2 || axe < 0 || axe > 2) return 0;
  const std::vector<double>& L = c.longueurs;
  const double cible = serre01(t) * L.back();
  // La première corde qui finit au-delà de la cible.
  const std::size_t k = std::clamp<std::size_t>(
      static_cast<std::size_t>(std::lower_bound(L.begin() + 1, L.end(), cible) - L.begin()), 1,
      L.size() - 1);
  const double corde = L[k] - L[k - 1];
  const double f = corde > 0 ? (cible - L[k - 1]) / corde : 0;
  const double u = (static_cast<double>(k - 1) + f) / static_cast<double>(L.size() - 1);
  const Pos p = point_spline(c.points, c.serree, u);
  return axe == 0 ? p.x : axe == 1 ? p.y : p.z;
}

double longueur_courbe(const CourbeCpfg& c) { return c.longueurs.empty() ? 0 : c.longueurs.back(); }

namespace {

// Le rang (à partir de 0) de l'id dans une liste de n, ou n s'il n'y est pas.
std::size_t rang(double id, std::size_t n) {
  if (!(id >= 1) || id >= static_cast<double>(n) + 1) return n;
  return static_cast<std::size_t>(id) - 1;
}

double id_inconnu(const HoteCpfg& h, const char* quoi, double id, std::size_t n) {
  if (h.avertissements && !h.averti.exchange(true)) {
    // Un id hors des long long (ou non fini) ne se dit pas.
    const std::string n_id =
        std::fabs(id) < 9.2e18 ? std::to_string(static_cast<long long>(id)) : "?";
    h.avertissements->message(Texte("avertissement : ") + quoi + " " + n_id +
                              " inconnue (le mod\xE8le en a " + std::to_string(n) +
                              ") : elle vaut 0\n");
  }
  return 0;
}

double fonction_hote(const void* donnees, double id, double x) {
  const auto& h = *static_cast<const HoteCpfg*>(donnees);
  const auto& f = h.modele->fonctions;
  const std::size_t k = rang(id, f.size());
  return k < f.size() ? valeur_fonction(f[k], x) : id_inconnu(h, "fonction", id, f.size());
}

double courbe_hote(const void* donnees, int axe, double id, double t) {
  const auto& h = *static_cast<const HoteCpfg*>(donnees);
  const auto& c = h.modele->courbes;
  const std::size_t k = rang(id, c.size());
  if (k >= c.size()) return id_inconnu(h, "courbe", id, c.size());
  return axe == 3 ? longueur_courbe(c[k]) : coordonnee_courbe(c[k], axe, t);
}

}  // namespace

void prepare_hote_cpfg(HoteCpfg& h, const ModeleCpfg& m, Flux* avertissements) {
  h.modele = &m;
  h.avertissements = avertissements;
  h.averti = false;
  h.hote.donnees = &h;
  h.hote.fonction = fonction_hote;
  h.hote.courbe = courbe_hote;
  h.hote.avertissements = avertissements;
}
