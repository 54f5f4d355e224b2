// Les cylindres généralisés des modèles cpfg : les points de contrôle que
// la tortue note (@Gs @Gc @Ge, l'ancienne écriture), puis leur maillage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "definition/modele_cpfg.hpp"
#include "scene/cylindre_cpfg.hpp"
#include "tortue/tortue_cpfg.hpp"

namespace {

// Les cylindres finis d'une chaîne (chaque caractère un module, ses
// paramètres entre parenthèses), et les notes de la tortue.
struct Course {
  std::vector<CylindreCpfg> cylindres;
  std::vector<std::string> notes;
  std::size_t segments = 0;
};

Course trace(const std::string& chaine, const VueCpfg& vue = {}) {
  const ReglagesCpfg r = prepare_reglages_cpfg(vue);
  TortueCpfg t = tortue_cpfg(r);
  Course c;
  auto recueille = [&](const PasCpfg& pas) {
    for (std::uint8_t i = 0; i < pas.n; ++i) {
      if (pas.traces[i].genre == TraceCpfg::cylindre) c.cylindres.push_back(t.cylindre_fini);
      if (pas.traces[i].genre == TraceCpfg::segment) ++c.segments;
    }
    if (pas.note != PasCpfg::aucune) c.notes.emplace_back(pas.nom);
  };
  for (std::size_t i = 0; i < chaine.size();) {
    const auto s = static_cast<unsigned char>(chaine[i++]);
    std::vector<float> p;
    if (i < chaine.size() && chaine[i] == '(') {
      ++i;
      while (chaine[i - 1] != ')') {
        char* fin;
        p.push_back(std::strtof(chaine.c_str() + i, &fin));
        i = static_cast<std::size_t>(fin - chaine.c_str()) + 1;
      }
    }
    recueille(dessine_cpfg(r, t, s, p.data(), static_cast<std::uint8_t>(p.size())));
  }
  recueille(finit_cpfg(r, t));
  return c;
}

void pres(Pos a, Pos b, const char* quoi, double e = 1e-9) {
  EXPECT_NEAR(a.x, b.x, e) << quoi;
  EXPECT_NEAR(a.y, b.y, e) << quoi;
  EXPECT_NEAR(a.z, b.z, e) << quoi;
}

double distance(Pos a, Pos b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

// Un point de contrôle à la main : position, cap H, haut U, rayon.
PointCylindreCpfg point(Pos p, Dir h, Dir u, double rayon, std::uint32_t anneaux = 1) {
  PointCylindreCpfg q;
  q.position = p;
  q.h = h;
  q.u = u;
  q.l = prodVect(h, u);
  q.rayon = rayon;
  q.anneaux = anneaux;
  return q;
}

}  // namespace

// Chaque point garde la position, le repère, le rayon (la moitié de la
// largeur), la couleur, le contour et ses anneaux ; le F du milieu trace
// encore sa ligne.
TEST(CylindreCpfg, LesPointsDeLaTortue) {
  const Course c = trace("#(2);(3)@Gsf@Gc(0)+(90)#(4);(5)F(2)@Gt(2,0.5)@#(7)@Ge(3)");
  ASSERT_EQ(c.cylindres.size(), 1u);
  EXPECT_TRUE(c.notes.empty());
  EXPECT_EQ(c.segments, 1u);
  const std::vector<PointCylindreCpfg>& p = c.cylindres[0].points;
  ASSERT_EQ(p.size(), 3u);
  pres(p[0].position, {0, 0, 0}, "@Gs");
  pres(p[1].position, {0, 1, 0}, "@Gc");
  pres(p[2].position, {-2, 1, 0}, "@Ge");
  EXPECT_EQ(p[0].rayon, 1);
  EXPECT_EQ(p[2].rayon, 2);
  EXPECT_EQ(p[0].couleur, 3);
  EXPECT_EQ(p[2].couleur, 5);
  EXPECT_EQ(p[1].anneaux, 1u);  // 0 : au moins 1
  EXPECT_EQ(p[2].anneaux, 3u);
  EXPECT_EQ(p[1].tangente_debut, 1.2);
  EXPECT_EQ(p[2].tangente_debut, 2);
  EXPECT_EQ(p[2].tangente_fin, 0.5);
  EXPECT_EQ(p[2].contour, 0);  // 7 n'est pas dans la vue : le cercle
  pres({p[2].h.x, p[2].h.y, p[2].h.z}, {-1, 0, 0}, "H tourné");
}

// [ sauve le cylindre ouvert : un @Gs dans la branche en ouvre un autre,
// qui sort au @Ge de la branche ; la mère reprend ses points au ].
TEST(CylindreCpfg, UnCylindreParNiveauDeBranche) {
  const Course c = trace("@Gsf@Gc[+@Gsf@Gcf@Ge]f@Ge");
  ASSERT_EQ(c.cylindres.size(), 2u);
  EXPECT_EQ(c.cylindres[0].points.size(), 3u);  // la fille d'abord
  pres(c.cylindres[0].points[0].position, {0, 1, 0}, "la fille part du point de la mère");
  ASSERT_EQ(c.cylindres[1].points.size(), 3u);
  pres(c.cylindres[1].points[2].position, {0, 2, 0}, "la mère");
  // Un cylindre laissé ouvert dans la branche se perd au ].
  EXPECT_EQ(trace("[@Gsf@Gc]").cylindres.size(), 0u);
}

// Sans @Gs : dit une fois, rien de tracé ; @Gr(a,l) copie sa paire,
// @Gr(0) n'étire plus ; un @Gx inconnu avertit.
TEST(CylindreCpfg, ReglagesEtFautes) {
  const Course sans = trace("@Gc(2)f@Gcf@Ge");
  EXPECT_EQ(sans.notes, std::vector<std::string>{"@Gc"});
  EXPECT_TRUE(sans.cylindres.empty());
  EXPECT_EQ(trace("@Gq").notes, std::vector<std::string>{"@Gq"});
  const Course r = trace("@Gr(30,2)@Gsf@Gr(0)@Gr(10,1,-90,3)@Ge");
  ASSERT_EQ(r.cylindres.size(), 1u);
  const PointCylindreCpfg& a = r.cylindres[0].points[0];
  const PointCylindreCpfg& b = r.cylindres[0].points[1];
  EXPECT_EQ(a.rayon_arrivee[0], 30);
  EXPECT_EQ(a.rayon_depart[1], 2);
  EXPECT_TRUE(a.etire);
  EXPECT_EQ(b.rayon_arrivee[0], 10);
  EXPECT_EQ(b.rayon_depart[0], -90);
  EXPECT_EQ(b.rayon_depart[1], 3);
  EXPECT_FALSE(b.etire);
}

// {(t) : chaque bout de F ou de f est un point, .(n) aussi ; }(t) ferme.
// Un { sans paramètre reste un polygone.
TEST(CylindreCpfg, LAncienneEcriture) {
  const Course c = trace("{(3,4)Ff.(2)}(3)");
  ASSERT_EQ(c.cylindres.size(), 1u);
  EXPECT_EQ(c.cylindres[0].genre, GenreCylindre::bspline);
  const std::vector<PointCylindreCpfg>& p = c.cylindres[0].points;
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[1].anneaux, 4u);
  EXPECT_EQ(p[3].anneaux, 2u);
  pres(p[3].position, {0, 2, 0}, ".(2)");
  EXPECT_EQ(trace("{(2)f+f+f}(2)").cylindres[0].genre, GenreCylindre::hermite_ferme);
  EXPECT_TRUE(trace("{f+f+f}").cylindres.empty());
}

