// graine : la notation d'aujourd'hui (directives et règles d'une lettre)
// telle que la course la voit (course/notation) : ses règles par octet, le
// compte du modèle, la moulinette qui livre chaque symbole au dessin.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "base/budget.hpp"
#include "base/flux.hpp"
#include "course/notation.hpp"
#include "course/preparation.hpp"
#include "definition/config.hpp"
#include "definition/regles.hpp"
#include "derivation/compte.hpp"
#include "sortie/progres.hpp"
#include "tortue/tortue.hpp"

class NotationGraine {
 public:
  // pile : la pile de la tortue, qui prend le budget de la course le temps
  // de la course.
  NotationGraine(const Config& conf, const Regle* list, Pile& pile)
      : conf_(conf), list_(list), pile_(pile) {}
  ~NotationGraine() { pile_.budget = nullptr; }
  NotationGraine(const NotationGraine&) = delete;
  NotationGraine& operator=(const NotationGraine&) = delete;

  void avant_fichier() {}
  // Le budget, les règles par octet, la taille du modèle.
  void lance();
  const Config& vue() const { return conf_; }
  const Budget* budget() const { return &budget_; }
  Pos depart() const { return initPos(0, 0, 0); }
  std::unique_ptr<Progres> progres(Flux& terminal) const {
    return std::make_unique<Progres>(terminal, taille_, conf_.qualite);
  }
  bool partageable() const { return true; }
  std::optional<Nombre128> symboles_partages(std::uint64_t grain) const {
    if (taille_.symboles >= grain) return taille_.symboles;
    return std::nullopt;
  }
  void trace_seul(const Sorties& s, Avancement& a) const;
  const Preparation& preparation() const { return *preparation_; }

 private:
  const Config& conf_;
  const Regle* list_;
  Pile& pile_;
  Budget budget_{};
  std::optional<Preparation> preparation_;
  Compte taille_{};
};
static_assert(Notation<NotationGraine>);
