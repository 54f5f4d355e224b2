#include "tortue/gestes_cpfg.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/erreur.hpp"
#include "tortue/tropismes_cpfg.hpp"

namespace {

constexpr double DEGRE = 3.141592653589793 / 180;
constexpr double LARGEUR_MIN = 1e-7;

Dir fois(Dir a, double k) { return {a.x * k, a.y * k, a.z * k}; }

// Un indice de couleur ramené dans 0 à 255.
std::int32_t tour_couleur(double c) {
  const double m = std::fmod(std::trunc(c), 256.0);
  return static_cast<std::int32_t>(m < 0 ? m + 256 : m);
}

// Avant un élément de plus à v, que le modèle fait grandir : arrêt si sa
// place passerait le budget ; quoi dit ce qu'il tient.
template <class T, class Quoi>
void fait_place(const Budget* b, const std::vector<T>& v, Quoi&& quoi, std::size_t propres = 0) {
  if (v.size() < v.capacity() || !b) return;
  demande_place(
      b, v, 1,
      [&](std::size_t octets) {
        memoire_insuffisante("tracer ce mod\xE8le : " + quoi(v.size()), octets, b->permis);
      },
      propres);
}

void sommet(TortueCpfg& t, Pos p) {
  std::vector<Pos>& s = t.polygones.back();
  fait_place(t.budget, s, [](std::size_t n) {
    return "un polygone ouvert de " + std::to_string(n) + " sommets";
  });
  s.push_back(p);
}

}  // namespace

void note_cpfg(PasCpfg& pas, PasCpfg::Note n, const char* nom) {
  pas.note = n;
  for (int i = 0; i < 3 && nom[i]; ++i) pas.nom[i] = nom[i];
}

void sort_cpfg(PasCpfg& pas, const TraceCpfg& t) {
  if (pas.n < 2) pas.traces[pas.n++] = t;
}

// Le rayon d'une largeur de ligne : la moitié, en unités du modèle.
double rayon_ligne_cpfg(const ReglagesCpfg& r, double largeur) {
  return largeur / 2 * (r.vue->style == StyleLigne::pixel ? r.unite_pixel : 1);
}

// Le début d'un nœud : le segment en attente se ferme, avec la largeur du
// moment pour bout (celle de son départ sans lignes effilées).
void ferme_segment_cpfg(const ReglagesCpfg& r, TortueCpfg& t, PasCpfg& pas) {
  if (!t.en_cours) return;
  t.en_cours = false;
  TraceCpfg s = t.segment;
  s.rayon_fin = r.vue->lignes_effilees ? rayon_ligne_cpfg(r, t.etat.largeur) : s.rayon_debut;
  sort_cpfg(pas, s);
}

// F f G g : tropismes, pas, courbure ; F et G tracent, F et f notent un
// sommet au polygone ouvert.
void avance_cpfg(const ReglagesCpfg& r, TortueCpfg& t, unsigned char s, const float* p,
                 std::uint8_t n) {
  EtatTortueCpfg& e = t.etat;
  if (!r.mouvements.empty()) applique_tropismes(r, e);
  const double l = (n ? p[0] : 1.0) * e.echelle;
  const Pos debut = e.position;
  e.position = addPosDir(e.position, fois(e.h, l));
  if ((s == 'F' || s == 'f') && !t.polygones.empty()) sommet(t, e.position);
  if (s == 'F' || s == 'G') {
    t.en_cours = true;
    t.segment = {TraceCpfg::segment,
                 debut,
                 e.position,
                 rayon_ligne_cpfg(r, e.largeur),
                 0,
                 e.u,
                 static_cast<std::uint8_t>(e.couleur),
                 e.cotes};
  }
  courbe_cpfg(r, e);
}

