// Maillage : les valeurs de la directive, et la géométrie des tubes relue
// dans le texte écrit (indices, anneaux autour de leur tige, normales).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "base/hasard.hpp"
#include "definition/directives.hpp"
#include "definition/lecteurs.hpp"
#include "scene/maillage.hpp"

namespace {

std::string lis_directive(const char* brut, Config& c) {
  std::string propre;
  nettoie(brut, propre);
  char mot[80];
  lis_mot(propre.c_str(), mot);
  Flux echo;
  try {
    modif_config(brut, mot, propre.c_str(), analyze_clef(mot), c, echo);
  } catch (const Echec& e) {
    return e.lignes;
  }
  return echo.contenu();
}

// Les triplets d'une liste écrite "<a,b,c>" séparés par ",\n" (et, pour une
// face, ",texture" après le triplet).
std::vector<std::vector<double>> triplets(const std::string& t) {
  std::vector<std::vector<double>> r;
  for (std::size_t i = t.find('<'); i != std::string::npos; i = t.find('<', i + 1)) {
    double a, b, c;
    EXPECT_EQ(std::sscanf(t.c_str() + i, "<%lf,%lf,%lf>", &a, &b, &c), 3);
    r.push_back({a, b, c});
  }
  return r;
}

double distance_axe(const std::vector<double>& p, Pos a, Pos b) {
  const double d[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {p[0] - a.x, p[1] - a.y, p[2] - a.z};
  const double l2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  const double k = (v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / l2;
  const double e[3] = {v[0] - k * d[0], v[1] - k * d[1], v[2] - k * d[2]};
  return std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
}

}  // namespace

TEST(Maillage, ValeursDeLaDirective) {
  const std::string refus =
      "Maillage incorrect : 0 (des cylindres) ou un nombre de c\xF4t\xE9s de 3 \xE0 64 est attendu\n"
      "zone fautive : ";
  const std::pair<const char*, std::string> cas[] = {
      {"maillage 0", "Maillage d\xE9" "fini \xE0 0\n"},
      {"maillage 3", "Maillage d\xE9" "fini \xE0 3\n"},
      {"maillage 64", "Maillage d\xE9" "fini \xE0 64\n"},
      {"maillage 1", refus + "MAILLAGE 1\n"},
      {"maillage 2", refus + "MAILLAGE 2\n"},
      {"maillage 65", refus + "MAILLAGE 65\n"},
      {"maillage -3", refus + "MAILLAGE -3\n"},
      {"maillage 6.5", refus + "MAILLAGE 6.5\n"},
      {"maillage six", refus + "MAILLAGE SIX\n"},
  };
  for (auto& [ligne, attendu] : cas) {
    Config c;
    EXPECT_EQ(lis_directive(ligne, c), attendu) << ligne;
  }
}

// Des branches tirées au hasard : chaque face nomme des sommets qui
// existent, chaque sommet d'un anneau est à son rayon de l'axe d'une tige
// qui passe par lui, chaque normale est unitaire.
TEST(Maillage, GeometrieRelue) {
  for (std::uint32_t cotes : {3u, 5u, 16u}) {
    for (std::uint32_t qualite : {0u, 2u, 3u}) {
      SCOPED_TRACE(std::to_string(cotes) + " côtés, qualité " + std::to_string(qualite));
      Flux s, n, f;
      Maillage m(cotes, qualite, s, n, f);
      std::vector<Tige> tiges;
      Pos p{0, 0, 0};
      std::vector<Pos> pile;
      for (std::uint64_t i = 0; i < 60; ++i) {
        const double u = tirage01(7, i), v = tirage01(8, i), w = tirage01(9, i);
        if (u < 0.15) {
          pile.push_back(p);
          m.ouvre();
        } else if (u < 0.3 && !pile.empty()) {
          p = pile.back();
          pile.pop_back();
          m.ferme();
        } else {
          const Pos q{p.x + v - 0.5, p.y + 1, p.z + w - 0.5};
          const Tige t{p, q, 0.05 + 0.1 * w, {0, 0, 1}, 'F'};
          m.tige(t, "");
          tiges.push_back(t);
          p = q;
        }
      }
      m.finit();
      const auto sommets = triplets(s.contenu()), normales = triplets(n.contenu()),
                 faces = triplets(f.contenu());
      ASSERT_EQ(sommets.size(), m.sommets());
      ASSERT_EQ(normales.size(), m.sommets());
      ASSERT_EQ(faces.size(), m.faces());
      for (const auto& t : faces)
        for (double k : t) EXPECT_LT(k, static_cast<double>(m.sommets()));
      for (const auto& v : normales)
        EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 1, 2e-3);
      // Un sommet hors de tout tube (à plus du rayon de toutes les tiges)
      // trahirait un anneau mal posé ; les bouts arrondis restent dans le
      // rayon.
      for (const auto& v : sommets) {
        bool dedans = false;
        for (const Tige& t : tiges)
          if (distance_axe(v, t.debut, t.fin) <= t.rayon + 1e-5) dedans = true;
        EXPECT_TRUE(dedans) << v[0] << "," << v[1] << "," << v[2];
      }
    }
  }
}

TEST(Maillage, ValeurNonFinie) {
  Flux s, n, f;
  Maillage m(4, 0, s, n, f);
  EXPECT_THROW(m.tige({{0, 0, 0}, {0, std::nan(""), 0}, 0.1, {0, 0, 1}, 'F'}, ""), Echec);
}
