// Lecture : nettoyage des lignes et conversions de nombres, au bit près.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "definition/chargement.hpp"
#include "definition/directives.hpp"
#include "definition/lecteurs.hpp"

namespace {

std::string propre(const char* brut) {
  std::string s;
  nettoie(brut, s);
  return s;
}

double nombre(const char* ligne) {
  double v;
  lis_param_float(ligne, v);
  return v;
}

}  // namespace

TEST(Nettoie, Exemples) {
  const std::pair<const char*, const char*> cas[] = {
      {"  niveau\t3  % profondeur\n", "NIVEAU 3 "},
      {"a f[+f]f\r\n", "A F[+F]F"},
      {"\t  \n", ""},
      {"axiome a%b\n", "AXIOME A"},
      {"# tout un commentaire\n", ""},
      {"x\vy\fz  w", "X\vY\fZ W"},
      {"\xE9t\xE9 \xE0", "\xE9T\xE9 \xE0"},
  };
  for (auto& [brut, attendu] : cas) EXPECT_EQ(propre(brut), attendu) << brut;
}

TEST(Parametres, ChaineEtErreurs) {
  char t[80];
  lis_param_chaine("AXIOME F+F", t);
  EXPECT_STREQ(t, "F+F");
  lis_param_chaine("AXIOME F+F ", t);
  EXPECT_STREQ(t, "F+F");
  const std::pair<const char*, int> fautes[] = {
      {"AXIOME", 1}, {"AXIOME ", 1}, {"AXIOME A B", 2}, {"AXIOME A B ", 2}};
  for (auto& [ligne, type] : fautes) {
    try {
      lis_param_chaine(ligne, t);
      ADD_FAILURE() << ligne;
    } catch (const Echec& e) {
      std::string attendu =
          type == 1 ? "Pas de param\xE8tres de donn\xE9s sur un axiome \xE0 param\xE8tres type 1\n"
                    : "Trop de param\xE8tres de donn\xE9s sur un axiome \xE0 param\xE8tres type 2\n";
      EXPECT_EQ(e.lignes, attendu + "zone fautive : " + ligne + "\n");
    }
  }
}

TEST(Parametres, Nombres) {
  EXPECT_EQ(nombre("X 1E2"), 100.0);
  EXPECT_EQ(nombre("X 1.1"), 1.10000002384185791015625);
  EXPECT_EQ(nombre("X 0.1"), 0.100000001490116119384765625);
  EXPECT_EQ(nombre("X 0.2"), 0.20000000298023224);
  EXPECT_EQ(nombre("X -2.5E-1ABC"), -0.25);
  EXPECT_EQ(nombre("X 5."), 5.0);
  EXPECT_EQ(nombre("X .5"), 0.5);
  EXPECT_EQ(nombre("X 3E"), 3.0);
  EXPECT_EQ(nombre("X 3E+"), 3.0);
  EXPECT_EQ(nombre("X +7"), 7.0);
  // Ni infini, ni NaN, ni hexadécimal.
  EXPECT_EQ(nombre("X INF"), 0.0);
  EXPECT_EQ(nombre("X NAN"), 0.0);
  EXPECT_EQ(nombre("X 0X1P3"), 0.0);
  EXPECT_EQ(nombre("X -"), 0.0);
  EXPECT_EQ(nombre("X ."), 0.0);
  // Au-delà des doubles : comme strtod, l'infini ou zéro.
  EXPECT_EQ(nombre("X 1E400"), INFINITY);
  EXPECT_EQ(nombre("X -1E400"), -INFINITY);
  EXPECT_EQ(nombre("X 0.00001E312"), INFINITY);
  EXPECT_EQ(nombre("X 1E-400"), 0.0);
  EXPECT_TRUE(std::signbit(nombre("X -1E-400")));
  // Au-delà des floats seulement : infini après l'arrondi.
  EXPECT_EQ(nombre("X 1E39"), INFINITY);
}

