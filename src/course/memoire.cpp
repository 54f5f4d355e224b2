#include "course/memoire.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// La marge laissée au reste de la course.
constexpr std::size_t MARGE = std::size_t{64} << 20;

// MemAvailable de /proc/meminfo, en octets ; 0 si illisible.
std::size_t disponible_systeme() {
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return 0;
  char ligne[256];
  std::size_t ko = 0;
  while (std::fgets(ligne, sizeof ligne, f))
    if (std::strncmp(ligne, "MemAvailable:", 13) == 0 && std::sscanf(ligne + 13, "%zu", &ko) == 1)
      break;
  std::fclose(f);
  return ko << 10;
}

}  // namespace

std::size_t espace_pris() {
  std::size_t pages = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%zu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  const long page = ::sysconf(_SC_PAGESIZE);
  if (pages == 0 || page <= 0) return std::size_t{256} << 20;
  return pages * static_cast<std::size_t>(page);
}

std::size_t memoire_permise() {
  // Les trois quarts de ce que le système a de libre : le reste du système
  // continue de vivre.
  std::size_t permis = disponible_systeme() / 4 * 3;
  if (permis == 0) {
    // Sans /proc : la moitié de la mémoire physique.
    const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
    permis =
        pages > 0 && page > 0 ? static_cast<std::size_t>(pages) * page / 2 : std::size_t{1} << 30;
  }
  rlimit l{};
  if (::getrlimit(RLIMIT_AS, &l) == 0 && l.rlim_cur != RLIM_INFINITY) {
    const std::size_t limite = static_cast<std::size_t>(l.rlim_cur), pris = espace_pris();
    const std::size_t reste = limite > pris ? limite - pris : 0;
    if (reste < permis) permis = reste;
  }
  return permis > MARGE ? permis - MARGE : 0;
}
