#include "tortue/tropismes_cpfg.hpp"

#include <algorithm>
#include <cmath>

#include "tortue/tortue.hpp"

namespace {

Dir plus(Dir a, Dir b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Dir fois(Dir a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double longueur(Dir a) { return std::sqrt(prodScal(a, a)); }

// Tourne H, L et U ensemble autour de l'axe (non unitaire) de cet angle ;
// rien si l'axe est nul.
void tourne_repere(EtatTortueCpfg& e, Dir axe, double angle) {
  const double la = longueur(axe);
  if (!(la > 1e-12) || !(angle != 0)) return;
  const Dir k = fois(axe, 1 / la);
  const double s = std::sin(angle), c = std::cos(angle);
  e.h = tourne_rodrigues(e.h, k, s, c);
  e.l = tourne_rodrigues(e.l, k, s, c);
  e.u = tourne_rodrigues(e.u, k, s, c);
}

double borne(double v) { return std::clamp(v, -1.0, 1.0); }

}  // namespace

void tourne_cpfg(Dir& a, Dir& b, double s, double c) {
  const Dir na = plus(fois(a, c), fois(b, s));
  const Dir nb = plus(fois(b, c), fois(a, -s));
  a = na;
  b = nb;
}

void applique_tropismes(const ReglagesCpfg& r, EtatTortueCpfg& e) {
  Dir v{0, 0, 0}, w{0, 0, 0};
  bool tropisme = false, couple = false;
  for (std::size_t i = 0; i < r.mouvements.size(); ++i) {
    const MouvementCpfg& m = r.mouvements[i];
    const double el = e.elasticites[i];
    if (el == 0) continue;
    if (m.couple) {
      w = plus(w, fois(m.t, el));
      couple = true;
      continue;
    }
    tropisme = true;
    v = plus(v, fois(m.t, m.cos_a * el));
    if (m.angle) {
      // La part qui garde H à l'angle A de T : T × (H × T), à la mesure de
      // sin A e / |H × T|.
      const Dir ht = prodVect(e.h, m.t);
      const double lht = longueur(ht);
      if (lht > 1e-12) v = plus(v, fois(prodVect(m.t, ht), m.sin_a * el / lht));
    }
  }
  if (tropisme) {
    const Dir axe = prodVect(e.h, v);
    tourne_repere(e, axe, std::min(longueur(axe), 1.0));
  }
  if (couple) {
    // La somme des couples projetée sur le plan orthogonal à H ; U tourne
    // vers elle, autour de U × P, parallèle à H.
    const Dir p = plus(w, fois(e.h, -prodScal(w, e.h)));
    const Dir axe = prodVect(e.u, p);
    const double la = longueur(axe);
    if (!(la > 1e-12)) return;
    const Dir k = fois(axe, 1 / la);
    const double a = std::min(la, 1.0);
    const double s = std::sin(a), c = std::cos(a);
    e.l = tourne_rodrigues(e.l, k, s, c);
    e.u = tourne_rodrigues(e.u, k, s, c);
  }
}

void courbe_cpfg(const ReglagesCpfg& r, EtatTortueCpfg& e) {
  if (e.elasticite == 0) return;
  const Dir d = r.vue->direction_tropisme;
  const double a = std::asin(borne(e.elasticite * prodScal(d, e.u)));
  const double b = std::asin(borne(e.elasticite * prodScal(d, e.l)));
  tourne_cpfg(e.h, e.u, std::sin(a), std::cos(a));
  tourne_cpfg(e.h, e.l, std::sin(b), std::cos(b));
}

void oriente_cpfg(EtatTortueCpfg& e, const float* p, std::uint8_t n) {
  Dir h{p[0], p[1], n > 2 ? p[2] : 0.0};
  const double lh = longueur(h);
  h = lh > 0 ? fois(h, 1 / lh) : Dir{0, 1, 0};
  if (n >= 6) {
    Dir u{p[3], p[4], p[5]};
    const double lu = longueur(u);
    if (lu > 0 && prodScal(u, h) == 0) {
      e.h = h;
      e.u = fois(u, 1 / lu);
      e.l = prodVect(e.h, e.u);  // U = L × H
      return;
    }
  }
  // Le plus petit tour qui mène l'ancien H au nouveau ; à l'opposé, un
  // demi-tour autour de L.
  const Dir axe = prodVect(e.h, h);
  const double c = prodScal(e.h, h);
  if (longueur(axe) > 1e-12) {
    tourne_repere(e, axe, std::atan2(longueur(axe), c));
  } else if (c < 0) {
    e.u = fois(e.u, -1);
  }
  e.h = h;
}

void horizontale_cpfg(EtatTortueCpfg& e) {
  const Dir l = prodVect({0, 1, 0}, e.h);
  const double ll = longueur(l);
  if (!(ll > 1e-12)) return;
  e.l = fois(l, 1 / ll);
  e.u = prodVect(e.l, e.h);
}
