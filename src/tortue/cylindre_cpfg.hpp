// cylindre_cpfg (tortue) : les cylindres généralisés de la tortue cpfg,
// leurs points de contrôle. @Gs ouvre un cylindre (la position courante est
// son premier point), @Gc(n) ajoute un point (n anneaux depuis le
// précédent, 1 au moins), @Ge(n) ajoute le dernier et le ferme : la tortue
// le rend alors, fini, dans TortueCpfg::cylindre_fini. @Gt(a[,b]) : les
// facteurs des tangentes de l'axe ; @Gr(a1,l1[,a2,l2]) : les tangentes du
// rayon (angle, longueur), @Gr(drapeau) : étirées ou non à la longueur du
// tronçon. L'ancienne écriture {(t[,k]) .(n) }(t) : t = 1, 2 Hermite
// ouvert, fermé ; 3, 4 B-spline ouverte, fermée ; après {(t), chaque bout
// de F ou de f est aussi un point.
//
// Un cylindre ouvert par niveau de branche : l'état est dans celui de la
// tortue, que [ sauve et ] reprend ; un @Gs dans une branche en ouvre un
// autre, le cylindre de la mère reprend au ]. Un @Gc ou un @Ge sans @Gs
// (cpfg l'ignore) avertit une fois et ne fait rien.
#pragma once

#include <cstdint>
#include <vector>

#include "base/vecteur.hpp"

struct PointCylindreCpfg {
  Pos position{};
  Dir h{}, l{}, u{};
  double rayon = 0;  // la moitié de la largeur
  std::int32_t contour = 0;
  std::uint8_t couleur = 0;
  std::uint32_t anneaux = 1;  // entre le point précédent et lui
  // Les facteurs des tangentes de l'axe du tronçon qui finit ici.
  double tangente_debut = 1.2, tangente_fin = 1.2;
  // Les tangentes du rayon (angle en degrés, longueur) : à l'arrivée en ce
  // point, au départ de lui ; étirées : fois la longueur du tronçon.
  double rayon_arrivee[2] = {0, 0}, rayon_depart[2] = {0, 0};
  bool etire = true;
};

enum class GenreCylindre : std::uint8_t { hermite, hermite_ferme, bspline, bspline_ferme };

struct CylindreCpfg {
  GenreCylindre genre = GenreCylindre::hermite;
  std::uint32_t cotes = 8;  // de son premier point
  std::vector<PointCylindreCpfg> points;
};

// L'état que [ sauve : le cylindre ouvert de ce niveau, et les réglages
// que le point suivant prendra.
struct EtatCylindreCpfg {
  bool ouvert = false;
  bool ancien = false;  // ouvert par {(t) : F et f donnent des points
  CylindreCpfg cylindre{};
  double tangentes[2] = {1.2, 1.2};
  double rayon[4] = {0, 0, 0, 0};
  bool etire = true;
  std::uint32_t anneaux_anciens = 1;  // le k de {(t,k) : les anneaux de F et de f
};

struct ReglagesCpfg;
struct TortueCpfg;
struct PasCpfg;

// Le module qui suit @G (s : s c e t r), ses paramètres.
void cylindre_cpfg(const ReglagesCpfg& r, TortueCpfg& t, unsigned char s, const float* p,
                   std::uint8_t n, PasCpfg& pas);
// { . } dans l'ancienne écriture ; faux si le module n'en est pas (un
// polygone, un sommet de polygone).
bool cylindre_ancien_cpfg(const ReglagesCpfg& r, TortueCpfg& t, unsigned char s, const float* p,
                          std::uint8_t n, PasCpfg& pas);
// Après F ou f : leur bout est un point du cylindre ouvert par {(t).
void bout_de_pas_cpfg(const ReglagesCpfg& r, TortueCpfg& t);
