#include "tortue/tortue_lsysteme.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "base/erreur.hpp"
#include "base/hasard.hpp"
#include "definition/alphabet.hpp"

namespace {

constexpr double DEGRE = 3.141592653589793 / 180;

Dir plus(Dir a, Dir b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Dir fois(Dir a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double longueur(Dir a) { return std::sqrt(prodScal(a, a)); }

// Tourne a vers b de l'angle dont voici le sinus et le cosinus : a et b
// restent orthogonaux, dans leur plan.
void tourne(Dir& a, Dir& b, double s, double c) {
  const Dir na = plus(fois(a, c), fois(b, s));
  const Dir nb = plus(fois(b, c), fois(a, -s));
  a = na;
  b = nb;
}

// Le virage de ce module : son paramètre, ou l'angle par défaut ; varié
// selon son lieu si hasard_angle le demande.
SinCos virage(const ReglagesLSysteme& r, const ModuleLivre& m) {
  double a = m.nombre ? m.parametres[0] : r.angle;
  if (r.variation_angle > 0)
    a *= 1 + r.variation_angle * uniforme(m.lieu, SEL_ANGLE);
  else if (!m.nombre)
    return r.sc;
  return {std::sin(a * DEGRE), std::cos(a * DEGRE)};
}

double pas(const ReglagesLSysteme& r, const ModuleLivre& m) {
  const double l = m.nombre ? m.parametres[0] : r.pas;
  return r.variation_pas > 0 ? l * (1 + r.variation_pas * uniforme(m.lieu, SEL_PAS)) : l;
}

// Le cap penche vers T autour de H × T, de l'angle |H × T| en radians (H
// unitaire, d'où l'angle sans division) ; L et U tournent avec lui.
void penche(Tortue3& t, Dir tropisme) {
  const Dir axe = prodVect(t.h, tropisme);
  const double la = longueur(axe);
  if (!(la > 1e-12)) return;
  const Dir k = fois(axe, 1 / la);
  const double s = std::sin(la), c = std::cos(la);
  t.h = tourne_rodrigues(t.h, k, s, c);
  t.l = tourne_rodrigues(t.l, k, s, c);
  t.u = tourne_rodrigues(t.u, k, s, c);
}

double rayon(const ReglagesLSysteme& r, double largeur) { return largeur * r.diametre; }

}  // namespace

ReglagesLSysteme prepare_reglages_lsysteme(const LSysteme& l) {
  const Vue& v = l.vue;
  ReglagesLSysteme r;
  r.angle = v.angle1;
  r.sc = {std::sin(v.angle1 * DEGRE), std::cos(v.angle1 * DEGRE)};
  r.pas = longueur(v.direction);
  r.diametre = v.diametre;
  r.dilatation = v.dilatation;
  r.tropisme = v.nature.tropisme.value_or(vectNul);
  r.tropisme_actif = !compVect(r.tropisme, vectNul);
  r.variation_angle = v.nature.hasard_angle.value_or(0) / 100;
  r.variation_pas = v.nature.hasard_pas.value_or(0) / 100;
  r.objet.assign(NOMS_MODULES, 0);
  for (const auto& [m, nom] : l.aspect.objets) r.objet[m] = 1;
  return r;
}

Tortue3 tortue_de_depart(const Vue& vue) {
  Tortue3 t{{0, 0, 0}, vue.direction, {}, vue.normale, 1, 0};
  const double lh = longueur(t.h), lu = longueur(t.u);
  if (!(lh > 0) || !(lu > 0)) echec("Impossible de normaliser le vecteur nul!\n");
  t.h = fois(t.h, 1 / lh);
  // U, rendu orthogonal à H ; L = U × H.
  t.u = plus(t.u, fois(t.h, -prodScal(t.u, t.h)));
  const double lu2 = longueur(t.u);
  if (!(lu2 > 1e-12)) echec("Impossible de normaliser le vecteur nul!\n");
  t.u = fois(t.u, 1 / lu2);
  t.l = prodVect(t.u, t.h);
  return t;
}

namespace {

// Le tableau plein va doubler : la place demandée au budget de la pile ;
// quoi dit ce qu'il tient. Hors du chemin de chaque module.
template <class T, class Quoi>
[[gnu::noinline]] void demande(const Pile3& pile, const std::vector<T>& v, Quoi&& quoi,
                               std::size_t propres) {
  demande_place(
      pile.budget, v, 1,
      [&](std::size_t octets) {
        memoire_insuffisante("tracer ce mod\xE8le : " + quoi(v.size()), octets,
                             pile.budget->permis);
      },
      propres);
}

// Avant un élément de plus à v, une pile que le modèle fait grandir : arrêt
// si sa place passerait le budget.
template <class T, class Quoi>
void fait_place(const Pile3& pile, const std::vector<T>& v, Quoi&& quoi, std::size_t propres = 0) {
  if (v.size() == v.capacity() && pile.budget) demande(pile, v, quoi, propres);
}

// Un polygone ouvert tient son premier sommet sur le tas (et l'en-tête du
// bloc).
constexpr std::size_t PROPRES_POLYGONE = sizeof(Pos) + 16;

void note_sommet(Pile3& pile, Pos p) {
  std::vector<Pos>& s = pile.polygones.back().sommets;
  fait_place(pile, s, [](std::size_t n) {
    return "un polygone ouvert de " + std::to_string(n) + " sommets";
  });
  s.push_back(p);
}

// Un pas de F, G, f ou g : tige (F, G) ou non ; dans un polygone ouvert,
// pas de tige, et F ou f notent le bout comme sommet. Le cap penche après.
void avance(const ReglagesLSysteme& r, const ModuleLivre& m, Geste g, Tortue3& t, Pile3& pile,
            Trace& tr) {
  const bool polygone = !pile.polygones.empty();
  if (g == Geste::tige_sommet || g == Geste::tige) {
    const Pos fin = addPosDir(t.position, fois(t.h, pas(r, m)));
    if (polygone) {
      if (g == Geste::tige_sommet) note_sommet(pile, fin);
    } else {
      tr.genre = Trace::tige;
      tr.trait = {t.position, fin, rayon(r, t.largeur), t.u, static_cast<std::uint8_t>(t.couleur)};
    }
    t.position = fin;
  } else {
    t.position = addPosDir(t.position, fois(t.h, pas(r, m)));
    if (polygone && g == Geste::pas_sommet) note_sommet(pile, t.position);
  }
  if (r.tropisme_actif) penche(t, r.tropisme);
}

// Les virages, tangages et roulis, le demi-tour et la mise à l'horizontale.
void oriente(const ReglagesLSysteme& r, const ModuleLivre& m, Geste g, Tortue3& t) {
  if (g == Geste::demi_tour) {
    t.h = fois(t.h, -1);
    t.l = fois(t.l, -1);
    return;
  }
  if (g == Geste::horizontale) {
    // L à l'horizontale : L = V × H, U = H × L, V vers le haut de POV-Ray.
    const Dir l = prodVect({0, 1, 0}, t.h);
    const double ll = longueur(l);
    if (ll > 1e-12) {
      t.l = fois(l, 1 / ll);
      t.u = prodVect(t.h, t.l);
    }
    return;
  }
  const SinCos v = virage(r, m);
  switch (g) {
    case Geste::gauche: tourne(t.h, t.l, v.s, v.c); break;
    case Geste::droite: tourne(t.h, t.l, -v.s, v.c); break;
    case Geste::plonge: tourne(t.u, t.h, v.s, v.c); break;  // vers -U : U tourne vers H
    case Geste::releve: tourne(t.u, t.h, -v.s, v.c); break;
    case Geste::roule_gauche: tourne(t.u, t.l, v.s, v.c); break;
    case Geste::roule_droite: tourne(t.u, t.l, -v.s, v.c); break;
    default: break;
  }
}

// {, . et } : un polygone s'ouvre, note la place de la tortue, se ferme.
void polygone(Geste g, const Tortue3& t, Pile3& pile, Trace& tr) {
  const bool ouvert = !pile.polygones.empty();
  if (g == Geste::sommet) {
    if (ouvert) note_sommet(pile, t.position);
  } else if (g == Geste::ouvre_polygone) {
    fait_place(
        pile, pile.polygones,
        [](std::size_t n) { return std::to_string(n) + " polygones ouverts"; }, PROPRES_POLYGONE);
    pile.polygones.push_back({{t.position}, t.couleur});
  } else if (ouvert) {
    // Un } sans { ne ferme rien.
    pile.ferme = std::move(pile.polygones.back());
    pile.polygones.pop_back();
    tr.genre = Trace::polygone;
  }
}

// [ et ] : l'état sauvé, l'état repris.
void branche(Geste g, Tortue3& t, Pile3& pile) {
  if (g == Geste::empile) {
    fait_place(pile, pile.etats, [](std::size_t n) {
      return std::to_string(n) + " \xE9tats de la tortue sauv\xE9s par [";
    });
    pile.etats.push_back(t);
    return;
  }
  if (pile.etats.empty()) echec("erreur de pile\n");
  t = pile.etats.back();
  pile.etats.pop_back();
}

// La largeur et l'indice de couleur.
void regle(const ReglagesLSysteme& r, const ModuleLivre& m, Geste g, Tortue3& t) {
  switch (g) {
    case Geste::largeur:
      if (m.nombre)
        t.largeur = m.parametres[0];
      else
        t.largeur /= r.dilatation;
      break;
    case Geste::couleur:
      if (m.nombre) {
        const double c = m.parametres[0];
        t.couleur = c > 0 ? (c < 255 ? static_cast<std::uint32_t>(c) : 255) : 0;
      } else if (t.couleur < 255) {
        ++t.couleur;
      }
      break;
    case Geste::couleur_plus:
      if (t.couleur < 255) ++t.couleur;
      break;
    case Geste::couleur_moins:
      if (t.couleur > 0) --t.couleur;
      break;
    default: break;
  }
}

}  // namespace

Trace dessine_module(const ReglagesLSysteme& r, const ModuleLivre& m, Tortue3& t, Pile3& pile) {
  Trace tr;
  const NomModule n = m.nom;
  for (std::uint32_t k = 0; k < m.nombre; ++k)
    if (!std::isfinite(m.parametres[k])) echec(MESSAGE_NON_FINI);
  if (r.objet[n]) {
    const double taille = m.nombre ? m.parametres[0] : 1;
    tr.genre = Trace::objet;
    tr.trait = {t.position, addPosDir(t.position, fois(t.h, taille)), rayon(r, t.largeur), t.u,
                static_cast<std::uint8_t>(t.couleur)};
    return tr;
  }
  const Geste g = GESTES[n];
  switch (g) {
    case Geste::aucun: break;
    case Geste::tige_sommet:
    case Geste::tige:
    case Geste::pas_sommet:
    case Geste::pas: avance(r, m, g, t, pile, tr); break;
    case Geste::sommet:
    case Geste::ouvre_polygone:
    case Geste::ferme_polygone: polygone(g, t, pile, tr); break;
    case Geste::gauche:
    case Geste::droite:
    case Geste::plonge:
    case Geste::releve:
    case Geste::roule_gauche:
    case Geste::roule_droite:
    case Geste::demi_tour:
    case Geste::horizontale: oriente(r, m, g, t); break;
    case Geste::empile:
    case Geste::depile: branche(g, t, pile); break;
    case Geste::largeur:
    case Geste::couleur:
    case Geste::couleur_plus:
    case Geste::couleur_moins: regle(r, m, g, t); break;
    case Geste::sphere:
      tr.genre = Trace::sphere;
      tr.trait = {t.position, t.position, rayon(r, m.nombre ? m.parametres[0] : t.largeur), t.u,
                  static_cast<std::uint8_t>(t.couleur)};
      break;
  }
  return tr;
}
