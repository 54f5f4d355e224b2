// modele_cpfg : un modèle de la bibliothèque cpfg tel que ses fichiers le
// donnent (le L-système .l, la vue .v, les couleurs .map ou les matières
// .mat, les fonctions .func et .fset, les courbes), prêt à dériver et à
// tracer. Des enregistrements seulement : les lecteurs les remplissent
// (definition/lecture_cpfg, vue_cpfg, couleurs_cpfg, fonctions_cpfg), la
// dérivation (derivation/cpfg) et la tortue (tortue/tortue_cpfg) les lisent.
//
// L'alphabet est fait de caractères : un module est un octet et au plus
// PARAMETRES_CPFG_MAX paramètres, rangés en float (les expressions sont
// calculées en double, chaque paramètre arrondi en float quand il entre dans
// la chaîne). Les noms plus longs (@O, @Gs, ~l, ?P) sont des suites de
// modules d'un caractère que la tortue lit ensemble, les paramètres sur le
// dernier.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/erreur.hpp"
#include "base/vecteur.hpp"
#include "definition/contour_cpfg.hpp"
#include "definition/fond_cpfg.hpp"
#include "definition/matiere.hpp"
#include "definition/surface_cpfg.hpp"
#include "langage/compilateur.hpp"
#include "langage/instructions.hpp"

inline constexpr std::uint32_t PARAMETRES_CPFG_MAX = 20;

// Une chaîne de modules, à plat : le module k a le symbole symboles[k] et
// nombres[k] paramètres, qui suivent dans valeurs ceux des modules d'avant.
struct ChaineCpfg {
  std::vector<unsigned char> symboles;
  std::vector<std::uint8_t> nombres;
  std::vector<float> valeurs;
};

// Un module d'un prédécesseur ou d'un contexte : son symbole et le nombre de
// ses paramètres formels (un module ne va qu'à un module de ce symbole et de
// ce nombre de paramètres). Les crochets et "=" y sont des symboles.
struct MotifCpfg {
  unsigned char symbole;
  std::uint8_t arite = 0;
};

// Un module écrit (successeur, axiome) : son symbole et l'expression de
// chaque paramètre.
struct ModuleEcritCpfg {
  unsigned char symbole;
  std::vector<Programme> parametres;
  Position position;  // dans le fichier d'origine, pour les messages
};

// lcontexte < prédécesseur > rcontexte : {pre} condition {post} --> successeur : probabilité
//
// Les paramètres formels, dans l'ordre du texte (contexte gauche,
// prédécesseur, contexte droit), sont les places 0 à formels - 1 des
// programmes ; une production peut leur affecter une valeur. Ses variables
// locales (les noms qu'elle crée) gardent leur valeur d'un usage à l'autre.
struct ProductionCpfg {
  std::vector<MotifCpfg> gauche;            // vide : aucun contexte (ou *)
  std::vector<MotifCpfg> predecesseur;      // au moins un module
  std::vector<MotifCpfg> droite;            // vide : aucun contexte (ou *)
  std::optional<Programme> pre;             // lancé dès que prédécesseur et contextes vont
  std::optional<Programme> condition;       // absente (ou *) : vraie
  std::optional<Programme> post;            // lancé pour la production choisie
  std::vector<ModuleEcritCpfg> successeur;  // vide (*) : le prédécesseur disparaît
  std::optional<Programme> probabilite;     // un poids relatif ; absent : 1
  std::uint32_t formels = 0;
  std::uint32_t locales = 0;
  Position position;  // le début de la production, dans le fichier d'origine
  std::string ligne;  // la ligne de ce début, telle qu'écrite, pour citer dans les avertissements
};

// Les productions d'une section et sa profondeur (maximum depth : 1, aucune
// récursion) ; avertit : dire quand la profondeur arrête une réécriture
// encore possible (: no warnings le tait).
struct SectionCpfg {
  std::vector<ProductionCpfg> productions;
  std::uint32_t profondeur = 1;
  bool avertit = true;
};

