// surface_cpfg : les surfaces d'un modèle cpfg, lues de leurs fichiers :
// un fichier .s (un en-tête dans un ordre fixe, puis des carreaux de
// Bézier bicubiques de 16 points de contrôle) que nomme la vue (surface:),
// ou un fichier de triangles (tsurface:). Des enregistrements et leurs
// lecteurs ; la tortue (tortue/surface_tortue_cpfg) les place, la scène
// (scene/surface_cpfg) les découpe en triangles.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/flux.hpp"
#include "base/vecteur.hpp"

struct VueCpfg;

// Un carreau : son nom, ses couleurs (0 : celle de la tortue), les noms de
// ses voisins (AL A AR L R BL B BR ; "~" : aucun), qui lissent les
// normales, et ses 16 points de contrôle ligne par ligne (la ligne 0 du
// côté A, la colonne 0 du côté L).
struct CarreauCpfg {
  std::string nom;
  std::int32_t couleur_dessus = 0, couleur_dessous = 0;
  double diffus_dessus = 0, diffus_dessous = 0;
  std::array<std::string, 8> voisins;
  std::array<Pos, 16> points{};
};

// Un triangle d'un fichier tsurface: : sommets, normales, (u, v) s'il en a.
struct TriangleCpfg {
  std::array<Pos, 3> s{};
  std::array<Dir, 3> n{};
  bool uv = false;
  std::array<std::array<float, 2>, 3> t{};
};

// Un carreau que le L-système définit (@PS, @PC, @PD) : son id, sa sorte
// (1 Bézier, 2 B-spline, 3 Cardinal) et ses 16 points de contrôle, ligne
// par ligne, pris à la position de la tortue.
struct CarreauLSystemeCpfg {
  std::int32_t id = 0;
  std::uint8_t sorte = 1;
  std::array<Pos, 16> points{};
};

// Une surface prête à placer : ce que la vue en dit (id, taille, découpe,
// texture), et ce que son fichier donne.
struct SurfaceCpfg {
  unsigned char id = 0;
  bool ligne = false;          // line: (les F et G tracés par elle), sinon surface: ou tsurface:
  double taille = 1;           // de la vue : la longueur de la plus grande étendue
  std::uint32_t s = 0, t = 0;  // la découpe de la vue ; 0 : celle du fichier
  std::int32_t texture = -1;   // l'indice de texture de la vue ; -1 : aucun
  std::uint32_t precision_s = 0;        // PRECISION S: du fichier ; 0 : absente
  std::uint32_t precision_t = 0;        // PRECISION T:
  Pos contact{0, 0, 0}, bout{0, 0, 0};  // CONTACT POINT, END POINT
  Dir cap{0, 1, 0}, haut{0, 0, -1};     // HEADING, UP
  double etendue = 1;                   // SIZE:
  std::vector<CarreauCpfg> carreaux;
  std::vector<TriangleCpfg> triangles;  // tsurface: (sans carreaux)
};

// La découpe d'un carreau quand ni la vue ni le fichier n'en donnent, et
// la plus grande qu'on suive (au-delà, bornée : 257 × 257 sommets au plus
// par carreau).
inline constexpr std::uint32_t DECOUPE_SURFACE_CPFG = 8;
inline constexpr std::uint32_t DECOUPE_SURFACE_CPFG_MAX = 256;
// Les sommets d'une surface découpée, au plus : ceux des 65 carreaux que
// cpfg lit, à la découpe la plus fine (800 Mo de maillage déjà).
inline constexpr std::uint64_t SOMMETS_SURFACE_CPFG_MAX =
    65ull * (DECOUPE_SURFACE_CPFG_MAX + 1) * (DECOUPE_SURFACE_CPFG_MAX + 1);

// Le texte d'un fichier .s lu dans s (en-tête et carreaux) ; arrêt sur une
// ligne d'en-tête qui manque, un carreau de moins de 16 points, un nombre
// mal écrit (fichier, ligne, colonne). Les carreaux au-delà de 65 sont
// gardés, tant que la surface découpée (la découpe de s, sinon celle du
// fichier) n'a pas plus de SOMMETS_SURFACE_CPFG_MAX sommets : arrêt sur le
// carreau de trop.
void lis_surface_cpfg(const std::string& texte, const std::string& fichier, SurfaceCpfg& s);

// Le texte d'un fichier de triangles (triangle, puis trois lignes x y z nx
// ny nz [u v]) ; arrêt comme lis_surface_cpfg.
void lis_triangles_cpfg(const std::string& texte, const std::string& fichier, SurfaceCpfg& s);

// Les surfaces que nomme la vue, lues de leurs fichiers relatifs au
// dossier ; un fichier absent est sauté sans rien dire, comme cpfg (l'id
// ne trace alors rien).
std::vector<SurfaceCpfg> charge_surfaces_cpfg(const VueCpfg& vue, const std::string& dossier);

// La surface d'id c, nulle s'il n'y en a pas (ligne : celle de line:).
const SurfaceCpfg* surface_cpfg(const std::vector<SurfaceCpfg>& v, unsigned char c,
                                bool ligne = false);
// La surface qui trace les lignes (la dernière de line:), nulle sans elle.
const SurfaceCpfg* surface_des_lignes_cpfg(const std::vector<SurfaceCpfg>& v);