TEST(Parametres, ConversionCommeStrtod) {
  // Sur des textes valides tirés au hasard, la conversion égale strtod.
  std::mt19937_64 g(12345);
  auto chiffres = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + g() % 10);
    return s;
  };
  for (int i = 0; i < 200000; ++i) {
    std::string s;
    if (g() % 3 == 0) s += g() % 2 ? '-' : '+';
    s += chiffres(static_cast<int>(g() % 20));
    if (g() % 2) s += "." + chiffres(static_cast<int>(g() % 25));
    if (s.find_first_of("0123456789") == std::string::npos) s += "7";
    if (g() % 2) s += "E" + std::string(g() % 2 ? "-" : "") + std::to_string(g() % 330);
    double attendu = std::strtod(s.c_str(), nullptr);
    double obtenu = conversion_decimale(s.c_str());
    ASSERT_EQ(std::signbit(obtenu), std::signbit(attendu)) << s;
    if (std::isinf(attendu) || attendu == 0 || std::fabs(attendu) >= 2.2250738585072014e-308)
      ASSERT_EQ(obtenu, attendu) << s;
    else
      ASSERT_EQ(static_cast<float>(obtenu), static_cast<float>(attendu)) << s;
  }
}

TEST(Parametres, Entiers) {
  const std::pair<const char*, std::int32_t> cas[] = {
      {"3", 3},           {"3.7", 3},          {"ABC", 0},
      {"-1", -1},         {"+12", 12},         {"2147483647", 2147483647},
      {"2147483648", 2147483647},              {"99999999999999999999", 2147483647},
      {"-2147483648", INT32_MIN},              {"-99999999999999999999", INT32_MIN},
      {"\v5", 0},         {"1E3", 1},
  };
  for (auto& [texte, attendu] : cas) EXPECT_EQ(conversion_entiere(texte), attendu) << texte;
}

TEST(Parametres, Vecteurs) {
  struct Cas {
    const char* texte;
    double x, y, z;
  };
  const Cas bons[] = {
      {"<1,2,3>", 1, 2, 3},      {"<1;2;3>", 1, 2, 3},    {"<1,2;3>", 1, 2, 3},
      {"<,,>", 0, 0, 0},         {"<1,2,3>ABC", 1, 2, 3}, {"<1.5.2,1-2,-.5>", 1.5, 1, -0.5},
      {"<--1,.,0.1>", 0, 0, 0.1},
  };
  for (const Cas& c : bons) {
    double x, y, z;
    analyse_vect(x, y, z, c.texte);
    EXPECT_EQ(x, c.x) << c.texte;
    EXPECT_EQ(y, c.y) << c.texte;
    EXPECT_EQ(z, c.z) << c.texte;
  }
  const std::pair<const char*, const char*> mauvais[] = {
      {"(1,2,3)", "Vecteur attendu - devrait commencer par <\n"},
      {"<+1,0,0>", "Vecteur attendu - s\xE9parateur , ou ; (1)\n"},
      {"<1E2,0,0>", "Vecteur attendu - s\xE9parateur , ou ; (1)\n"},
      {"<1,2>", "Vecteur attendu - s\xE9parateur , ou ; (2)\n"},
      {"<1,2,3", "Vecteur attendu - devrait finir par >\n"},
  };
  for (auto& [texte, message] : mauvais) {
    double x, y, z;
    try {
      analyse_vect(x, y, z, texte);
      ADD_FAILURE() << texte;
    } catch (const Echec& e) {
      EXPECT_EQ(e.lignes, std::string(message) + "chaine presente : " + texte + "\n");
    }
  }
}

TEST(Directives, MotsInconnus) {
  // Le mot entier, en majuscules : ni préfixe, ni extension, ni minuscules.
  for (const char* mot : {"ANGLE", "NIVEAUX", "niveau", "A", "ANGLE12", ""})
    EXPECT_EQ(analyze_clef(mot), 255) << mot;
}
