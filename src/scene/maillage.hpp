// maillage : les tiges en mesh2 de POV-Ray, des tubes lisses.
//
// Les tiges qui se suivent dans une branche (chacune part du bout de la
// précédente) partagent l'anneau de leur jointure : une branche est une
// seule surface, qui s'amincit d'une tige à l'autre (l'anneau prend le
// rayon de la tige qui part de lui). Chaque sommet a sa normale, pour un
// ombrage lisse ; une branche se ferme à son bout.
//
// Les nombres d'un mesh2 viennent avant ses listes : les listes sont
// tenues en mémoire le temps d'un morceau (FACES_PAR_MESH2 faces environ),
// puis écrites d'un coup dans le flux de la scène, un mesh2 par morceau.
// La mémoire reste bornée, et POV-Ray lit plusieurs petits mesh2 plus vite
// qu'un seul grand. Toutes les copies d'un mesh2 partagent ses triangles.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/flux.hpp"
#include "base/vecteur.hpp"
#include "definition/matiere.hpp"
#include "tortue/tortue.hpp"

inline constexpr std::uint64_t FACES_PAR_MESH2 = 4096;

// Un morceau du maillage : ses sommets, leurs normales, ses faces (indices
// dans le morceau ; texture 0 : aucune matière, sinon le rang + 1 de la
// matière parmi celles que le maillage a vues).
struct FaceMaillage {
  std::uint32_t a, b, c, texture;
};
// Un anneau à faire (n sommets, les côtés du maillage), ou un seul sommet
// (n = 1 : centre, de normale penche) ; ses sommets se calculent ailleurs,
// aux mêmes bits (developpe).
struct AnneauAFaire {
  Pos centre;
  Dir axe, repere, penche;
  double rayon, pente;
  std::uint32_t n;
};
// Des faces à faire : le tube des anneaux a et b, le disque en éventail sur
// l'anneau a, ou la pointe b sur l'anneau a.
struct FacesAFaire {
  enum Genre : std::uint8_t { tube, disque, pointe } genre;
  std::uint32_t a, b, texture;
};
struct MorceauMaillage {
  std::vector<Pos> sommets;
  std::vector<Dir> normales;
  std::vector<FaceMaillage> faces;
  // Les coordonnées de texture (u, v) de chaque sommet ; vide : aucune.
  std::vector<std::array<float, 2>> uv{};
  // Pour une sortie qui fait les sommets et les faces ailleurs (differe) :
  // ce qui les donne, dans leur ordre ; les listes ci-dessus restent vides.
  std::vector<AnneauAFaire> anneaux{};
  std::vector<FacesAFaire> groupes{};
};

// Les cosinus et sinus des côtés d'un anneau.
struct Cercle {
  explicit Cercle(std::uint32_t cotes);
  std::uint32_t cotes;
  std::vector<double> cos, sin;
};
// Les sommets, normales et faces de d (ses anneaux et groupes) dans m, les
// mêmes bits que si le maillage les avait faits lui-même.
void developpe(const MorceauMaillage& d, const Cercle& c, MorceauMaillage& m);
// Les sommets de l'anneau a seul, ajoutés à m.
void developpe_anneau(const AnneauAFaire& a, const Cercle& c, MorceauMaillage& m);
// Vrai si chaque coordonnée des sommets de a est sûrement finie et moindre
// que borne en valeur absolue ; faux : il faut le développer pour le savoir.
// L'axe et le repère de a sont unitaires (le maillage n'en fait pas d'autres).
bool anneau_borne(const AnneauAFaire& a, double borne);

// Où vont les morceaux pleins : le texte d'un mesh2 de POV-Ray, ou un autre
// format. matieres : les matières vues jusqu'ici, par rang. unique : c'est
// le seul morceau, et rien d'autre n'est dans le modèle.
class SortieMaillage {
 public:
  virtual void morceau(const MorceauMaillage& m, const std::vector<Matiere>& matieres,
                       bool unique) = 0;
  // Le même, la sortie pouvant garder les listes de m (en les échangeant
  // contre d'autres, vides) : le maillage les vide ensuite.
  virtual void prend(MorceauMaillage& m, const std::vector<Matiere>& matieres, bool unique) {
    morceau(m, matieres, unique);
  }
  // Vrai : les morceaux lui arrivent à faire (anneaux et groupes).
  virtual bool differe() const { return false; }

 protected:
  ~SortieMaillage() = default;
};

