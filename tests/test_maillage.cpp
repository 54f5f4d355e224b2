// Maillage : les valeurs de la directive, et la géométrie des tubes relue
// dans le texte écrit (indices, anneaux autour de leur tige, normales).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "base/hasard.hpp"
#include "course/maillage_course.hpp"
#include "definition/directives.hpp"
#include "definition/lecteurs.hpp"
#include "scene/maillage.hpp"
#include "scene/mesh2.hpp"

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
  const double d[3] = {b.x - a.x, b.y - a.y, b.z - a.z},
               v[3] = {p[0] - a.x, p[1] - a.y, p[2] - a.z};
  const double l2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  const double k = (v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / l2;
  const double e[3] = {v[0] - k * d[0], v[1] - k * d[1], v[2] - k * d[2]};
  return std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
}

// Une scène où rien n'est lu.
Flux& out_vide() {
  static Flux f;
  return f;
}

}  // namespace

TEST(Maillage, ValeursDeLaDirective) {
  const std::string refus =
      "Maillage incorrect : 0 (des cylindres) ou un nombre de c\xF4t\xE9s de 3 \xE0 64 est "
      "attendu\n"
      "zone fautive : ";
  const std::pair<const char*, std::string> cas[] = {
      {"maillage 0",
       "Maillage d\xE9"
       "fini \xE0 0\n"},
      {"maillage 3",
       "Maillage d\xE9"
       "fini \xE0 3\n"},
      {"maillage 64",
       "Maillage d\xE9"
       "fini \xE0 64\n"},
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

// Les mesh2 écrits : pour chacun, ses sommets, ses normales et ses faces.
struct Mesh2Lu {
  std::vector<std::vector<double>> sommets, normales, faces;
};
std::vector<Mesh2Lu> lis_mesh2(const std::string& t) {
  std::vector<Mesh2Lu> r;
  for (std::size_t i = t.find("mesh2 {"); i != std::string::npos; i = t.find("mesh2 {", i + 1)) {
    auto liste = [&](const char* nom) {
      const std::size_t a = t.find(nom, i), b = t.find('}', a);
      return triplets(t.substr(a, b - a));
    };
    r.push_back({liste("vertex_vectors"), liste("normal_vectors"), liste("face_indices")});
  }
  return r;
}

// Des branches tirées au hasard, et une longue branche de tubes à 64 côtés
// qui passe d'un mesh2 au suivant : chaque face nomme des sommets de son
// mesh2, chaque sommet est à son rayon de l'axe d'une tige qui passe par
// lui, chaque normale est unitaire.
TEST(Maillage, GeometrieRelue) {
  struct Essai {
    std::uint32_t cotes, qualite, tiges;
    double branche;  // probabilité d'ouvrir ou de fermer une branche
  };
  for (const Essai e : {Essai{3, 0, 60, 0.15}, Essai{5, 2, 60, 0.15}, Essai{16, 3, 60, 0.15},
                        Essai{64, 0, 400, 0}, Essai{64, 3, 400, 0.02}}) {
    SCOPED_TRACE(std::to_string(e.cotes) + " côtés, qualité " + std::to_string(e.qualite));
    Flux out;
    Mesh2Pov pov(out);
    Maillage m(e.cotes, e.qualite, pov);
    std::vector<Tige> tiges;
    Pos p{0, 0, 0};
    std::vector<Pos> pile;
    for (std::uint64_t i = 0; i < e.tiges; ++i) {
      const double u = tirage01(7, i), v = tirage01(8, i), w = tirage01(9, i);
      if (u < e.branche) {
        pile.push_back(p);
        m.ouvre();
      } else if (u < 2 * e.branche && !pile.empty()) {
        p = pile.back();
        pile.pop_back();
        m.ferme();
      } else {
        const Pos q{p.x + v - 0.5, p.y + 1, p.z + w - 0.5};
        const Tige t{p, q, 0.05 + 0.1 * w, {0, 0, 1}, 0};
        m.tige(t, Matiere{});
        tiges.push_back(t);
        p = q;
      }
    }
    m.finit(true);
    const std::vector<Mesh2Lu> lus = lis_mesh2(out.contenu());
    ASSERT_EQ(lus.size(), pov.mesh2());
    EXPECT_GE(lus.size(), 2u);
    std::uint64_t faces = 0;
    for (const Mesh2Lu& l : lus) {
      ASSERT_EQ(l.normales.size(), l.sommets.size());
      faces += l.faces.size();
      for (const auto& t : l.faces)
        for (double k : t) EXPECT_LT(k, static_cast<double>(l.sommets.size()));
      for (const auto& v : l.normales)
        EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 1, 2e-3);
      for (const auto& v : l.sommets) {
        bool dedans = false;
        for (const Tige& t : tiges)
          if (distance_axe(v, t.debut, t.fin) <= t.rayon + 1e-5) dedans = true;
        EXPECT_TRUE(dedans) << v[0] << "," << v[1] << "," << v[2];
      }
    }
    EXPECT_EQ(faces, m.faces());
    // Les petits : un morceau, écrit en deux (seul dans l'union) ; les
    // longs : la branche passe d'un mesh2 plein au suivant.
    if (e.tiges == 400) {
      EXPECT_GT(lus.size(), 2u);
    } else {
      EXPECT_EQ(lus.size(), 2u);
    }
  }
}

TEST(Maillage, ValeurNonFinie) {
  Flux out;
  Mesh2Pov pov(out);
  Maillage m(4, 0, pov);
  EXPECT_THROW(m.tige({{0, 0, 0}, {0, std::nan(""), 0}, 0.1, {0, 0, 1}, 0}, Matiere{}), Echec);
}

// Un sommet qui déborde (le centre et le rayon finis, leur somme non) :
// l'arrêt tombe à la même tige, que les sommets soient faits sur place (un
// fil) ou ailleurs (plusieurs, où seul un anneau qui peut déborder est
// calculé d'avance) ; tout près du bord, le dessin va au bout (et le texte
// s'arrête sur des nombres trop longs, de même).
TEST(Maillage, DebordementCommeSurUnFil) {
  struct Essai {
    double x, rayon;
    bool arret;
  };
  for (const Essai e : {Essai{1e308, 1e308, true}, Essai{-1.7e308, 1e307, true},
                        Essai{1e308, 1e300, false}, Essai{1e299, 1e299, false}}) {
    std::string messages[2];
    for (unsigned fils : {1u, 4u}) {
      std::string& message = messages[fils > 1];
      // La matière vit jusqu'au retour : le maillage la lit sur son fil.
      const Matiere matiere{};
      try {
        trace_en_mesh2(out_vide(), 4, 3, fils,
                       [&](Maillage& m, Flux&, const std::atomic<std::uint64_t>*) {
                         m.tige({{0, 0, 0}, {0, 1, 0}, 0.1, {0, 0, 1}, 0}, matiere);
                         m.tige({{e.x, 0, 0}, {e.x, 1, 0}, e.rayon, {0, 0, 1}, 0}, matiere);
                         message = "au bout ; ";
                       });
      } catch (const Echec& x) {
        message += x.lignes;
      }
    }
    EXPECT_EQ(messages[1], messages[0]) << e.x;
    EXPECT_EQ(messages[0], e.arret ? std::string(MESSAGE_NON_FINI)
                                   : "au bout ; Valeur trop grande pour POV-Ray dans la scene : "
                                     "arret du programme\n")
        << e.x;
  }
}

namespace {

// Un long maillage tiré au hasard : des branches qui attendent d'un mesh2 à
// l'autre (leurs anneaux refaits), des matières qui s'ajoutent en route, et
// des octets du dessin écrits entre les tiges. Rend tout ce que la scène a
// reçu, sur fils fils (1 : Mesh2Pov, le chemin d'un seul fil).
std::string maillage_tire(unsigned fils, std::uint32_t qualite, std::uint64_t tiges, bool objets) {
  Flux scene;
  // Elles vivent jusqu'à la fin du tracé, comme celles d'une préparation.
  Matiere matieres[4];
  matieres[1].texture = "Ecorce";
  matieres[2].texture = "Jeune_bois";
  matieres[3].texture = "Feuille";
  auto dessine = [&](Maillage& m, Flux& dessin, const std::atomic<std::uint64_t>*) {
    Pos p{0, 0, 0};
    std::vector<Pos> pile;
    for (std::uint64_t i = 0; i < tiges; ++i) {
      const double u = tirage01(3, i), v = tirage01(4, i), w = tirage01(5, i);
      if (u < 0.1) {
        pile.push_back(p);
        m.ouvre();
      } else if (u < 0.2 && !pile.empty()) {
        p = pile.back();
        pile.pop_back();
        m.ferme();
      } else {
        const Pos q{p.x + v - 0.5, p.y + 1, p.z + w - 0.5};
        // La deuxième matière ne paraît qu'au troisième mesh2, la troisième
        // plus loin encore.
        const std::size_t k = i < tiges / 3 ? i % 2 : i < tiges / 2 ? i % 3 : i % 4;
        m.tige({p, q, 0.05 + 0.1 * w, {0, 0, 1}, 0}, matieres[k]);
        p = q;
      }
      if (objets && i % 97 == 0) dessin.texte("\tobject { Feuille }\n");
    }
  };
  trace_en_mesh2(scene, 8, qualite, fils, dessine);
  return scene.contenu();
}

}  // namespace

// Le texte des morceaux fait sur d'autres fils et écrit dans l'ordre : les
// mêmes octets qu'un seul fil, objets compris à leur place, quel que soit
// le nombre de fils (2 : un seul aide ; 3 : le maillage sur un fil à lui,
// un seul fait le texte ; 15 : plus que de morceaux en file).
TEST(Maillage, PlusieursFilsMemesOctets) {
  struct Essai {
    std::uint32_t qualite;
    std::uint64_t tiges;
    bool objets;
  };
  for (const Essai e :
       {Essai{0, 3000, true}, Essai{3, 3000, false}, Essai{2, 20, false}, Essai{0, 0, true}}) {
    SCOPED_TRACE("qualité " + std::to_string(e.qualite) + ", " + std::to_string(e.tiges) +
                 " tiges");
    const std::string un = maillage_tire(1, e.qualite, e.tiges, e.objets);
    std::size_t mesh2 = 0;
    for (std::size_t i = un.find("mesh2"); i != std::string::npos; i = un.find("mesh2", i + 1))
      ++mesh2;
    EXPECT_GE(mesh2, e.tiges == 3000 ? 10u : e.tiges ? 2u : 0u);
    for (unsigned fils : {2u, 3u, 4u, 15u}) {
      // Comparés sans diff : gtest en ferait un de plusieurs mégaoctets.
      const std::string plusieurs = maillage_tire(fils, e.qualite, e.tiges, e.objets);
      const auto ecart = std::mismatch(un.begin(), un.end(), plusieurs.begin(), plusieurs.end());
      EXPECT_TRUE(plusieurs == un)
          << fils << " fils, premier écart à l'octet " << ecart.first - un.begin();
    }
  }
}

// Le fil qui dessine vérifie sans faire le texte : il s'arrête exactement
// quand le texte s'arrêterait, avec le même message, de part et d'autre du
// seuil où "%f" devient trop long pour POV-Ray (et sur un NaN).
TEST(Maillage, VerificationCommeLeTexte) {
  for (const double v : {1e239, 1e240, -1e240, 9.999999e247, 1e248, -1e248, 1.0000001e248, 1e300,
                         std::nan(""), HUGE_VAL, 0.0}) {
    MorceauMaillage m;
    m.sommets = {{1, 2, 3}, {0, v, 0}};
    m.normales = {{0, 0, 1}, {0, 1, 0}};
    m.faces = {{0, 1, 0, 0}};
    auto message = [&](auto&& f) -> std::string {
      try {
        f();
      } catch (const Echec& e) {
        return e.lignes;
      }
      return "";
    };
    TexteMesh2 t;
    const std::string attendu = message([&] { texte_mesh2(m, {}, false, t); });
    EXPECT_EQ(message([&] { verifie_mesh2(m, {}); }), attendu) << v;
  }
}
