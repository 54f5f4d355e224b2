#include "base/nombre.hpp"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// Paires "00".."99" : deux chiffres par copie, moitié moins de divisions.
constexpr char kPaires[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline char* deux(char* p, unsigned n) {
  std::memcpy(p, kPaires + 2 * std::size_t{n}, 2);
  return p + 2;
}

// Entier non signé en décimal, sans zéros de tête.
inline char* ecris_u64(char* p, u64 n) {
  // Cas courant des coordonnées : un seul chiffre.
  if (n < 10) {
    *p = static_cast<char>('0' + n);
    return p + 1;
  }
  char t[20];
  char* f = t + sizeof t;
  while (n >= 100) {
    f -= 2;
    std::memcpy(f, kPaires + 2 * (n % 100), 2);
    n /= 100;
  }
  if (n >= 10) {
    f -= 2;
    std::memcpy(f, kPaires + 2 * n, 2);
  } else {
    *--f = static_cast<char>('0' + n);
  }
  const std::size_t l = static_cast<std::size_t>(t + sizeof t - f);
  std::memcpy(p, f, l);
  return p + l;
}

// Exactement 19 chiffres, zéros de tête compris (tranche d'un grand entier).
inline char* ecris_19(char* p, u64 n) {
  for (int i = 18; i >= 0; --i) {
    p[i] = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  return p + 19;
}

// Entier sur 128 bits : tranches de 10^19, la division 128 bits reste rare.
char* ecris_u128(char* p, u128 n) {
  if (n <= UINT64_MAX) return ecris_u64(p, static_cast<u64>(n));
  constexpr u64 k1e19 = 10000000000000000000ull;
  u64 tranches[2];
  int nb = 0;
  while (n > UINT64_MAX) {
    tranches[nb++] = static_cast<u64>(n % k1e19);
    n /= k1e19;
  }
  p = ecris_u64(p, static_cast<u64>(n));
  while (nb > 0) p = ecris_19(p, tranches[--nb]);
  return p;
}

// Six décimales, zéros de tête compris, q < 10^6.
inline char* ecris_6(char* p, unsigned q) {
  const unsigned a = q / 10000, b = q % 10000;
  p = deux(p, a);
  p = deux(p, b / 100);
  return deux(p, b % 100);
}

}  // namespace

char* ecris_f(char* p, double v) {
  const u64 bits = std::bit_cast<u64>(v);
  const unsigned be = static_cast<unsigned>(bits >> 52) & 0x7ff;
  u64 m = bits & ((u64{1} << 52) - 1);
  // inf et nan : forme de glibc ("-nan" si bit de signe), que to_chars donne aussi.
  if (be == 0x7ff) return std::to_chars(p, p + TAILLE_MAX_F, v, std::chars_format::fixed, 6).ptr;

  // v = m·2^e exactement ; les dénormaux n'ont pas de bit implicite.
  int e;
  if (be == 0) {
    e = -1074;
  } else {
    m |= u64{1} << 52;
    e = static_cast<int>(be) - 1075;
  }

  // glibc garde le signe même quand tout s'arrondit à zéro.
  char* const debut = p;
  if (bits >> 63) *p++ = '-';

  if (e >= 0) {
    // Entier exact ; au-delà de 2^128, to_chars sait faire.
    if (e > 75) {
      return std::to_chars(debut, debut + TAILLE_MAX_F, v, std::chars_format::fixed, 6).ptr;
    }
    if (e <= 11) {
      p = ecris_u64(p, m << e);
    } else {
      p = ecris_u128(p, static_cast<u128>(m) << e);
    }
    // Les chiffres seuls : le texte n'est pas fini par un zéro.
    std::memcpy(p, ".000000", 7);  // NOLINT(bugprone-not-null-terminated-result)
    return p + 7;
  }

  // e < 0 : partie entière m >> s, puis arrondi au pair de frac·10^6 / 2^s.
  const unsigned s = static_cast<unsigned>(-e);
  u64 entier = 0;
  unsigned q = 0;
  // Au-delà, m·10^6 < 2^73 reste sous la moitié de 2^s : tout vaut zéro.
  if (s <= 74) {
    u64 frac = m;
    if (s < 64) {
      entier = m >> s;
      frac = m & ((u64{1} << s) - 1);
    }
    if (s <= 44) {
      // frac·10^6 < 2^(s+20) tient sur 64 bits.
      const u64 prod = frac * 1000000u;
      const u64 qq = prod >> s;
      const u64 r = prod & ((u64{1} << s) - 1);
      const u64 moitie = u64{1} << (s - 1);
      q = static_cast<unsigned>(qq + (r > moitie || (r == moitie && (qq & 1))));
    } else {
      const u128 prod = static_cast<u128>(frac) * 1000000u;
      const u64 qq = static_cast<u64>(prod >> s);
      const u128 r = prod & ((u128{1} << s) - 1);
      const u128 moitie = u128{1} << (s - 1);
      q = static_cast<unsigned>(qq + (r > moitie || (r == moitie && (qq & 1))));
    }
    // Retenue : 0.9999995 devient 1.000000 (10^6 est pair, la parité tient).
    if (q == 1000000) {
      q = 0;
      ++entier;
    }
  }
  p = ecris_u64(p, entier);
  *p++ = '.';
  return ecris_6(p, q);
}

std::string borne_conversion(const std::string& c) {
  std::string r;
  for (std::size_t i = 0; i < c.size();) {
    if (c[i] < '1' || c[i] > '9') {
      r += c[i++];
      continue;
    }
    // Un nombre : la précision après le point (et ses zéros), la largeur
    // sinon.
    std::size_t z = i;
    while (z > 0 && c[z - 1] == '0') --z;
    const std::size_t borne = z > 0 && c[z - 1] == '.' ? 4096 : 16384;
    std::size_t j = i;
    while (j < c.size() && c[j] >= '0' && c[j] <= '9') ++j;
    if (j - i > 5 || std::stoul(c.substr(i, j - i)) > borne)
      r += std::to_string(borne);
    else
      r.append(c, i, j - i);
    i = j;
  }
  return r;
}
