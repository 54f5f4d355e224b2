// glb : le modèle en glTF 2.0 binaire (.glb), que lisent Blender, three.js
// et les moteurs de jeu.
//
// Les tiges arrivent en morceaux de maillage (Maillage) : chaque morceau
// donne ses sommets et ses normales au tampon binaire, puis un jeu
// d'indices par matière ; une primitive par morceau et par matière. Les
// objets des lettres (Feuille, Fleur, Fruit, ou tout autre nom) sont des
// nœuds qui partagent un même maillage par nom, placés par la matrice de
// leur tige ; les sphères @O de même ; les surfaces cpfg posées souvent,
// en un nœud instancié (scene/instances_glb). Le tampon binaire et les longues
// listes du JSON vont à des fichiers de passage pendant la course : le JSON,
// qui précède le tampon dans le .glb, n'est connu qu'à la fin, et la mémoire
// ne grandit pas avec le modèle.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/budget.hpp"
#include "base/flux.hpp"
#include "base/vecteur.hpp"
#include "definition/matiere.hpp"
#include "scene/glb_fichier.hpp"
#include "scene/glb_json.hpp"
#include "scene/glb_morceau.hpp"
#include "scene/instances_glb.hpp"
#include "scene/maillage.hpp"
#include "tortue/tortue.hpp"

struct Forme;

// Ce que le glTF compact (scene/tiges_glb) prend à sa charge : les
// triangles d'un polygone, d'un disque ou d'un anneau, en lots par matière
// plutôt qu'une primitive chacun (faux si le lot n'en veut pas : ils restent
// à part) ; les vues des poses des nœuds instanciés, compressées (rend le
// rang de la vue).
class CompactGlb {
 public:
  virtual bool polygone(const std::vector<Pos>& s, const std::vector<Dir>& n,
                        const std::vector<std::uint32_t>& t, std::uint32_t matiere) = 0;
  virtual std::uint32_t vue_poses(const std::vector<float>& v, int composantes) = 0;

 protected:
  ~CompactGlb() = default;
};

// Qui reçoit les objets, sphères et polygones d'un Glb à sa place (un autre
// fil qui les pose sur un autre Glb, dans l'ordre des tiges).
class RelaisGlb {
 public:
  virtual void objet(std::string_view nom, const Matiere& matiere, const Tige& t) = 0;
  virtual void sphere(Pos centre, double rayon, const Matiere& matiere) = 0;
  virtual void polygone(const std::vector<Pos>& sommets, const Matiere& matiere) = 0;

 protected:
  ~RelaisGlb() = default;
};

// Sur plusieurs fils (course/glb_fils) : rattrape() attend que tout ce qui
// a été placé soit écrit, les comptes exacts.
class AttenteGlb {
 public:
  virtual void rattrape() = 0;

 protected:
  ~AttenteGlb() = default;
};

class Glb final : public SortieMaillage {
  // Les tiges du glTF compact écrivent leurs vues, accesseurs et nœuds ici.
  friend class TigesGlb;

 public:
  // flux[p] reçoit la partie p ; budget : la mémoire du rang du maillage de
  // chaque objet posé (nul : sans limite) ; limite : la taille du fichier
  // au plus, celle du format.
  explicit Glb(Flux* const (&flux)[PARTIES_GLB], const Budget* budget = nullptr,
               std::uint64_t limite = 0xFFFFFFFFu);

