/*
 * Each writer appends to a string held by the caller and leaves its earlier content alone, so one
 * JSON text grows through successive calls. The two digit counters give the length of numbers
 * without writing them.
 */
#include "scene/glb_json.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace json {

std::uint64_t chiffres(std::uint64_t v) {
  std::uint64_t n = 1;
  for (; v >= 10; v /= 10) ++n;
  return n;
}

std::uint64_t chiffres_jusqu_a(std::uint64_t n) {
  std::uint64_t t = 0, d = 1;
  // p is the first number of d digits, so each turn adds one digit length at a time: n = 12 gives
  // 9 * 1 + 3 * 2 = 15.
  for (std::uint64_t p = 1; p <= n; p *= 10, ++d) t += (std::min(n, p * 10 - 1) - p + 1) * d;
  return t;
}

// v must be finite: to_chars would write inf or nan, which JSON cannot hold.
void nombre(std::string& j, double v) {
  char t[32];
  const auto r = std::to_chars(t, t + sizeof t, v);
  j.append(t, r.ptr);
}
void nombre(std::string& j, float v) {
  char t[32];
  const auto r = std::to_chars(t, t + sizeof t, v);
  j.append(t, r.ptr);
}
void entier(std::string& j, std::uint64_t v) { j += std::to_string(v); }

void chaine(std::string& j, std::string_view s) {
  j += '"';
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x80 || c == '"' || c == '\\') {
      char t[8];
      std::snprintf(t, sizeof t, "\\u%04x", u);
      j += t;
    } else {
      j += c;
    }
  }
  j += '"';
}

}  // namespace json

void ecris_primitive(std::string& j, const PrimitiveGlb& p) {
  using json::entier;
  j += "{\"attributes\":{\"POSITION\":";
  entier(j, p.position);
  j += ",\"NORMAL\":";
  entier(j, p.normale);
  if (p.uv >= 0) {
    j += ",\"TEXCOORD_0\":";
    entier(j, static_cast<std::uint64_t>(p.uv));
  }
  j += "},\"indices\":";
  entier(j, p.indices);
  j += ",\"material\":";
  entier(j, p.matiere);
  j += '}';
}
