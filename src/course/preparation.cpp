/*
 * Turns the settings and rules into one Preparation that refers to conf, which must therefore
 * outlive it.
 */
#include "course/preparation.hpp"

#include "base/hasard.hpp"

Preparation prepare(const Config& conf, const Regle* list) {
  return {conf, prepare_productions(list, conf.nature.variantes), prepare_reglages(conf),
          conf.aspect.utilise ? prepare_habillage(conf.aspect) : Habillage{},
          lieu_racine(conf.nature.graine.value_or(1))};
}
