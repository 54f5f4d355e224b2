#include "langage/format.hpp"

#include <climits>
#include <cstdio>
#include <cstring>

#include "base/nombre.hpp"

unsigned conversions_printf(const std::string& f) {
  unsigned n = 0;
  for (std::size_t i = 0; i < f.size(); ++i)
    if (f[i] == '%') {
      if (i + 1 < f.size() && f[i + 1] == '%')
        ++i;
      else
        ++n;
    }
  return n;
}

std::string formate_printf(const std::string& format, const double* v) {
  std::string r;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      r += format[i];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      r += '%';
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    while (j < format.size() && std::strchr("-+ #0123456789.", format[j])) ++j;
    // Largeur et précision bornées : glibc bâtirait tout le texte.
    std::string conversion = borne_conversion(format.substr(i, j - i));
    while (j < format.size() && format[j] == 'l') ++j;
    if (j >= format.size() || !std::strchr("eEfFgGaAdi", format[j])) {
      // Pas une conversion de nombre : recopiée, sans valeur prise.
      r += format.substr(i, j - i);
      i = j - 1;
      continue;
    }
    char t[512];
    if (format[j] == 'd' || format[j] == 'i') {
      // La partie entière, bornée : un double hors des long (ou NaN) ne se
      // convertit pas sans faute.
      const double x = *v++;
      const long e = !(x == x)      ? 0
                     : x >= 9.2e18  ? LONG_MAX
                     : x <= -9.2e18 ? LONG_MIN
                                    : static_cast<long>(x);
      std::snprintf(t, sizeof t, (conversion + "ld").c_str(), e);
    } else {
      std::snprintf(t, sizeof t, (conversion + format[j]).c_str(), *v++);
    }
    r += t;
    i = j;
  }
  return r;
}
