// cpfg : un modèle de la bibliothèque cpfg tel que la course le voit
// (course/notation) : sa chaîne dérivée en entier avant le fichier scène,
// dans l'ordre de cpfg (derivation/cpfg), son écho (la chaîne comme cpfg
// l'écrit, ou son image par l'homomorphisme avec -homo), puis son image
// tracée par la tortue de cpfg (course/dessin_cpfg). Les pas de la
// dérivation se partagent entre les fils quand rien n'en dépend
// (derivation/partage_cpfg). Au tracé, sur plusieurs fils, une chaîne
// découpable se trace en tronçons repris où la marche à blanc est passée
// (course/reprises_cpfg, course/troncons_cpfg) ; une autre garde la marche
// de la tortue sur un fil, ses cylindres mis en texte sur les autres
// (course/atelier_cpfg).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <sys/stat.h>

#include "base/budget.hpp"
#include "base/flux.hpp"
#include "course/dessin_cpfg.hpp"
#include "course/notation.hpp"
#include "course/reprises_cpfg.hpp"
#include "definition/fonctions_cpfg.hpp"
#include "definition/modele_cpfg.hpp"
#include "derivation/cpfg.hpp"
#include "sortie/progres.hpp"
#include "tortue/boite.hpp"

// Ce que la course lit de la vue : des cylindres et des cônes (pas de
// maillage), sans sphère aux jointures, le modèle où la tortue l'a tracé.
struct VueCourseCpfg {
  std::optional<std::uint32_t> maillage;
  std::uint32_t qualite = 0;
  Pos origine{0, 0, 0};
};

// Les pixels d'une largeur du style pixel : la fenêtre de cpfg, largeur et
// hauteur, où le modèle tient entier (au facteur d'échelle près). Ses
// dessins montrent la fenêtre en 390 x 267, une ligne de w pixels y couvrant
// 1,5 w : 260 x 178 pixels de ligne.
inline constexpr double PIXELS_FENETRE = 260;
inline constexpr double PIXELS_FENETRE_HAUTEUR = 178;

class NotationCpfg {
 public:
  // console : la sortie de printf ; avertissements : ceux de cpfg ; fils,
  // grain : les fils de la dérivation et les modules au moins d'un morceau
  // (derivation/partage_cpfg).
  NotationCpfg(const ModeleCpfg& m, Flux& console, Flux* avertissements, unsigned fils = 1,
               std::uint64_t grain = 20000)
      : m_(m), console_(console), avertissements_(avertissements), fils_(fils), grain_(grain) {}
  NotationCpfg(const NotationCpfg&) = delete;
  NotationCpfg& operator=(const NotationCpfg&) = delete;

  // La dérivation entière, avant le fichier scène : un refus (mémoire,
  // faute d'exécution) laisse l'ancienne scène intacte.
  void avant_fichier();
  void lance() {}
  // Le fichier de sortie, avant la course : les images des textures se
  // nomment depuis l'include (en glTF, elles vont dans le fichier).
  void vers(const char* sortie) { sortie_ = sortie ? sortie : ""; }
  const VueCourseCpfg& vue() const { return vue_; }
  const Budget* budget() const { return &budget_; }
  Pos depart() const { return {0, 0, 0}; }
  std::unique_ptr<Progres> progres(Flux& terminal) const {
    return std::make_unique<Progres>(terminal);
  }
  bool partageable() const { return false; }
  std::optional<Nombre128> symboles_partages(std::uint64_t) const { return std::nullopt; }
  void trace_seul(const Sorties& s, Avancement& a) const;
  const PreparationCpfg& preparation() const { return *preparation_; }
  // La boîte du tracé, une fois la course finie.
  const Boite& boite() const { return boite_; }
  std::size_t modules() const { return chaine_.symboles.size(); }

 private:
  // Les unités du modèle par pixel, d'un tracé à blanc (les effets de
  // l'homomorphisme sur les variables y sont oubliés).
  double unite_pixel();
  // La dérivation et le tracé, dont les fautes d'exécution sont mises au
  // nom du fichier L-système.
  void derive();
  void trace(const Sorties& s, Avancement& a) const;
  // Les fils du tracé en tronçons (course/troncons_cpfg) : 0 s'il n'a pas
  // lieu. Puis ce tracé, l'écho écrit à côté : faux si la chaîne ne s'y
  // prête pas (l'écho seul est alors écrit).
  unsigned fils_des_troncons(const Sorties& s) const;
  bool trace_en_troncons(const Sorties& s, Avancement& a, unsigned fils) const;

  const ModeleCpfg& m_;
  Flux& console_;
  Flux* avertissements_;
  unsigned fils_;
  std::uint64_t grain_;
  VueCourseCpfg vue_{};
  Budget budget_{};
  std::optional<PreparationCpfg> preparation_;
  HoteCpfg hote_{};
  mutable EtatCpfg etat_{};
  ChaineCpfg chaine_{};
  mutable ReprisesCpfg reprises_{};  // où reprendre la marche, pour les tronçons
  mutable Boite boite_{};
  std::string sortie_{};
};
static_assert(Notation<NotationCpfg>);

// Jamais appelée (partageable() est faux) : la course d'un modèle cpfg ne se
// partage pas entre fils.
void moulinette_partagee(const PreparationCpfg& p, unsigned fils, std::uint64_t grain,
                         Flux& console, Flux& scene, Progres* progres, Boite& boite);

// La scène prête à rendre à côté de l'include (NOM.pov pour NOM.inc) : la
// caméra, les lumières et le fond du modèle, Arbre cadré comme cpfg le
// montre. Un NOM.pov que Brolix n'a pas écrit (sa première ligne le dit)
// n'est jamais remplacé : un avertissement le dit. Rend le nom écrit, vide
// si aucun.
std::string ecris_scene_cpfg(const ModeleCpfg& m, const std::string& include, const Boite& b,
                             const struct stat* entree, Flux& console, Flux* avertissements);

// Le résumé du modèle lu, avant la course.
void resume_cpfg(Flux& out, const ModeleCpfg& m);
