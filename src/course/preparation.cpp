#include "course/preparation.hpp"

Preparation prepare(const Config& conf, const Regle* list) {
  return {conf, prepare_productions(list, conf.nature.variantes), prepare_reglages(conf),
          conf.aspect.utilise ? prepare_habillage(conf.aspect) : Habillage{}};
}