// Un tube droit : deux anneaux de 8 côtés et une couture, les bouts fermés
// d'un disque ; chaque sommet d'anneau au rayon de l'axe, sa normale vers
// le dehors ; u fait le tour, v la longueur.
TEST(CylindreCpfg, UnTubeDroit) {
  CylindreCpfg c;
  c.cotes = 8;
  c.points = {point({0, 0, 0}, {0, 1, 0}, {0, 0, -1}, 0.5),
              point({0, 2, 0}, {0, 1, 0}, {0, 0, -1}, 0.5, 2)};
  std::vector<std::uint8_t> couleurs;
  const MorceauMaillage m = maille_cylindre_cpfg(c, {}, couleurs);
  const std::size_t anneau = 3 * 9;
  ASSERT_EQ(m.sommets.size(), anneau + 2 * 9);
  EXPECT_EQ(m.faces.size(), 2 * 2 * 8 + 2 * 8u);
  ASSERT_EQ(m.uv.size(), m.sommets.size());
  for (std::size_t k = 0; k < anneau; ++k) {
    const Pos s = m.sommets[k];
    EXPECT_NEAR(std::hypot(s.x, s.z), 0.5, 1e-12) << k;
    const Dir n = m.normales[k];
    EXPECT_NEAR((n.x * s.x + n.z * s.z) / 0.5, 1, 1e-9) << k;
  }
  pres(m.sommets[0], {0, 0, -0.5}, "le premier point du contour sur U");
  EXPECT_EQ(m.uv[8][0], 1);
  EXPECT_NEAR(m.uv[18][1], 2, 1e-12);
  // Chaque face tourne vers le dehors : sa normale géométrique avec celle des sommets.
  for (const FaceMaillage& f : m.faces) {
    const Pos a = m.sommets[f.a], b = m.sommets[f.b], d = m.sommets[f.c];
    const Dir n = prodVect({b.x - a.x, b.y - a.y, b.z - a.z}, {d.x - a.x, d.y - a.y, d.z - a.z});
    EXPECT_GT(prodScal(n, m.normales[f.a]), 0);
    EXPECT_EQ(f.texture, 1u);
  }
}

