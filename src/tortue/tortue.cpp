/*
 * Carries out one symbol at a time on the classic turtle and hands back a stem when the symbol
 * traces one. prepare_reglages runs first, since the interpreter takes its sines, factors and
 * material ranks from there and never reads the Config. One template, dessine, serves both public
 * entries; the natural one adds random variation and the pull of the tropism. The caller owns the
 * turtle and the stack, and the same pair has to follow the whole string, because each symbol
 * starts from the state the last one left.
 */
#include "tortue/tortue.hpp"

#include <cmath>
#include <new>
#include <stdexcept>

#include "base/erreur.hpp"
#include "base/hasard.hpp"
#include "definition/matiere.hpp"
#include "definition/symboles.hpp"

void push(const Tortue& t, Pile& pile) {
  static const char* const message = "Erreur dans push \nimpossible d'alluoer la memoire! \n";
  // The budget is asked before the vector grows, so a stack over its limit stops with the same
  // message as a failed allocation. A null budget leaves only the two catches below.
  if (pile.budget) demande_place(pile.budget, pile.etats, 1, [](std::size_t) { echec(message); });
  try {
    pile.etats.push_back(t);
  } catch (const std::bad_alloc&) {
    echec(message);
  } catch (const std::length_error&) {
    echec(message);
  }
}

void pop(Pile& pile) {
  if (pile.etats.empty()) echec("La pile est vide : impossible de faire un pop!\n");
  pile.etats.pop_back();
}

ReglagesTortue prepare_reglages(const Config& c) {
  ReglagesTortue r;
  r.plus1 = sin_cos_degres(c.angle1);
  r.moins1 = sin_cos_degres(-c.angle1);
  r.plus2 = sin_cos_degres(c.angle2);
  r.moins2 = sin_cos_degres(-c.angle2);
  r.plus3 = sin_cos_degres(c.angle3);
  r.moins3 = sin_cos_degres(-c.angle3);
  r.allonge = static_cast<float>(c.allongement);
  r.raccourcit = static_cast<float>(1.0 / c.allongement);
  r.dilatation = c.dilatation;
  r.angle1 = c.angle1;
  r.angle2 = c.angle2;
  r.angle3 = c.angle3;
  const Nature& n = c.nature;
  // Percent becomes a fraction: 20 gives 0.2, so facteur ranges from about 0.8 to 1.2. An absent
  // value gives 0, which the later tests read as no variation.
  r.variation_angle = n.hasard_angle.value_or(0) / 100;
  r.variation_pas = n.hasard_pas.value_or(0) / 100;
  r.tropisme = n.tropisme.value_or(vectNul);
  r.tropisme_actif = !compVect(r.tropisme, vectNul);
  r.nature =
      r.variation_angle > 0 || r.variation_pas > 0 || r.tropisme_actif || !n.variantes.empty();
  r.matiere = rangs_lettres(c.aspect);
  return r;
}

