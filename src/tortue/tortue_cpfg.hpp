// tortue_cpfg : la tortue des modèles cpfg, nourrie un module d'un
// caractère à la fois (symbole, paramètres). Les noms plus longs (@O, @Ts,
// ~c, ?P) arrivent en plusieurs modules, les paramètres sur le dernier : la
// tortue garde le préfixe en attente (@, @T, @D, ~, ?) jusqu'au module qui
// le complète.
//
// Le repère de départ : H = (0,1,0), L = (-1,0,0), U = (0,0,-1), U = L × H ;
// la largeur (un diamètre), la couleur, l'échelle viennent de la vue.
//
// Un segment (F, G) ne se ferme qu'au début du nœud suivant (F f G g [ ] {
// } @ ~, ou la fin) : sa largeur de bout est celle du moment, d'où un cône
// quand la largeur change entre deux segments (lignes effilées ; sinon un
// cylindre de la largeur de départ). Le segment fermé sort donc avec le
// module qui le ferme, avant ce que ce module trace lui-même.
//
// La tortue ne connaît ni la console ni la scène : elle rend ce qu'elle
// trace, ses avertissements et ses refus comme des valeurs.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "base/budget.hpp"
#include "base/vecteur.hpp"
#include "definition/modele_cpfg.hpp"
#include "tortue/appels_cpfg.hpp"
#include "tortue/cylindre_cpfg.hpp"

// Une « movement » de la vue (tropism: ou torque:), prête : T normalisé
// fois l'intensité bornée à ±1, sinus et cosinus de l'angle A.
struct MouvementCpfg {
  bool couple = false;
  Dir t{0, 0, 0};
  double sin_a = 0, cos_a = 1;
  bool angle = false;  // A non nul
  double pas = 0;      // S:, le pas de @Ti et @Td sans paramètre
};

// Ce que la tortue tire de la vue, une fois par course.
struct ReglagesCpfg {
  const VueCpfg* vue = nullptr;
  SinCos virage{};         // de l'angle par défaut
  double unite_pixel = 1;  // unités du modèle par pixel (style pixel)
  Dir vers_spectateur{};   // la normale des disques @o
  std::vector<MouvementCpfg> mouvements;
  const std::vector<SurfaceCpfg>* surfaces = nullptr;  // celles du modèle (~c) ; nul : aucune
};
// La vue reste à elle : elle doit durer autant que les réglages.
ReglagesCpfg prepare_reglages_cpfg(const VueCpfg& vue, double unite_pixel = 1);
ReglagesCpfg prepare_reglages_cpfg(const VueCpfg&& vue, double unite_pixel = 1) = delete;

// Ce que [ sauve et ] reprend.
struct EtatTortueCpfg {
  Pos position{0, 0, 0};
  Dir h{0, 1, 0}, l{-1, 0, 0}, u{0, 0, -1};
  double largeur = 1;  // un diamètre, en unités du modèle (ou en pixels)
  double echelle = 1;
  std::int32_t couleur = 0, couleur_dos = 0;  // 0 à 255
  std::uint32_t cotes = 8;
  std::int32_t contour = 0;         // l'id de @#, 0 : le cercle
  std::int32_t texture = 0;         // @Tx, 0 : aucune
  double elasticite = 0;            // la courbure d'autrefois (_)
  std::vector<double> elasticites;  // une par mouvement de la vue
  // Le cylindre généralisé ouvert à ce niveau.
  EtatCylindreCpfg cylindre{};
};

// Une surface posée (debut du tracé : l'image de l'origine de son fichier,
// axes : celles de ses axes x, y, z ; fin : son bout), ou un carreau @PD
// (son id dans TortueCpfg::carreaux et sa découpe).
struct SurfaceTraceeCpfg {
  unsigned char id = 0;
  Dir axes[3]{};
  std::int32_t id_carreau = 0;
  std::uint32_t decoupe_s = 0, decoupe_t = 0;
};

