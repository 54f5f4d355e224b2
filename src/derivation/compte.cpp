#include "derivation/compte.hpp"

#include "definition/symboles.hpp"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Les variables : les 26 lettres, puis la constante 1 (tout autre symbole
// compte 1 à toute profondeur, ses tiges aussi s'il trace).
constexpr int N = 27;

Nombre128 somme(Nombre128 a, Nombre128 b) {
  Nombre128 r = a + b;
  return r < a ? NOMBRE_MAX : r;
}

Nombre128 produit(Nombre128 a, Nombre128 b) {
  Nombre128 r;
  return __builtin_mul_overflow(a, b, &r) ? NOMBRE_MAX : r;
}

// Arithmétique saturée (exacte) ou réelle (moyenne des variantes).
struct Exact {
  using T = Nombre128;
  static T plus(T a, T b) { return somme(a, b); }
  static T fois(T a, T b) { return produit(a, b); }
  static T de(double v) { return static_cast<T>(v); }
};
struct Moyen {
  using T = double;
  static T plus(T a, T b) { return a + b; }
  static T fois(T a, T b) { return a * b; }
  static T de(double v) { return v; }
};

template <class A>
using Matrice = std::vector<typename A::T>;  // N x N, ligne par ligne

template <class A>
Matrice<A> multiplie(const Matrice<A>& a, const Matrice<A>& b) {
  Matrice<A> c(N * N, typename A::T{});
  for (int i = 0; i < N; ++i)
    for (int k = 0; k < N; ++k) {
      const typename A::T x = a[i * N + k];
      if (x == typename A::T{}) continue;
      for (int j = 0; j < N; ++j)
        if (b[k * N + j] != typename A::T{})
          c[i * N + j] = A::plus(c[i * N + j], A::fois(x, b[k * N + j]));
    }
  return c;
}

template <class A>
std::vector<typename A::T> applique(const Matrice<A>& m, const std::vector<typename A::T>& v) {
  std::vector<typename A::T> r(N, typename A::T{});
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j)
      if (m[i * N + j] != typename A::T{} && v[j] != typename A::T{})
        r[i] = A::plus(r[i], A::fois(m[i * N + j], v[j]));
  return r;
}

// Ajoute à la ligne i ce que compte une production, pondérée par poids.
template <class A>
void ajoute_production(Matrice<A>& m, Matrice<A>& t, int i, const char* p, double poids) {
  for (; *p; ++p) {
    const char c = *p;
    if (c >= 'A' && c <= 'Z') {
      m[i * N + (c - 'A')] = A::plus(m[i * N + (c - 'A')], A::de(poids));
      t[i * N + (c - 'A')] = A::plus(t[i * N + (c - 'A')], A::de(poids));
    } else {
      m[i * N + 26] = A::plus(m[i * N + 26], A::de(poids));
      if (symbole(c).tige) t[i * N + 26] = A::plus(t[i * N + 26], A::de(poids));
    }
  }
}

// v(d) = M v(d - 1) pour les symboles ; pour les tiges, la même matrice sur
// les lettres, la constante ne comptant que les symboles qui tracent.
template <class A>
void compte(const Productions& g, const char* chaine, std::uint32_t profondeur,
            typename A::T& symboles, typename A::T& tiges) {
  Matrice<A> ms(N * N, typename A::T{}), mt(N * N, typename A::T{});
  for (int i = 0; i < 26; ++i) {
    const unsigned char c = static_cast<unsigned char>('A' + i);
    if (!g.production[c]) {
      // Sans règle : la lettre se recopie.
      ms[i * N + i] = mt[i * N + i] = A::de(1);
      continue;
    }
    if (g.nombre[c] == 0) {
      ajoute_production<A>(ms, mt, i, g.production[c], 1);
      continue;
    }
    const Alternative* a = &g.alternatives[g.premiere[c]];
    const double total = static_cast<double>(a[g.nombre[c] - 1].cumul);
    std::uint64_t avant = 0;
    for (std::uint32_t k = 0; k < g.nombre[c]; ++k) {
      ajoute_production<A>(ms, mt, i, a[k].production,
                           static_cast<double>(a[k].cumul - avant) / total);
      avant = a[k].cumul;
    }
  }
  ms[26 * N + 26] = mt[26 * N + 26] = A::de(1);
  // Au dernier niveau : chaque lettre compte un symbole, une tige si elle trace.
  std::vector<typename A::T> vs(N, A::de(1)), vt(N, typename A::T{});
  for (int i = 0; i < 26; ++i) vt[i] = A::de(symbole(static_cast<char>('A' + i)).tige ? 1 : 0);
  vt[26] = A::de(1);
  for (std::uint32_t d = profondeur; d; d >>= 1) {
    if (d & 1) {
      vs = applique<A>(ms, vs);
      vt = applique<A>(mt, vt);
    }
    if (d > 1) {
      ms = multiplie<A>(ms, ms);
      mt = multiplie<A>(mt, mt);
    }
  }
  symboles = tiges = typename A::T{};
  for (const char* p = chaine; *p; ++p) {
    const char c = *p;
    const bool lettre = c >= 'A' && c <= 'Z';
    symboles = A::plus(symboles, lettre ? vs[c - 'A'] : A::de(1));
    tiges = A::plus(tiges, lettre ? vt[c - 'A'] : A::de(symbole(c).tige ? 1 : 0));
  }
}

// v n'est jamais négatif (un compte) : + 0,5 puis la troncature arrondit au
// plus proche, sur 128 bits, ce que lround ne sait pas faire.
Nombre128 arrondi(double v) {
  if (!(v < 0x1p128)) return NOMBRE_MAX;
  return static_cast<Nombre128>(v + 0.5);  // NOLINT(bugprone-incorrect-roundings)
}

}  // namespace

Compte compte_derivation(const Productions& g, const char* chaine, std::uint32_t profondeur) {
  Compte r;
  if (g.alternatives.empty()) {
    compte<Exact>(g, chaine, profondeur, r.symboles, r.tiges);
  } else {
    double s, t;
    compte<Moyen>(g, chaine, profondeur, s, t);
    r.symboles = arrondi(s);
    r.tiges = arrondi(t);
    r.approche = true;
  }
  return r;
}
