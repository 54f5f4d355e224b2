/*
 * Gathers the control points of a generalized cylinder in the turtle's branch state, then hands
 * the whole over as one trace. Opening replaces the point list and adds the current position;
 * later points, explicit or from the end of a step, copy the settings in force at that moment.
 * Closing moves the list to t.cylindre_fini, which holds a single cylinder, so the caller must use
 * it before another one finishes.
 */
#include "tortue/cylindre_cpfg.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/budget.hpp"

#include "tortue/gestes_cpfg.hpp"
#include "tortue/tortue_cpfg.hpp"

namespace {

// Les anneaux d'un tronçon : 1 au moins, et une borne qu'aucun modèle
// n'approche, contre un maillage sans fin.
constexpr double ANNEAUX_MAX = 1000;

std::uint32_t anneaux(const float* p, std::uint8_t n, std::uint32_t defaut) {
  if (!n) return defaut;
  // 2.9 gives 2, 0 or -5 gives 1, and 5000 gives 1000. The clamp comes before the cast because a
  // negative or huge double does not fit the unsigned type.
  return static_cast<std::uint32_t>(
      std::clamp(std::trunc(static_cast<double>(p[0])), 1.0, ANNEAUX_MAX));
}

// Le point de contrôle que donne la tortue, avec les réglages du moment.
void ajoute_point(const ReglagesCpfg& r, TortueCpfg& t, std::uint32_t n) {
  const EtatTortueCpfg& e = t.etat;
  EtatCylindreCpfg& c = t.etat.cylindre;
  PointCylindreCpfg q;
  q.position = e.position;
  q.h = e.h;
  q.l = e.l;
  q.u = e.u;
  q.rayon = rayon_ligne_cpfg(r, e.largeur);
  q.contour = e.contour;
  q.couleur = static_cast<std::uint8_t>(e.couleur);
  q.anneaux = n;
  // Tangent and radius settings are copied into the point, so changing them later affects just the
  // points added afterwards.
  q.tangente_debut = c.tangentes[0];
  q.tangente_fin = c.tangentes[1];
  q.rayon_arrivee[0] = c.rayon[0];
  q.rayon_arrivee[1] = c.rayon[1];
  q.rayon_depart[0] = c.rayon[2];
  q.rayon_depart[1] = c.rayon[3];
  q.etire = c.etire;
  std::vector<PointCylindreCpfg>& v = c.cylindre.points;
  demande_place(t.budget, v, 1, [&](std::size_t octets) {
    memoire_insuffisante("tracer ce mod\xE8le : un cylindre g\xE9n\xE9ralis\xE9 de " +
                             std::to_string(v.size()) + " points",
                         octets, t.budget->permis);
  });
  v.push_back(q);
}

void ouvre(const ReglagesCpfg& r, TortueCpfg& t, GenreCylindre g, bool ancien) {
  EtatCylindreCpfg& c = t.etat.cylindre;
  c.ouvert = true;
  c.ancien = ancien;
  // Drops the points of a cylinder still open at this level and fixes the number of sides. It must
  // precede ajoute_point, or the first point would be lost.
  c.cylindre = {g, t.etat.cotes, {}};
  ajoute_point(r, t, 1);
}

// Le dernier point posé : le cylindre sort, fini, s'il a deux points.
void finit(TortueCpfg& t, PasCpfg& pas) {
  EtatCylindreCpfg& c = t.etat.cylindre;
  c.ouvert = false;
  // A lone point spans no stretch, so nothing is traced; the cylinder is already marked closed and
  // its point stays until the next opening replaces the list.
  if (c.cylindre.points.size() < 2) return;
  t.cylindre_fini = std::move(c.cylindre);
  // The list has been moved out, so the state is reset here and the ends are read from
  // t.cylindre_fini below.
  c.cylindre = {};
  TraceCpfg x;
  x.genre = TraceCpfg::cylindre;
  x.debut = t.cylindre_fini.points.front().position;
  x.fin = t.cylindre_fini.points.back().position;
  x.couleur = t.cylindre_fini.points.front().couleur;
  x.cotes = t.cylindre_fini.cotes;
  x.texture = t.etat.texture;
  sort_cpfg(pas, x);
}

// Un point ou une fin sans cylindre ouvert : dit une fois, ignoré.
bool sans_cylindre(TortueCpfg& t, PasCpfg& pas, const char* nom) {
  if (t.etat.cylindre.ouvert) return false;
  // The flag sits in the turtle and not in the saved state, so a ']' does not bring the warning
  // back.
  if (!t.averti_cylindre) {
    t.averti_cylindre = true;
    note_cpfg(pas, PasCpfg::sans_cylindre, nom);
  }
  return true;
}

}  // namespace

