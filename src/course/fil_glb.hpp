// fil_glb : le dessin en glTF passé à un autre fil. Le fil qui dessine
// passe les tiges, les crochets, les objets, les sphères et les polygones
// par lots à un fil à lui, qui les trace sur le maillage et pose le reste
// au Glb, dans l'ordre (course/glb_fils fait ensuite les morceaux).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "course/equipe.hpp"
#include "scene/glb.hpp"
#include "scene/maillage.hpp"

// Le fil du maillage et du Glb : le dessin lui passe par lots ce qu'il
// tracerait sur m et poserait sur g. Ce qui pourrait arrêter la course se
// vérifie sur le fil qui dessine : un ordre qui pourrait s'arrêter (un
// nombre non fini, ou infini en simple précision) fait tout reprendre sur
// ce fil, les lots d'avant tracés d'abord, et l'arrêt tombe au même
// symbole qu'avec un seul fil ; de même quand le fichier, compté au plus
// pour ce qui est en route, pourrait passer sa taille permise. Les matières
// et les noms passés vivent jusqu'à la fin du tracé.
class FilGlb final : public RelaisMaillage, public RelaisGlb {
 public:
  // cotes : ceux des anneaux de m.
  FilGlb(Maillage& m, Glb& g, std::uint32_t cotes);
  ~FilGlb();
  FilGlb(const FilGlb&) = delete;
  FilGlb& operator=(const FilGlb&) = delete;

  void tige(const Tige& t, const Matiere& matiere) override;
  void crochet(bool ouvre) override;
  void objet(std::string_view nom, const Matiere& matiere, const Tige& t) override;
  void sphere(Pos centre, double rayon, const Matiere& matiere) override;
  void polygone(const std::vector<Pos>& sommets, const Matiere& matiere) override;
  // Tout est tracé ; m et g reviennent au fil qui dessine (la première
  // erreur du fil est relancée ici, ou au lot suivant).
  void rejoint();

 private:
  struct Ordre {
    enum Genre : std::uint8_t { tige, ouvre, ferme, objet, sphere, polygone } genre;
    Tige t;
    const Matiere* matiere;
    std::string_view nom;
    std::uint32_t debut, n;
  };
  struct Lot {
    std::vector<Ordre> ordres;
    std::vector<Pos> sommets;   // ceux des polygones
    std::uint64_t jusqu_a = 0;  // les octets au plus envoyés, lui compris
  };
  bool ajoute(const Ordre& o, std::uint64_t octets);
  std::uint64_t objet_au_plus(const void* nom, const Matiere* matiere);
  void envoie();
  void trace();
  void joue(const Lot& l, std::vector<Pos>& s);

  Maillage& m_;
  Glb& g_;
  const std::uint64_t tige_au_plus_;
  bool actif_ = false;
  // Les octets au plus des ordres envoyés ; la taille du Glb après le
  // dernier lot tracé, et ces octets-là à sa fin (vus du dessin à chaque
  // lot envoyé).
  std::uint64_t envoyes_ = 0, taille_vue_ = 0, tracee_jusqu_a_ = 0;
  std::uint64_t taille_tracee_ = 0, jusqu_a_trace_ = 0;  // sous verrou_
  std::set<std::pair<const void*, const Matiere*>> objets_vus_;
  std::unique_ptr<Lot> courant_;
  std::mutex verrou_;
  std::condition_variable plein_, vide_;
  std::deque<std::unique_ptr<Lot>> pleins_;
  std::vector<std::unique_ptr<Lot>> libres_;
  bool fin_ = false;
  std::exception_ptr faute_;
  Equipe equipe_;
};