struct LSystemeCpfg {
  std::string fichier;  // le nom du fichier .l, pour les messages
  double etiquette = 0;
  std::uint32_t longueur = 0;    // derivation length
  std::optional<double> graine;  // seed: ; présente, le choix des productions est tiré
  bool anneau = false;           // ring lsystem : les contextes font le tour
  // Les symboles que les contextes sautent (ignore:, ou tous ceux que
  // consider: ne nomme pas).
  std::array<bool, 256> ignore{};
  // Les variables globales (define: et les blocs) et leur place ; Q (le
  // pas) et Z (la longueur de dérivation) cachées parmi elles.
  Globales globales;
  std::optional<Programme> define, debut, debut_chaque, fin_chaque, fin;
  std::vector<ModuleEcritCpfg> axiome;  // évalué après Start:
  SectionCpfg productions, decomposition, homomorphisme;
  // Les autres L-systèmes du fichier, dans l'ordre (ceux qu'appelle
  // ?(id, échelle) ... $ par leur étiquette) ; rempli pour le principal
  // seulement.
  std::vector<LSystemeCpfg> sous_lsystemes{};
};

// Les couleurs : la carte (-m, .map : 256 entrées RVB) ou les matières (-M,
// .mat) ; la dernière des options -m et -M décide du mode.
struct MateriauCpfg {
  Couleur ambiant{0, 0, 0}, diffus{1, 1, 1}, emission{0, 0, 0}, speculaire{0, 0, 0};
  float transparence = 0;  // t / 255
  float brillance = 0;     // l'exposant spéculaire
};
struct CouleursCpfg {
  bool materiaux = false;
  // Les cartes 0 à 11 (-m, -m1 : la carte 1) ; une carte absente est vide.
  std::array<std::vector<std::array<std::uint8_t, 3>>, 12> cartes;
  std::array<std::vector<MateriauCpfg>, 12> matieres;  // 256 chacune si lue
};

// Une fonction (.func, ou une de .fset) : une B-spline cubique plane y(x),
// x dans [0, 1], aux nœuds uniformes serrés aux bouts.
struct FonctionCpfg {
  std::string nom;             // name: (fver), la macro d'un jeu de fonctions
  std::vector<Pos> points;     // x, y (z à 0), multiplicités déroulées
  std::uint32_t echantillons;  // samples: ; 0 ou 1 ou 2 : évaluée exactement
  // Les echantillons valeurs tabulées (x = i / (echantillons - 1)), remplies
  // à la lecture ; vide : calculées à la demande.
  std::vector<double> table{};
};

// Une courbe (curve: de la vue) : une B-spline de points 3D, pour curveX,
// curveY, curveZ et curveGAL.
struct CourbeCpfg {
  std::vector<Pos> points;
  std::uint32_t echantillons = 100;
  // bspline-endpoint : nœuds serrés aux bouts ; sinon uniformes (les bouts
  // répétés par leur multiplicité, les points fantômes et le tour d'une
  // courbe fermée déjà dans points).
  bool serree = false;
  // La longueur parcourue au k-ième des echantillons points pris à pas
  // égaux du paramètre (0 au premier) : curveX et les autres suivent la
  // longueur, pas le paramètre.
  std::vector<double> longueurs{};
};

// La vue (.v) : les commandes de la tortue, le point de vue, les lumières,
// le style des lignes, les tropismes ; ce qui est propre à la deuxième
// partie (surfaces, contours, textures) y est gardé tel que lu.
enum class StyleLigne : std::uint8_t { pixel, polygone, cylindre };

struct LumiereCpfg {
  bool directionnelle = false;  // V: ; sinon un point (O:, par défaut 0,0,1)
  Pos position{0, 0, 1};
  Couleur ambiant{1, 1, 1}, diffus{1, 1, 1}, speculaire{1, 1, 1};
  Dir spot{0, 0, -1};
  double exposant = 0, coupure = 180;  // P:
  double attenuation[3] = {1, 0, 0};   // T: c l q
};

struct TropismeCpfg {
  bool couple = false;  // torque: ; sinon tropism:
  Dir direction{0, 0, 0};
  double angle = 0, intensite = 1, elasticite = 0, pas = 0;
};

struct SurfaceVueCpfg {  // surface: c fichier.s taille [s t] [texture]
  unsigned char id;
  std::string fichier;
  double taille = 1;
  std::uint32_t s = 0, t = 0;
  std::int32_t texture = -1;
  std::uint8_t genre = 0;  // 0 : surface:, 1 : line:, 2 : tsurface: (un fichier de triangles)
};

