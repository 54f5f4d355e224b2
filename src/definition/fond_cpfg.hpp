// fond_cpfg : les scènes de fond des modèles cpfg (background scene: de la
// vue), des fichiers .dat préprocessés : un mot-clé suivi d'autant de
// nombres qu'il en vient, jusqu'au prochain mot qui n'est pas un nombre.
//
//   polygon x y z ...          au moins trois sommets
//   polygonuv x y z nx ny nz ...  les normales lues, non gardées
//   rectangle a b              dans le plan x-z, centré, normale +y
//   mesh x y z ...             4 + 2k sommets, une bande de quadrilatères
//   box a b c (ou prism)       centrée sur l'origine
//   cone r1 r2 h, cylinder r h le long de +y depuis l'origine
//   sphere r
//   material                   17 nombres : ambiante, diffuse, spéculaire,
//                              émission (RVBA chacune, de 0 à 1), exposant
//   pushmatrix, popmatrix, translate x y z, rotate angle x y z (degrés),
//   scale x y z, multmatrix (16 nombres, colonne par colonne)
//
// Chaque transformation multiplie la matrice courante à droite (comme
// OpenGL) ; chaque primitive garde la matrice et la matière courantes.
// Chaque fichier part de l'identité et de la matière par défaut.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "definition/matiere.hpp"

class Flux;

struct PrimitiveFondCpfg {
  enum Genre : std::uint8_t { polygone, rectangle, maillage, boite, cone, cylindre, sphere };
  Genre genre;
  // Les nombres du mot-clé ; pour polygon et polygonuv, les seuls sommets.
  std::vector<double> nombres;
  std::array<double, 16> matrice;  // colonne par colonne
  std::uint32_t matiere = 0;       // dans SceneFondCpfg::matieres
};

struct SceneFondCpfg {
  std::vector<PrimitiveFondCpfg> primitives;
  // La première : celle d'OpenGL par défaut (ambiante 0.2, diffuse 0.8),
  // nommée Fond_0 ; chaque material lu, Fond_1, Fond_2...
  std::vector<Matiere> matieres;
};

// La matrice identité, colonne par colonne.
std::array<double, 16> identite_fond_cpfg();

// Lit un fichier .dat (son texte préprocessé, avec ses marques de lignes)
// à la suite de scene. Arrêt, le fichier, la ligne et la colonne nommés,
// sur un mot-clé inconnu, un nombre de nombres qui ne lui va pas, un
// popmatrix sans pushmatrix ou un nombre qui n'est pas fini.
void lis_fond_cpfg(std::string_view texte, const std::string& fichier, SceneFondCpfg& scene);

// Les fichiers que nomme la vue, dans l'ordre, en une scène : lit(nom) rend
// le texte préprocessé, rien si le fichier manque (averti, puis ignoré).
using LitFondCpfg = std::function<std::optional<std::string>(const std::string&)>;
SceneFondCpfg charge_fonds_cpfg(const std::vector<std::string>& noms, const LitFondCpfg& lit,
                                Flux* avertissements);