// Le texte POV-Ray : un mesh2 par morceau, dans le flux de la scène, chacun
// précédé d'une tabulation comme une primitive de l'union Arbre ; ses
// uv_vectors (scene/texture_cpfg) si le morceau a des uv et une matière
// qui a une image. Seul dans
// l'union, un morceau s'écrit en deux mesh2 (POV-Ray se plaint d'une union
// d'un seul objet). Arrêt si un nombre n'est pas fini ou trop long pour
// POV-Ray.
struct TexteMesh2;
class Mesh2Pov final : public SortieMaillage {
 public:
  explicit Mesh2Pov(Flux& out);
  ~Mesh2Pov();
  Mesh2Pov(const Mesh2Pov&) = delete;
  Mesh2Pov& operator=(const Mesh2Pov&) = delete;
  void morceau(const MorceauMaillage& m, const std::vector<Matiere>& matieres,
               bool unique) override;
  // Octets écrits dans out, et mesh2 écrits.
  std::uint64_t octets() const { return octets_; }
  std::uint64_t mesh2() const { return mesh2_; }

 private:
  Flux& out_;
  std::unique_ptr<TexteMesh2> texte_;
  std::uint64_t octets_ = 0, mesh2_ = 0;
};

// Où vont les tiges une à une au lieu des tubes (le glTF compact) : la tige
// de longueur non nulle, son cap unitaire, sa matière.
class SortieTiges {
 public:
  virtual void tige(const Tige& t, Dir cap, const Matiere& matiere) = 0;

 protected:
  ~SortieTiges() = default;
};

// Qui reçoit les tiges et les crochets d'un maillage à sa place (un autre
// fil qui les trace sur un autre maillage, dans le même ordre).
class RelaisMaillage {
 public:
  virtual void tige(const Tige& t, const Matiere& matiere) = 0;
  virtual void crochet(bool ouvre) = 0;

 protected:
  ~RelaisMaillage() = default;
};

class Maillage {
 public:
  // cotes : 3 à 64. qualite : 2 arrondit le bout d'une branche, 3 aussi
  // son départ ; toute autre valeur ferme le bout d'un disque (comme les
  // cylindres, où seules 2 et 3 ajoutent des sphères). tiges : s'il y en a
  // une, chaque tige y va, vérifiée, au lieu du tube.
  Maillage(std::uint32_t cotes, std::uint32_t qualite, SortieMaillage& sortie,
           SortieTiges* tiges = nullptr);

  // Une tige et sa matière (vide : celle que la scène donne au modèle). Une tige de
  // longueur nulle ne dessine rien et ne coupe pas sa branche. Arrêt si un
  // nombre n'est pas fini.
  void tige(const Tige& t, const Matiere& matiere);
  // "[" : la branche en cours attend ; la suivante part d'elle-même.
  void ouvre();
  // "]" : la branche fille se ferme, la mère reprend où elle attendait.
  void ferme();
  // La fin : toutes les branches se ferment, le dernier morceau part.
  // seul : rien d'autre n'est dans le modèle.
  void finit(bool seul);

  // Faces en tout, morceaux partis.
  std::uint64_t faces() const { return total_faces_; }
  // Les tiges et les crochets passent à r au lieu d'être tracés (nul : ils
  // le sont) ; finit reste au maillage.
  void relaie(RelaisMaillage* r) { relais_ = r; }

 private:
  // Un anneau posé : de quoi le refaire dans le morceau suivant.
  struct Anneau {
    Pos centre{};
    Dir axe{}, repere{};
    double rayon = 0;
    std::uint32_t premier = 0;  // son premier sommet dans le morceau
    std::uint64_t morceau = 0;  // le morceau où il est posé
  };
  struct Branche {
    bool active = false;
    Anneau depart{};            // l'anneau d'où part la dernière tige
    Pos bout{};                 // où elle arrive
    Dir cap{};                  // sa direction, unitaire
    double rayon = 0;           // son rayon
    std::uint32_t texture = 0;  // 0 : aucune ; sinon rang + 1
  };

  void pose(Anneau& a);
  void assure(Anneau& a);
  std::uint32_t anneau(Pos centre, Dir axe, Dir repere, double rayon, double pente, Dir penche);
  std::uint32_t sommet(Pos p, Dir n);
  void tube(std::uint32_t a, std::uint32_t b, std::uint32_t texture);
  void groupe(FacesAFaire f, std::uint32_t faces);
  void bout_rond(Pos centre, Dir axe, Dir sens, Dir repere, double rayon, std::uint32_t anneau,
                 std::uint32_t texture);
  void termine(Branche& b);
  std::uint32_t rang_matiere(const Matiere& matiere);
  void vide(bool unique);

  std::uint32_t cotes_, qualite_;
  SortieMaillage& sortie_;
  SortieTiges* tiges_;
  Cercle cercle_;
  bool differe_;
  std::uint32_t sommets_ = 0, faces_ = 0;  // ceux du morceau en cours
  Branche courante_{};
  std::vector<Branche> attente_;
  std::vector<Matiere> matieres_;
  MorceauMaillage morceau_en_cours_;
  std::uint64_t morceau_ = 0, total_faces_ = 0;
  RelaisMaillage* relais_ = nullptr;
};