  // Une matière par texture nommée ; une matière vide prend celle de la
  // sorte de primitive (Ecorce pour les tiges). Un morceau qui a des uv et
  // une matière qui a une image (Matiere::image) donne ses uv (TEXCOORD_0)
  // et l'image au tampon, avec sa texture et son échantillonneur.
  void morceau(const MorceauMaillage& m, const std::vector<Matiere>& matieres,
               bool unique) override;
  // L'objet nom posé sur la tige (comme object { Nom matrix <...> }), ou
  // rien si la tige ne donne pas de repère.
  void objet(std::string_view nom, const Matiere& matiere, const Tige& t);
  // Une sphère @O.
  void sphere(Pos centre, double rayon, const Matiere& matiere);
  // Un polygone fermé (ses sommets dans l'ordre), en éventail de triangles.
  void polygone(const std::vector<Pos>& sommets, const Matiere& matiere);
  // Un disque (centre, normale, rayon), en éventail de cotes triangles
  // autour du centre ; rien si le rayon ou la normale est nul.
  void disque(Pos centre, Dir normale, double rayon, std::uint32_t cotes, const Matiere& matiere);
  // Un anneau plat (@bo, @bc) : le disque évidé de rayon à trou, cotes
  // quadrilatères de deux triangles ; un disque plein si trou est nul.
  void anneau(Pos centre, Dir normale, double rayon, double trou, std::uint32_t cotes,
              const Matiere& matiere);
  // Des triangles tout faits : sommets s, normales n (non nulles), trois
  // indices de t par triangle, matière m ; rien sans triangle.
  void triangles(const std::vector<Pos>& s, const std::vector<Dir>& n,
                 const std::vector<std::uint32_t>& t, const Matiere& m);
  // Une surface posée (comme object { Nom matrix <...> }) : le maillage nom,
  // fait à son premier usage pour la première matière, une primitive par
  // forme avec sa matière ; m : la matrice du nœud, colonne par colonne.
  // Les usages d'un même maillage, mis en réserve (scene/instances_glb),
  // font un seul nœud instancié dès SEUIL_INSTANCES poses TRS.
  void surface(const std::string& nom, const std::vector<const Forme*>& formes,
               const std::vector<Matiere>& matieres, const double (&m)[16]);
  // Une forme tracée sur place (un carreau @PD), une primitive ; rien si
  // elle est vide.
  void forme(const Forme& f, const Matiere& matiere);
  // Chaque ajout refuse le modèle dès que le fichier passerait la limite.

  // Sur plusieurs fils : les objets, sphères et polygones passent à r (nul :
  // ils sont posés ici).
  void relaie(RelaisGlb* r) { relais_ = r; }
  // Le morceau differe (anneaux et groupes) numéroté comme morceau() le
  // ferait, sans matière à image : ses textes du JSON vont aux flux, sauf
  // l'accesseur des positions et les octets du tampon, comptés (m dit ce
  // qu'il faut pour les faire, convertit_morceau_glb). Un autre les écrit
  // ensuite, à leur place, et corrige() le compte du texte des positions
  // (ecart : sa vraie longueur moins la borne). a : qui attendre avant de
  // refuser le modèle trop grand sur des comptes encore bornés.
  void place(const MorceauMaillage& differe, const std::vector<Matiere>& matieres,
             std::uint32_t cotes, MorceauGlb& m);
  // Vrai si octets de plus pourraient passer la limite (il faut alors les
  // ajouter ici même, aux comptes exacts).
  bool proche(std::uint64_t octets) const { return au_moins() + octets > limite_; }
  // La taille du fichier au moins jusqu'ici, et la limite.
  std::uint64_t taille() const { return au_moins(); }
  std::uint64_t limite() const { return limite_; }
  void corrige(std::int64_t ecart) { ecart_.fetch_add(ecart, std::memory_order_relaxed); }
  void attente(AttenteGlb* a) { attente_ = a; }

  // lis(p, recoit) rend tout ce qu'a reçu le flux de la partie p, morceau
  // par morceau, à recoit.
  using Recoit = RecoitGlb;
  using Lis = LisGlb;
  // Le fichier entier dans out : en-tête, JSON (le nœud Arbre mis à la
  // taille 1 par la boîte, puis translaté de origine, comme l'include
  // POV-Ray, les parties écrites à mesure à leur place), puis le tampon
  // binaire.
  void ecris(Flux& out, Pos coin_max, Pos coin_min, Pos origine, const Lis& lis);

 private:
  struct Accesseur {
    std::uint32_t vue;
    std::uint64_t nombre;
    bool vec3;
    float min[3], max[3];
    bool bornes;
  };

