// Vitesse de l'écriture "%f" : snprintf, to_chars et ecris_f, en ns par valeur.
// Construction : cmake --build build --target bench_nombre (make bench le fait).
// Usage : bench_nombre [--balayage N]
//   --balayage N : compare aussi ecris_f à snprintf sur N millions de valeurs
//                  au hasard ; code de sortie 1 au moindre écart.
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/nombre.hpp"

namespace {

// Coordonnées d'une scène : [-10, 10], souvent passées par float, parfois
// proches d'une valeur ronde avec un bruit de calcul, quelques zéros.
std::vector<double> melange_realiste(std::size_t n) {
  std::mt19937_64 g(42);
  std::uniform_real_distribution<double> u(-10.0, 10.0);
  std::uniform_real_distribution<double> bruit(-1e-13, 1e-13);
  std::vector<double> v(n);
  for (auto& x : v) {
    switch (g() % 8) {
      case 0: x = std::round(u(g) * 100) / 100 + bruit(g); break;
      case 1: x = bruit(g) * 1e-3; break;
      case 2:
      case 3: x = static_cast<float>(u(g)); break;
      default: x = static_cast<float>(u(g)) + bruit(g); break;
    }
  }
  return v;
}

// Le meilleur de plusieurs passes : on mesure le code, pas le bruit du système.
template <class F>
double ns_par_valeur(const std::vector<double>& v, F ecrire) {
  static char tampon[TAILLE_MAX_F + 8];
  double meilleur = 1e30;
  std::size_t total = 0;
  for (int passe = 0; passe < 7; ++passe) {
    const auto t0 = std::chrono::steady_clock::now();
    for (double x : v) {
      char* fin = ecrire(tampon, x);
      total += static_cast<std::size_t>(fin - tampon) + static_cast<unsigned char>(tampon[1]);
    }
    const auto t1 = std::chrono::steady_clock::now();
    const double ns =
        std::chrono::duration<double, std::nano>(t1 - t0).count() / static_cast<double>(v.size());
    if (ns < meilleur) meilleur = ns;
  }
  // Empêche le compilateur de supprimer le travail.
  if (total == 42) std::puts("");
  return meilleur;
}

char* par_snprintf(char* p, double x) { return p + std::snprintf(p, TAILLE_MAX_F, "%f", x); }
char* par_to_chars(char* p, double x) {
  return std::to_chars(p, p + TAILLE_MAX_F, x, std::chars_format::fixed, 6).ptr;
}

// Tire une valeur : motifs bruts, exposant dans la zone du calcul exact,
// coordonnées, égalités exactes en k/128 et demi-millionièmes.
double tirage(std::mt19937_64& g) {
  const std::uint64_t b = g();
  switch (b % 6) {
    case 0: return std::bit_cast<double>(g());
    case 1: {
      const std::uint64_t be = 1023 - 80 + g() % 211;  // 2^-80 .. 2^130
      return std::bit_cast<double>((g() & 0x800fffffffffffffull) | (be << 52));
    }
    case 2: return static_cast<float>(std::bit_cast<double>(g()));
    case 3: return static_cast<double>(static_cast<std::int64_t>(g() >> 40)) / 128.0;
    case 4: return (static_cast<double>(g() >> 30) + 0.5) * 1e-6;
    default:
      return std::ldexp(static_cast<double>(g() >> 11), -static_cast<int>(g() % 80)) *
             ((b >> 8) & 1 ? -1 : 1);
  }
}

int balayage(long millions) {
  std::mt19937_64 g(20240601);
  char a[TAILLE_MAX_F + 8], o[TAILLE_MAX_F];
  std::uint64_t ecarts = 0;
  const std::uint64_t n = static_cast<std::uint64_t>(millions) * 1000000u;
  for (std::uint64_t i = 0; i < n; ++i) {
    double x = tirage(g);
    if (i & 1) x = std::nextafter(x, 0.0);  // voisin immédiat
    const int la = std::snprintf(a, sizeof a, "%f", x);
    const char* fin = ecris_f(o, x);
    const std::size_t lo = static_cast<std::size_t>(fin - o);
    if (la < 0 || lo != static_cast<std::size_t>(la) || std::memcmp(a, o, lo) != 0) {
      if (ecarts < 10)
        std::printf("écart %016llx : attendu %s, obtenu %.*s\n",
                    static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(x)), a,
                    static_cast<int>(lo), o);
      ++ecarts;
    }
  }
  std::printf("balayage : %llu valeurs, %llu écarts\n", static_cast<unsigned long long>(n),
              static_cast<unsigned long long>(ecarts));
  return ecarts == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  long millions = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--balayage") == 0 && i + 1 < argc) {
      char* fin = nullptr;
      millions = std::strtol(argv[++i], &fin, 10);
      if (*fin != '\0' || millions <= 0) {
        std::fprintf(stderr, "bench_nombre : --balayage attend un nombre positif de millions\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "usage : bench_nombre [--balayage N]\n");
      return 2;
    }
  }

  const std::vector<double> v = melange_realiste(1000000);
  std::printf("snprintf : %6.1f ns/valeur\n", ns_par_valeur(v, par_snprintf));
  std::printf("to_chars : %6.1f ns/valeur\n", ns_par_valeur(v, par_to_chars));
  std::printf("ecris_f  : %6.1f ns/valeur\n", ns_par_valeur(v, ecris_f));

  return millions > 0 ? balayage(millions) : 0;
}
