// lsysteme : la notation des livres (un L-système paramétrique) telle que
// la course la voit (course/notation) : ses productions par nom de module,
// sa dérivation en profondeur ou, avec des contextes, niveau par niveau, et
// le même fichier include que l'autre notation (Arbre, échelle 1,
// translation vers origine).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "base/budget.hpp"
#include "base/flux.hpp"
#include "course/dessin_lsysteme.hpp"
#include "course/notation.hpp"
#include "course/travail_niveau.hpp"
#include "definition/lsysteme.hpp"
#include "derivation/contexte.hpp"
#include "sortie/progres.hpp"
#include "tortue/tortue_lsysteme.hpp"

class NotationLivre {
 public:
  // fils : ceux que la course peut employer (1 : un seul) ; grain : les
  // modules au moins d'une tranche d'un niveau donnée à un autre fil.
  explicit NotationLivre(const LSysteme& l, unsigned fils = 1, std::uint64_t grain = 1)
      : l_(l), fils_(fils), grain_(grain) {}
  NotationLivre(const NotationLivre&) = delete;
  NotationLivre& operator=(const NotationLivre&) = delete;

  // Le budget et les productions ; avec des contextes, le dernier niveau
  // construit en entier (un modèle trop grand pour la mémoire s'arrête
  // sans toucher au fichier scène), ses grands niveaux par tranches sur
  // les fils de la course.
  void avant_fichier();
  void lance() {}
  const Vue& vue() const { return l_.vue; }
  const Budget* budget() const { return &budget_; }
  Pos depart() const { return tortue_de_depart(l_.vue).position; }
  // Sans taille connue d'avance : l'avancement sans total.
  std::unique_ptr<Progres> progres(Flux& terminal) const {
    return std::make_unique<Progres>(terminal);
  }
  bool partageable() const { return true; }
  // Une borne tirée des productions (IndependanceParam::modules) ; avec
  // des contextes, les modules du dernier niveau, si ses paires tiennent
  // encore dans la mémoire permise.
  std::optional<Nombre128> symboles_partages(std::uint64_t grain) const;
  void trace_seul(const Sorties& s, Avancement& a) const;
  PartageLivre preparation() const {
    return {*preparation_, l_.contextuel() ? &dernier_ : nullptr, &paires_};
  }

 private:
  const LSysteme& l_;
  const unsigned fils_;
  const std::uint64_t grain_;
  Budget budget_{};
  std::optional<PreparationLSysteme> preparation_;
  Niveau dernier_;
  PairesNiveau paires_;  // celles du dernier niveau, pour un tracé partagé
  std::size_t permis_ = 0;
};
static_assert(Notation<NotationLivre>);
