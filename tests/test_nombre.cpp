// ecris_f doit rendre exactement ce que donne snprintf("%f") de glibc.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/nombre.hpp"

namespace {

// Compare sur une série ; ne garde que quelques écarts pour un message lisible.
class Comparateur {
 public:
  void verifie(double v) {
    ++compte_;
    char attendu[TAILLE_MAX_F + 8];
    const int n = std::snprintf(attendu, sizeof attendu, "%f", v);
    char obtenu[TAILLE_MAX_F];
    char* fin = ecris_f(obtenu, v);
    const std::string o(obtenu, static_cast<std::size_t>(fin - obtenu));
    if (n < 0 || o != std::string(attendu, static_cast<std::size_t>(n))) {
      if (ecarts_.size() < 10) {
        char hex[32];
        std::snprintf(hex, sizeof hex, "%016llx",
                      static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(v)));
        ecarts_.push_back(std::string(hex) + " (" + attendu + ") : obtenu " + o);
      }
      ++nb_ecarts_;
    }
  }
  void voisins(double v, int k) {
    double a = v, b = v;
    verifie(v);
    for (int i = 0; i < k; ++i) {
      a = std::nextafter(a, -INFINITY);
      b = std::nextafter(b, INFINITY);
      verifie(a);
      verifie(b);
    }
  }
  ~Comparateur() {
    std::string msg;
    for (const auto& e : ecarts_) msg += "  " + e + "\n";
    EXPECT_EQ(nb_ecarts_, 0u) << nb_ecarts_ << " écarts sur " << compte_ << " valeurs :\n" << msg;
  }

 private:
  std::size_t compte_ = 0, nb_ecarts_ = 0;
  std::vector<std::string> ecarts_;
};

double de_bits(std::uint64_t b) { return std::bit_cast<double>(b); }

}  // namespace

// Valeurs choisies à la main : zéros signés, bornes, non finis, arrondis.
TEST(Nombre, CasParticuliers) {
  const double ulp0 = std::numeric_limits<double>::denorm_min();
  const double cas[] = {0.0,
                        -0.0,
                        -1e-9,
                        1e-9,
                        -4.9999e-7,
                        -5e-7,
                        -5.000001e-7,
                        5e-7,
                        ulp0,
                        -ulp0,
                        DBL_MIN,
                        -DBL_MIN,
                        de_bits(0x000fffffffffffffull),
                        DBL_MAX,
                        -DBL_MAX,
                        1.0,
                        -1.0,
                        10.0,
                        -10.0,
                        0.1,
                        -0.1,
                        1.0 / 3,
                        -2.0 / 3,
                        0.9999995,
                        0.99999949999999,
                        9.9999995,
                        999999.9999995,
                        -0.9999996,
                        0.0078125,
                        0.0234375,
                        -0.0390625,
                        1.0078125,
                        2.9921875,  // égalités en k/128
                        std::ldexp(1.0, 64),
                        std::ldexp(1.0, 64) - 2048,
                        std::ldexp(1.0, 128),
                        std::ldexp(1.0, 128) - std::ldexp(1.0, 75),
                        std::ldexp(1.0, 129),
                        1e300,
                        std::ldexp(1.0, 53),
                        std::ldexp(1.0, 53) - 1,
                        std::ldexp(1.0, 52) + 0.5,
                        INFINITY,
                        -INFINITY,
                        std::numeric_limits<double>::quiet_NaN(),
                        -std::numeric_limits<double>::quiet_NaN(),
                        de_bits(0x7ff0000000000001ull),
                        de_bits(0xfff8000000000123ull)};
  Comparateur c;
  for (double v : cas) c.voisins(v, 3);
}

