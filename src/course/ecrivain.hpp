// ecrivain : ce que le fil principal d'une course partagée fait du morceau
// de tête, dans l'ordre du flux : écrire ses blocs sur la console et dans le
// fichier scène, montrer l'avancement, et, le morceau achevé, fondre sa boîte
// dans celle de la course et compter ses tiges.
#pragma once

#include <cstdint>
#include <deque>

#include "base/flux.hpp"
#include "course/morceaux.hpp"
#include "sortie/progres.hpp"
#include "tortue/boite.hpp"

class Ecrivain {
 public:
  // boite : celle de la course, qui contient déjà l'origine ; progres peut
  // être nul.
  Ecrivain(Flux& console, Flux& scene, Progres* progres, Boite& boite)
      : console_(console), scene_(scene), progres_(progres), boite_(boite) {}

  // Les blocs de la tête sortis de sa file : l'écho, puis la scène (qui,
  // projetée, est seulement comptée : d'autres fils la copient à sa place).
  void ecrit(const std::deque<Bloc>& echo, const std::deque<Bloc>& scene);
  // La scène est copiée dans une projection du fichier (sortie/projection).
  void projette() { projete_ = true; }
  // Octets de la scène comptés sans être écrits par le flux.
  std::uint64_t projetes() const { return projetes_; }
  // La tête est finie et tout écrite.
  void acheve(const Morceau& tete);

 private:
  Flux& console_;
  Flux& scene_;
  Progres* progres_;
  Boite& boite_;
  std::uint64_t tiges_achevees_ = 0;  // des morceaux achevés
  std::uint64_t tiges_tete_ = 0;      // de la tête, déjà écrites
  bool projete_ = false;
  std::uint64_t projetes_ = 0;
};