namespace {

Dir tourne(Dir v, Dir axe, const SinCos& sc) { return rotate_axe(v, prepare_axe(axe), sc.s, sc.c); }

// Le facteur (1 + v u) d'une variation v, u uniforme dans [-1, 1).
inline double facteur(double v, std::uint64_t lieu, std::uint64_t sel) {
  return 1 + v * uniforme(lieu, sel);
}

// Les sinus et cosinus d'un virage : ceux de la course, ou ceux de l'angle
// varié pour ce symbole.
template <bool Nature>
inline SinCos virage(const ReglagesTortue& r, const SinCos& fixe, double angle,
                     std::uint64_t lieu) {
  // The angle arrives already signed (-angle1 for vire_moins), so the factor changes the size of
  // the turn, not its sense, as long as the variation stays within 100 %. Without variation the
  // stored pair is returned as it is, not recomputed.
  if constexpr (Nature) {
    if (r.variation_angle > 0)
      return sin_cos_degres(angle * facteur(r.variation_angle, lieu, SEL_ANGLE));
  }
  (void)r, (void)angle, (void)lieu;
  return fixe;
}

// Le pas de ce symbole : D, ou D multiplié par la variation.
template <bool Nature>
inline Dir pas(const ReglagesTortue& r, Dir d, std::uint64_t lieu) {
  if constexpr (Nature) {
    // The factor scales the returned step, not the turtle's own D, so variations do not build up
    // from one step to the next.
    if (r.variation_pas > 0) {
      const double k = facteur(r.variation_pas, lieu, SEL_PAS);
      return {d.x * k, d.y * k, d.z * k};
    }
  }
  (void)r, (void)lieu;
  return d;
}

template <bool Nature>
std::optional<Tige> dessine(const ReglagesTortue& r, char c, Tortue& t, Pile& pile,
                            std::uint64_t lieu) {
  switch (symbole(c).commande) {
    case Commande::vire_plus:
      t.direction = tourne(t.direction, t.normale, virage<Nature>(r, r.plus1, r.angle1, lieu));
      return {};
    case Commande::vire_moins:
      t.direction = tourne(t.direction, t.normale, virage<Nature>(r, r.moins1, -r.angle1, lieu));
      return {};
    case Commande::roule_plus:
      t.normale = tourne(t.normale, t.direction, virage<Nature>(r, r.plus2, r.angle2, lieu));
      return {};
    case Commande::roule_moins:
      t.normale = tourne(t.normale, t.direction, virage<Nature>(r, r.moins2, -r.angle2, lieu));
      return {};
    case Commande::tangage_plus:
    case Commande::tangage_moins: {
      // Le cap et la normale tournent autour du même axe N × D, pris avant.
      const SinCos sc = symbole(c).commande == Commande::tangage_plus
                            ? virage<Nature>(r, r.plus3, r.angle3, lieu)
                            : virage<Nature>(r, r.moins3, -r.angle3, lieu);
      Axe axe = prepare_axe(prodVect(t.normale, t.direction));
      Dir n = rotate_axe(t.normale, axe, sc.s, sc.c);
      Dir d = rotate_axe(t.direction, axe, sc.s, sc.c);
      t.normale = n;
      t.direction = d;
      return {};
    }
    case Commande::allonge: t.direction = scale(t.direction, r.allonge); return {};
    case Commande::raccourcit: t.direction = scale(t.direction, r.raccourcit); return {};
    case Commande::epaissit: t.diametre = t.diametre * r.dilatation; return {};
    case Commande::amincit: t.diametre = t.diametre / r.dilatation; return {};
    case Commande::avance:
      t.position = addPosDir(t.position, pas<Nature>(r, t.direction, lieu));
      // The bend follows the move: this step goes along the old heading and the next one feels the
      // change. recule and tige_arriere do not bend.
      if constexpr (Nature) {
        if (r.tropisme_actif) penche(t, r.tropisme);
      }
      return {};
    case Commande::recule:
      t.position = addPosDir(t.position, pas<Nature>(r, scale(t.direction, -1), lieu));
      return {};
    case Commande::empile: push(t, pile); return {};
    case Commande::depile:
      // This check has to precede back(), which is undefined on an empty vector; the one in pop
      // would come too late. The state is copied out before pop removes it.
      if (pile.etats.empty()) echec("erreur de pile\n");
      t = pile.etats.back();
      pop(pile);
      return {};
    case Commande::tige_arriere: {
      // Une tige d'un pas en arrière : P - D, par le facteur exact -1.
      const Tige tige{t.position,
                      addPosDir(t.position, pas<Nature>(r, scale(t.direction, -1), lieu)),
                      t.diametre, t.normale, r.matiere[static_cast<unsigned char>(c)]};
      t.position = tige.fin;
      return tige;
    }
    case Commande::tige: break;
  }
  // The cast to unsigned char keeps a byte above 127 from becoming a negative index where char is
  // signed.
  const Tige tige{t.position, addPosDir(t.position, pas<Nature>(r, t.direction, lieu)), t.diametre,
                  t.normale, r.matiere[static_cast<unsigned char>(c)]};
  t.position = tige.fin;
  if constexpr (Nature) {
    if (r.tropisme_actif) penche(t, r.tropisme);
  }
  return tige;
}

}  // namespace

void penche(Tortue& t, Dir tropisme) {
  const Dir d = t.direction;
  const Dir axe = prodVect(d, tropisme);
  // A null D would divide by zero below, and a null D × T gives no axis to turn around: D then
  // lies along T or against it, or T is null.
  if (compVect(d, vectNul) || compVect(axe, vectNul)) return;
  // alpha = |D̂ × T| = |D × T| / |D|, autour de k = (D × T) / |D × T|.
  const double l_axe = std::sqrt(prodScal(axe, axe));
  // Dividing by |D| takes the step length out of the angle. With D = (0, 2, 0) and T = (0.1, 0,
  // 0), l_axe is 0.2 and alpha 0.1 radian, the same as for a D of length 1.
  const double alpha = l_axe / std::sqrt(prodScal(d, d));
  const Dir k{axe.x / l_axe, axe.y / l_axe, axe.z / l_axe};
  const double s = std::sin(alpha), c = std::cos(alpha);
  t.direction = tourne_rodrigues(d, k, s, c);
  t.normale = tourne_rodrigues(t.normale, k, s, c);
}

std::optional<Tige> dessine_caract(const ReglagesTortue& r, char c, Tortue& t, Pile& pile) {
  return dessine<false>(r, c, t, pile, 0);
}

std::optional<Tige> dessine_nature(const ReglagesTortue& r, char c, Tortue& t, Pile& pile,
                                   std::uint64_t lieu) {
  return dessine<true>(r, c, t, pile, lieu);
}