  // sans_cible : une vue d'attributs d'instances, hors des sommets.
  std::uint32_t vue(const void* donnees, std::uint64_t octets, bool indices,
                    bool sans_cible = false);
  std::uint32_t accesseur(const Accesseur& a);
  std::uint32_t matiere(const Matiere& m, std::string_view defaut);
  std::uint32_t maillage_objet(const std::string& nom, std::uint32_t matiere);
  std::uint32_t sommets(const std::vector<Pos>& s, const std::vector<Dir>& n);
  // Un jeu d'indices au tampon : la primitive de plus sur ces sommets.
  PrimitiveGlb indices(std::uint32_t position, const std::vector<std::uint32_t>& i,
                       std::uint32_t matiere);
  void primitive_arbre(const PrimitiveGlb& p);
  // Des triangles de plus aux tiges : au lot s'il les prend, sinon une
  // primitive.
  void ajoute(const std::vector<Pos>& s, const std::vector<Dir>& n,
              const std::vector<std::uint32_t>& t, std::uint32_t mat);
  // Un nœud de plus du maillage (son texte suit, jusqu'au "}" qui le
  // ferme) ; un nœud à matrice ; le nœud des usages a d'un maillage.
  void noeud(std::uint32_t maillage);
  void instance(std::uint32_t maillage, const double* m);
  void instances(std::uint32_t maillage, const AttenteInstances& a);
  // Un usage mis en réserve : surfaces cpfg, et en compact objets et sphères.
  void reserve(std::uint32_t maillage, const double (&m)[16]);
  // Les usages en réserve écrits : nœuds à matrice dans leur ordre, puis
  // un nœud instancié par maillage qui atteint le seuil.
  void vide_reserve();
  void verifie_taille() const;
  // Les textures (scene/texture_cpfg) : l'image d'une matière au tampon,
  // une fois par image (rend son rang) ; les coordonnées (u, 1 - v) d'un
  // morceau, rend leur accesseur (-1 s'il n'en a pas).
  std::uint32_t image(const TextureCpfg& t);
  std::int64_t coordonnees(const std::vector<std::array<float, 2>>& uv);
  std::uint64_t octets(PartieGlb p) const;
  std::uint64_t au_moins() const;

  Flux* flux_[PARTIES_GLB];
  const Budget* budget_;
  std::uint64_t limite_;
  std::string texte_;  // le texte JSON d'un ajout, avant son flux
  std::uint64_t octets_bin_ = 0;
  std::uint32_t vues_ = 0, accesseurs_ = 0, primitives_arbre_ = 0;
  std::uint64_t chiffres_maillages_ = 0;  // les chiffres des rangs de maillages_
  std::vector<std::uint32_t> maillages_;  // le maillage de chaque objet posé, par rang
  std::vector<Matiere> matieres_;         // par rang, chacune nommée
  std::map<std::string, std::uint32_t> rang_matiere_;
  // Un maillage par forme et par matière : son nom, ses primitives.
  std::map<std::pair<std::string, std::uint32_t>, std::uint32_t> rang_objet_;
  std::vector<std::string> noms_objets_;
  std::vector<std::vector<PrimitiveGlb>> objets_;
  std::vector<ImageGlb> images_;
  std::map<const TextureCpfg*, std::uint32_t> rang_image_;
  std::vector<std::int64_t> textures_matieres_;  // par rang de matière, -1 : aucune
  ReserveInstances reserve_;
  bool instancie_ = false;             // un nœud instancié écrit : l'extension déclarée
  std::uint64_t octets_repli_ = 0;     // le tampon de repli des vues compressées
  CompactGlb* compact_glb_ = nullptr;  // le glTF compact : lots et poses compressées
  RelaisGlb* relais_ = nullptr;
  AttenteGlb* attente_ = nullptr;
  // Les octets placés (place) sans passer par les flux : ceux du tampon, la
  // borne des textes des positions, et l'écart de ceux déjà écrits.
  std::uint64_t bin_ailleurs_ = 0, accesseurs_ailleurs_ = 0;
  std::atomic<std::int64_t> ecart_{0};
};
