// troncons_cpfg : le tracé d'un modèle cpfg en tronçons sur plusieurs fils.
//
// La marche à blanc a noté où reprendre la marche (course/reprises_cpfg) :
// chaque fil prend le premier tronçon qui reste, dans l'ordre de la chaîne,
// le marche de sa reprise et le met en texte dans ses blocs de 64 Ko, avec
// la boîte de ses positions (BoiteTroncon) ; le fil principal écrit les
// tronçons dans l'ordre, fond leurs boîtes dans celle de la course (les bits
// d'un seul fil) et montre l'avancement. Un tronçon ne garde rien du
// précédent que la reprise ne donne : le mémo des points n'est qu'un cache,
// les textures déjà déclarées sont dans la reprise, la scène de fond est au
// premier. Dans un système de fichiers en mémoire, les blocs placés dans
// l'ordre sont copiés par tous les fils dans la projection du fichier
// (sortie/projection, course/copies), comme ceux de la course partagée. La
// première faute dans l'ordre du flux l'emporte : le fil
// principal la relève quand il arrive à son tronçon, comme un seul fil
// l'aurait levée (la chaîne découpable n'a aucun avertissement). Au plus
// EN_ROUTE tronçons tracés et pas encore écrits.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include "base/budget.hpp"
#include "base/flux.hpp"
#include "course/copies.hpp"
#include "course/dessin_cpfg.hpp"
#include "course/equipe.hpp"
#include "course/morceaux.hpp"
#include "course/notation.hpp"
#include "course/reprises_cpfg.hpp"
#include "course/tampons.hpp"

class TronconsCpfg {
 public:
  static constexpr std::size_t EN_ROUTE = 16;

  // Tout doit durer autant que lui.
  TronconsCpfg(const PreparationCpfg& p, const ChaineCpfg& c, const ReprisesCpfg& r,
               const Budget* budget);
  // Arrête et rejoint les fils.
  ~TronconsCpfg();
  TronconsCpfg(const TronconsCpfg&) = delete;
  TronconsCpfg& operator=(const TronconsCpfg&) = delete;

  // Lance fils fils ; faux si aucun n'est né (rien n'est commencé).
  bool lance(unsigned fils);
  // Écrit les tronçons dans scene, dans l'ordre, et fond leurs boîtes dans
  // boite ; relève la première faute. Rend les tracés (segments, sphères,
  // disques, polygones).
  std::uint64_t ecrit(Flux& scene, Boite& boite, Avancement& a);

 private:
  struct Troncon {
    std::vector<Bloc> blocs;
    BoiteTroncon boite{};
    std::uint64_t traces = 0;
    std::exception_ptr faute;
    bool fait = false;
  };

  void trace(std::size_t j, Troncon& x);
  void travaille();
  // Une copie placée faite par ce fil, verrou rendu le temps de copier.
  void copie_une(std::unique_lock<std::mutex>& v);
  // Écrit ou place les blocs du tronçon fini t.
  void sort(Flux& scene, Troncon& t);
  std::uint64_t ecrit_troncons(Flux& scene, Boite& boite, Avancement& a);
  static void* corps(void* a);

  const PreparationCpfg& p_;
  const ChaineCpfg& c_;
  const ReprisesCpfg& r_;
  const Budget* budget_;
  Tampons tampons_;
  std::vector<Troncon> troncons_;
  std::size_t suivant_ = 0, ecrits_ = 0;
  bool abandon_ = false;
  std::optional<Projection> projection_;  // rejointe avant elle : les fils y copient
  std::optional<Copies> copies_;          // la scène projetée
  std::mutex verrou_;
  std::condition_variable pour_fils_, pour_ecrivain_;
  Equipe equipe_;
};