// + - & ^ / \ | : virages, tangages, roulis, demi-tour.
void virage_cpfg(const ReglagesCpfg& r, EtatTortueCpfg& e, unsigned char s, const float* p,
                 std::uint8_t n) {
  if (s == '|') {
    e.h = fois(e.h, -1);
    e.l = fois(e.l, -1);
    return;
  }
  SinCos v = r.virage;
  if (n) v = {std::sin(p[0] * DEGRE), std::cos(p[0] * DEGRE)};
  switch (s) {
    case '+': tourne_cpfg(e.h, e.l, v.s, v.c); break;
    case '-': tourne_cpfg(e.h, e.l, -v.s, v.c); break;
    case '&': tourne_cpfg(e.h, e.u, -v.s, v.c); break;  // H vers -U
    case '^': tourne_cpfg(e.h, e.u, v.s, v.c); break;
    case '\\': tourne_cpfg(e.u, e.l, v.s, v.c); break;  // U vers L
    case '/': tourne_cpfg(e.u, e.l, -v.s, v.c); break;
    default: break;
  }
}

// ; , # ! _ : couleur, largeur, élasticité.
void regle_cpfg(const ReglagesCpfg& r, EtatTortueCpfg& e, unsigned char s, const float* p,
                std::uint8_t n) {
  const VueCpfg& v = *r.vue;
  switch (s) {
    case ';':
    case ',': {
      const double pas = s == ';' ? v.increment_couleur : -v.increment_couleur;
      e.couleur = tour_couleur(n ? p[0] : e.couleur + pas);
      break;
    }
    case '#':
    case '!': {
      const double pas = (s == '#' ? v.increment_largeur : -v.increment_largeur) * e.echelle;
      e.largeur = std::max(n ? p[0] * e.echelle : e.largeur + pas, LARGEUR_MIN);
      break;
    }
    case '_': e.elasticite = n ? p[0] : e.elasticite + v.increment_elasticite; break;
    default: break;
  }
}

// { . } : polygones.
void polygone_cpfg(TortueCpfg& t, unsigned char s, const float* p, std::uint8_t n, PasCpfg& pas) {
  if (s == '{') {
    if (n && p[0] != 0)
      return note_cpfg(pas, PasCpfg::refuse, "{");  // l'ancien cylindre généralisé
    fait_place(
        t.budget, t.polygones,
        [](std::size_t k) { return std::to_string(k) + " polygones ouverts"; }, 16);
    t.polygones.emplace_back();
  } else if (s == '.') {
    if (!t.polygones.empty()) sommet(t, t.etat.position);
  } else if (!t.polygones.empty()) {
    t.ferme = std::move(t.polygones.back());
    t.polygones.pop_back();
    sort_cpfg(pas, {TraceCpfg::polygone,
                    {},
                    {},
                    0,
                    0,
                    {},
                    static_cast<std::uint8_t>(t.etat.couleur),
                    t.etat.cotes});
  }
}

// [ et ] ; un ] sans [ avertit et ne fait rien.
void branche_cpfg(TortueCpfg& t, unsigned char s, PasCpfg& pas) {
  if (s == '[') {
    // Un état tient ses élasticités sur le tas.
    const std::size_t propres = t.etat.elasticites.empty() ? 0 : 8 * t.etat.elasticites.size() + 16;
    fait_place(
        t.budget, t.pile,
        [](std::size_t k) { return std::to_string(k) + " \xE9tats de la tortue sauv\xE9s par ["; },
        propres);
    t.pile.push_back(t.etat);
  } else if (t.pile.empty()) {
    note_cpfg(pas, PasCpfg::crochet_seul, "]");
  } else {
    t.etat = std::move(t.pile.back());
    t.pile.pop_back();
  }
}

// Un disque ou une sphère : diamètre d × échelle, sinon la largeur.
TraceCpfg rond_cpfg(const ReglagesCpfg& r, const EtatTortueCpfg& e, TraceCpfg::Genre g, Dir normale,
                    const float* p, std::uint8_t n) {
  const double rayon = n ? p[0] * e.echelle / 2 : rayon_ligne_cpfg(r, e.largeur);
  return {
      g,      e.position, e.position, rayon, rayon, normale, static_cast<std::uint8_t>(e.couleur),
      e.cotes};
}