// L'axe de Hermite passe par les points, tangent à leur H ; le rayon est
// linéaire sans @Gr.
TEST(CylindreCpfg, AxeCourbeEtRayonLineaire) {
  CylindreCpfg c;
  c.cotes = 4;
  c.points = {point({0, 0, 0}, {0, 1, 0}, {0, 0, -1}, 1),
              point({1, 1, 0}, {1, 0, 0}, {0, 0, -1}, 3, 4)};
  std::vector<std::uint8_t> couleurs;
  const MorceauMaillage m = maille_cylindre_cpfg(c, {}, couleurs);
  auto centre = [&](std::size_t k) {  // la moyenne d'un anneau de 4 + 1
    Pos s{0, 0, 0};
    for (std::size_t j = 0; j < 4; ++j) {
      s.x += m.sommets[5 * k + j].x / 4;
      s.y += m.sommets[5 * k + j].y / 4;
      s.z += m.sommets[5 * k + j].z / 4;
    }
    return s;
  };
  pres(centre(0), {0, 0, 0}, "départ");
  pres(centre(4), {1, 1, 0}, "arrivée");
  const Pos milieu = centre(2);
  // À mi-chemin : (P0 + P1) / 2 + (m0 - m1) / 8, m = H × longueur × 1,2.
  const double k = 0.15 * std::sqrt(2.0);
  pres(milieu, {0.5 - k, 0.5 + k, 0}, "milieu");
  EXPECT_NEAR(distance(m.sommets[10], milieu), 2, 1e-9);  // le rayon à mi-chemin
  // Le premier anneau est perpendiculaire à H de départ, le dernier à celui d'arrivée.
  for (std::size_t j = 0; j < 4; ++j) {
    EXPECT_NEAR(m.sommets[j].y, 0, 1e-9);
    EXPECT_NEAR(m.sommets[20 + j].x, 1, 1e-9);
  }
}

// twist of cylinders: on suit le roulis de la tortue entre deux points ;
// off, la section ne tourne pas autour de l'axe.
TEST(CylindreCpfg, Torsion) {
  CylindreCpfg c;
  c.cotes = 4;
  c.points = {point({0, 0, 0}, {0, 1, 0}, {0, 0, -1}, 1),
              point({0, 1, 0}, {0, 1, 0}, {1, 0, 0}, 1, 2)};
  std::vector<std::uint8_t> couleurs;
  ReglagesCylindreCpfg r;
  const MorceauMaillage sans = maille_cylindre_cpfg(c, r, couleurs);
  pres(sans.sommets[10], {0, 1, -1}, "sans torsion : toujours le U de départ");
  r.torsion = true;
  const MorceauMaillage avec = maille_cylindre_cpfg(c, r, couleurs);
  pres(avec.sommets[10], {1, 1, 0}, "avec : le U d'arrivée");
  pres(avec.sommets[5], {std::sqrt(0.5), 0.5, -std::sqrt(0.5)}, "à mi-chemin");
  // Un virage de 120° dans le plan de U, un seul anneau : U tourne comme H
  // (projeté sur le plan d'arrivée, il s'y retournerait).
  const double s3 = std::sqrt(3.0) / 2;
  c.points = {point({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 1),
              point({1, 0, 0}, {s3, -0.5, 0}, {0, 0, 1}, 1)};
  r.torsion = false;
  const MorceauMaillage virage = maille_cylindre_cpfg(c, r, couleurs);
  pres(virage.sommets[5], {0.5, -s3, 0}, "U d'arrivée : (1,0,0) tourné de 120°");
}

// Un contour ouvert (une feuille) : une bande sans couture ni bouts ; les
// couleurs des tronçons deviennent des textures.
TEST(CylindreCpfg, ContourOuvertEtCouleurs) {
  ContourCpfg feuille;
  feuille.id = 1;
  feuille.ferme = false;
  feuille.points = {{-1, 0}, {-1, 0}, {-1, 0}, {0, 0.5}, {1, 0}, {1, 0}, {1, 0}};
  const std::vector<ContourCpfg> contours{feuille};
  CylindreCpfg c;
  c.cotes = 5;
  c.points = {point({0, 0, 0}, {0, 1, 0}, {0, 0, -1}, 1),
              point({0, 1, 0}, {0, 1, 0}, {0, 0, -1}, 1),
              point({0, 2, 0}, {0, 1, 0}, {0, 0, -1}, 1)};
  for (auto& p : c.points) p.contour = 1;
  c.points[1].couleur = 4;
  std::vector<std::uint8_t> couleurs;
  ReglagesCylindreCpfg r;
  r.contours = &contours;
  const MorceauMaillage m = maille_cylindre_cpfg(c, r, couleurs);
  EXPECT_EQ(m.sommets.size(), 3 * 5u);
  EXPECT_EQ(m.faces.size(), 2 * 2 * 4u);
  pres(m.sommets[0], {0, 0, 1}, "le premier bout de la feuille, x le long de U");
  pres(m.sommets[4], {0, 0, -1}, "le dernier");
  EXPECT_EQ(couleurs, (std::vector<std::uint8_t>{0, 4}));
  EXPECT_EQ(m.faces.front().texture, 1u);
  EXPECT_EQ(m.faces.back().texture, 2u);
}