// Une ligne de la vue, pour avertir sur elle plus tard : son fichier, son
// numéro, son texte, le début de ses arguments.
struct LieuVueCpfg {
  std::string fichier;
  std::uint32_t numero = 0;
  std::string ligne;
  std::size_t colonne = 0;
};

struct VueCpfg {
  std::string fichier;  // le nom du fichier .v, pour les messages
  // La tortue.
  double angle = 45;  // angle increment, ou 360 / angle factor
  std::uint32_t couleur_initiale = 128, couleur_initiale_dos = 128;
  std::int32_t increment_couleur = 1, increment_couleur_dos = 1;
  bool dos_a_part = false;  // un second nombre à initial color
  double largeur_initiale = 1;
  StyleLigne style = StyleLigne::pixel;
  double increment_largeur = 0;
  double echelle_initiale = 1, multiplicateur_echelle = 1;
  bool interpretation_apres_coupe = true;  // interpretation past %:
  // Le point de vue.
  Pos point_de_vue{0, 0, 1}, point_vise{0, 0, 0};
  std::int32_t torsion = 0;  // twist, en dixièmes de degré
  bool perspective = false;
  double angle_de_vue = 45;
  double avant = -100000, arriere = 100000;
  double facteur_echelle = 1;
  std::optional<std::array<Pos, 2>> boite;  // box: ; le coin bas, le coin haut
  // Les lumières.
  Dir direction_lumiere{1, 0, 0};
  double reflexion_diffuse = 10;
  double surface_ambiant = 0.15, surface_diffus = 0.75;
  std::vector<LumiereCpfg> lumieres;
  // Le rendu et les lignes.
  std::uint8_t mode_rendu = 2;  // 1 wireframe ... 7 shadows ; 2 filled
  bool polygones_concaves = false;
  bool lignes_effilees = true;
  std::uint32_t cotes = 8;  // contour sides
  bool torsion_cylindres = false;
  // Les fichiers que la vue nomme, dans l'ordre (function:, function set:,
  // curve:, contour:, surface:, texture:, background scene:).
  std::vector<std::pair<std::string, std::uint32_t>> fonctions;  // fichier, échantillons
  std::optional<std::string> jeu_de_fonctions;
  std::vector<std::pair<std::string, std::uint32_t>> courbes;
  std::vector<std::pair<std::int32_t, std::string>> contours;
  std::vector<SurfaceVueCpfg> surfaces;
  std::vector<std::string> textures;  // la ligne après texture:, telle quelle
  std::vector<std::string> scenes_de_fond;
  // Les tropismes.
  std::vector<TropismeCpfg> tropismes;  // tropism: et torque:, numérotés ensemble depuis 1
  Dir direction_tropisme{0, 1, 0};
  double elasticite_initiale = 0, increment_elasticite = 0;
  bool environnement_avant = false;  // environment display: before
  // Les formats des @L du L-système (definition/etiquettes_cpfg), remplis
  // au chargement : la tortue n'a que la vue.
  std::vector<std::string> formats_etiquettes{};
  // Les scènes de fond lues (definition/fond_cpfg), en une.
  SceneFondCpfg fond{};
  std::vector<LieuVueCpfg> lieux_textures{};  // la ligne de chaque texture:, au même rang
};

// Le modèle : ses fichiers lus, le dossier d'où leurs noms partent.
struct ModeleCpfg {
  std::string dossier;
  LSystemeCpfg lsysteme;
  VueCpfg vue;
  CouleursCpfg couleurs;
  std::vector<FonctionCpfg> fonctions;   // func(id, x) : id à partir de 1
  std::vector<CourbeCpfg> courbes;       // curveX(id, t)... : id à partir de 1
  bool homomorphisme_en_sortie = false;  // -homo : l'écho donne l'image
  // Les contours de la vue, lus (contour_cpfg).
  std::vector<ContourCpfg> contours_lus;
  std::vector<SurfaceCpfg> surfaces{};  // celles de la vue dont le fichier est là
  // Les textures de la vue (definition/texture_cpfg), au rang de leur
  // numéro - 1 ; nulle : ignorée.
  std::vector<std::shared_ptr<const TextureCpfg>> textures{};
};