void cylindre_cpfg(const ReglagesCpfg& r, TortueCpfg& t, unsigned char s, const float* p,
                   std::uint8_t n, PasCpfg& pas) {
  EtatCylindreCpfg& c = t.etat.cylindre;
  switch (s) {
    case 's': ouvre(r, t, GenreCylindre::hermite, false); break;
    case 'c':
      if (!sans_cylindre(t, pas, "@Gc")) ajoute_point(r, t, anneaux(p, n, 1));
      break;
    case 'e':
      if (sans_cylindre(t, pas, "@Ge")) break;
      ajoute_point(r, t, anneaux(p, n, 1));
      finit(t, pas);
      break;
    case 't':
      if (n) {
        c.tangentes[0] = p[0];
        c.tangentes[1] = n > 1 ? p[1] : p[0];
      }
      break;
    case 'r':
      if (n == 1) {
        c.etire = p[0] != 0;
      } else if (n >= 2) {
        // With two or three values the first pair serves both arrival and departure: (30,1) stores
        // 30, 1, 30, 1. Four values set the two pairs separately.
        c.rayon[0] = p[0];
        c.rayon[1] = p[1];
        c.rayon[2] = n >= 4 ? p[2] : p[0];
        c.rayon[3] = n >= 4 ? p[3] : p[1];
      }
      break;
    default: {
      const char nom[4] = {'@', 'G', static_cast<char>(s), 0};
      note_cpfg(pas, PasCpfg::inconnu, nom);
    }
  }
}

bool cylindre_ancien_cpfg(const ReglagesCpfg& r, TortueCpfg& t, unsigned char s, const float* p,
                          std::uint8_t n, PasCpfg& pas) {
  EtatCylindreCpfg& c = t.etat.cylindre;
  if (s == '{') {
    // Returning false leaves a '{' with no parameter, or with 0, to the polygon code.
    if (!n || p[0] == 0) return false;
    // Types 1 to 4 map to enum values 0 to 3: 3 gives bspline, while 9 is held to 4 and gives
    // bspline_ferme.
    const int g = std::clamp(static_cast<int>(std::trunc(static_cast<double>(p[0]))), 1, 4);
    ouvre(r, t, static_cast<GenreCylindre>(g - 1), true);
    // Set after ouvre, so the first point keeps the former factors; they describe the stretch
    // ending at a point, and none ends at the first.
    c.tangentes[0] = c.tangentes[1] = 1.2;
    c.anneaux_anciens = anneaux(p + 1, n > 1 ? 1 : 0, 1);
    return true;
  }
  // Hors de l'ancienne écriture, ou dans un polygone ouvert : . et } sans
  // paramètre sont au polygone.
  if (!c.ouvert || !c.ancien || (!n && !t.polygones.empty())) return false;
  if (s == '.')
    ajoute_point(r, t, anneaux(p, n, c.anneaux_anciens));
  else
    finit(t, pas);  // le bout du dernier pas est déjà le dernier point
  return true;
}

void bout_de_pas_cpfg(const ReglagesCpfg& r, TortueCpfg& t) {
  if (t.etat.cylindre.ouvert && t.etat.cylindre.ancien)
    ajoute_point(r, t, t.etat.cylindre.anneaux_anciens);
}