// Ce que la tortue trace : un segment (de debut à fin, rayons de départ et
// de bout), une sphère, un disque (centre, normale, rayon), un polygone
// fermé (ses sommets dans TortueCpfg::ferme), un cylindre généralisé (dans
// TortueCpfg::cylindre_fini) ; un anneau (un disque évidé jusqu'à
// rayon_trou) ; une étiquette (à debut, son texte dans TortueCpfg::etiquette).
struct TraceCpfg {
  enum Genre : std::uint8_t {
    rien,
    segment,
    sphere,
    disque,
    polygone,
    cylindre,
    anneau,
    etiquette,
    surface,
    carreau
  };
  Genre genre = rien;
  Pos debut{}, fin{};
  double rayon_debut = 0, rayon_fin = 0;
  Dir normale{};  // U au départ d'un segment ; la normale d'un disque
  std::uint8_t couleur = 0;
  std::uint32_t cotes = 8;
  double rayon_trou = 0;  // anneau : le bord intérieur
  // Une surface ou un carreau @PD : ce qu'il en faut de plus, dans la
  // tortue (TortueCpfg::surface_tracee) jusqu'au module suivant ; un
  // pointeur, pour que le tracé de chaque module reste petit.
  const SurfaceTraceeCpfg* posee = nullptr;
  std::uint8_t couleur_dos = 0;  // une surface : la couleur de son dessous
  std::int32_t texture = 0;      // une surface, un cylindre : le @Tx du tracé
};

// Ce que rend un module : au plus deux tracés (le segment qu'il ferme, puis
// le sien), et une note : un avertissement ou un refus, et le module en
// cause, en texte (« @x », « ~c », « @Gs »).
struct PasCpfg {
  enum Note : std::uint8_t {
    aucune,
    inconnu,       // un @x inconnu, sauté (une fois par symbole)
    crochet_seul,  // un ] sans [, ignoré
    refuse,        // un module que la tortue ne sait pas encore tracer
    // Un @Gc ou un @Ge sans @Gs, ignoré (dit une fois).
    sans_cylindre,
  };
  // Les n premiers seuls sont écrits (sort_cpfg) puis lus : laissés sans
  // valeur, ils ne coûtent rien au module qui ne trace pas (un tableau de
  // tracés mis à zéro à chaque module pesait autant que toute la marche).
  union {
    TraceCpfg traces[2];
  };
  PasCpfg() {}
  std::uint8_t n = 0;
  Note note = aucune;
  char nom[4] = {};
};

// La tortue en marche : son état, sa pile, les polygones ouverts, le
// segment en attente de son bout, le préfixe en attente.
struct TortueCpfg {
  EtatTortueCpfg etat;
  std::vector<EtatTortueCpfg> pile;
  std::vector<std::vector<Pos>> polygones;  // ouverts, le dernier en cours
  std::vector<Pos> ferme;                   // le dernier fermé par }
  // Le segment tracé, pas encore fermé.
  bool en_cours = false;
  TraceCpfg segment{};
  double largeur_segment = 0;
  char prefixe[3] = {};
  std::uint8_t n_prefixe = 0;
  // Après % (interpretation past % : off), les modules sautés jusqu'au ]
  // de la branche ; saut_profondeur compte les [ ouverts depuis.
  bool saute = false;
  std::uint32_t saut_profondeur = 0;
  std::uint64_t etiquettes = 0;  // les @L lus
  std::string etiquette;         // le texte du dernier @L
  std::bitset<256> averti;       // les @x inconnus déjà dits
  // La mémoire des états sauvés et des sommets (nul : sans limite).
  const Budget* budget = nullptr;
  CylindreCpfg cylindre_fini{};         // le dernier fermé par @Ge ou }(t)
  bool averti_cylindre = false;         // un @Gc ou un @Ge sans @Gs déjà dit
  std::vector<AppelTortueCpfg> appels;  // les ?(id, s) ouverts (tortue/appels_cpfg)
  std::vector<CarreauLSystemeCpfg> carreaux{};
  SurfaceTraceeCpfg
      surface_tracee{};  // celle du dernier tracé d'une surface  // @PS, @PC ; @PD les trace
};

// La tortue au départ : repère de départ, largeur, couleurs, échelle,
// côtés et élasticités de la vue.
TortueCpfg tortue_cpfg(const ReglagesCpfg& r);

// Exécute un module. Arrêt (MESSAGE_NON_FINI) si un paramètre n'est pas
// fini, et quand les états sauvés ou les sommets des polygones ouverts
// passeraient le budget.
PasCpfg dessine_cpfg(const ReglagesCpfg& r, TortueCpfg& t, unsigned char s, const float* p,
                     std::uint8_t n);

// La fin de la chaîne : le segment en attente se ferme, un préfixe en
// attente se termine sans module (@D seul : ignoré).
PasCpfg finit_cpfg(const ReglagesCpfg& r, TortueCpfg& t);
