// preparation : ce que la course calcule une fois des réglages et des règles,
// avant de dériver, et que chaque fil ne fait que lire.
#pragma once

#include <cstdint>

#include "definition/config.hpp"
#include "definition/regles.hpp"
#include "derivation/productions.hpp"
#include "scene/pov.hpp"
#include "tortue/tortue.hpp"

struct Preparation {
  const Config& conf;
  Productions productions;  // les règles par octet
  ReglagesTortue reglages;  // les nombres de la tortue
  Habillage habillage;      // textures et objets des lettres, prêts à écrire
  std::uint64_t racine;     // le lieu de la racine, tiré de la graine (1 sans elle)
};

Preparation prepare(const Config& conf, const Regle* list);