// Égalités exactes à la sixième décimale (n + j/128, j impair) et valeurs
// (k + 0.5)·10^-6, avec leurs voisins immédiats.
TEST(Nombre, EgalitesEtDemiMicros) {
  Comparateur c;
  std::mt19937_64 g(12345);
  for (int j = 1; j < 128; j += 2) {
    for (double n : {0.0, 1.0, 2.0, 7.0, 1e3, 123456.0, 33554431.0, 35184372088831.0}) {
      c.voisins(n + j / 128.0, 1);
      c.voisins(-(n + j / 128.0), 1);
    }
  }
  std::uniform_int_distribution<std::uint64_t> k(0, 20000000000ull);
  for (int i = 0; i < 200000; ++i) {
    const double v = (static_cast<double>(k(g)) + 0.5) * 1e-6;
    c.voisins(i & 1 ? -v : v, 1);
  }
}

// Puissances de dix et de deux sur toute la zone du calcul exact et un peu
// au-delà, à quelques ulps près.
TEST(Nombre, PuissancesDeDixEtDeDeux) {
  Comparateur c;
  for (int k = -25; k <= 40; ++k) {
    const double p = std::pow(10.0, k);
    c.voisins(p, 4);
    c.voisins(-p, 4);
    c.voisins(p * 0.5, 2);  // 5·10^(k-1) : chiffre d'arrondi exact
  }
  for (int k = -90; k <= 140; ++k) {
    const double p = std::ldexp(1.0, k);
    c.voisins(p, 4);
    c.voisins(-p, 4);
    c.voisins(p * 1.5, 2);
  }
}

// Entiers : petits, autour de 2^53, puis tout u64 et au-dessus.
TEST(Nombre, Entiers) {
  Comparateur c;
  std::mt19937_64 g(7);
  for (int i = -2000; i <= 2000; ++i) c.verifie(i);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t b = g();
    c.verifie(static_cast<double>(b >> (b & 63)));
    c.verifie(-static_cast<double>(b));
    c.verifie(std::ldexp(static_cast<double>(b | 1), static_cast<int>(b % 80)));
  }
}

// Motifs de 64 bits au hasard : toutes les zones d'exposant, non finis compris.
TEST(Nombre, MotifsAleatoires) {
  Comparateur c;
  std::mt19937_64 g(2024);
  for (int i = 0; i < 600000; ++i) c.verifie(de_bits(g()));
  // Exposant tiré dans la zone du calcul exact : c'est là que tout se joue.
  std::uniform_int_distribution<int> ex(-80, 130);
  for (int i = 0; i < 1500000; ++i) {
    const std::uint64_t b = g();
    const std::uint64_t be = static_cast<std::uint64_t>(1075 - 52 + ex(g));
    c.verifie(de_bits((b & 0x800fffffffffffffull) | (be << 52)));
  }
  // Dénormaux.
  for (int i = 0; i < 20000; ++i) c.verifie(de_bits(g() & 0x800fffffffffffffull));
}

// Coordonnées passées par float, puis bruitées comme après des calculs.
TEST(Nombre, ValeursVenantDeFloat) {
  Comparateur c;
  std::mt19937_64 g(99);
  std::uniform_real_distribution<double> u(-20.0, 20.0);
  for (int i = 0; i < 300000; ++i)
    c.verifie(static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(g()))));
  for (int i = 0; i < 600000; ++i) {
    const double f = static_cast<float>(u(g));
    c.verifie(f);
    c.verifie(f + u(g) * 1e-14);
    c.verifie(static_cast<float>(std::round(u(g) * 1e6) / 1e6));
  }
}

// Une conversion de printf bornée : drapeaux, zéros de tête et champs
// ordinaires gardés ; largeur au-delà de 16384, précision au-delà de 4096
// (ou de INT_MAX, que glibc refuse) ramenées à la borne.
TEST(Nombre, BorneConversion) {
  const std::pair<const char*, const char*> cas[] = {
      {"%", "%"},
      {"%-08.3", "%-08.3"},
      {"%+ #010.0", "%+ #010.0"},
      {"%16384.4096", "%16384.4096"},
      {"%16385.4097", "%16384.4096"},
      {"%.2147483648", "%.4096"},
      {"%099999999999", "%016384"},
      {"%.0999999", "%.04096"},
      {"%5.3.99999", "%5.3.4096"},
  };
  for (const auto& [entree, attendue] : cas)
    EXPECT_EQ(borne_conversion(entree), attendue) << entree;
}
