// maillage_course : les deux courses en maillage, communes aux deux
// notations. En mesh2 de POV-Ray dans le flux de la scène ; ou le modèle
// entier en glTF binaire, son tampon dans un fichier de passage.
//
// Sur plusieurs fils (Mesh2Fils), le fil qui dessine garde tout ce qui
// numérote (les morceaux, leurs indices, les anneaux refaits, les rangs des
// matières) : le texte d'un morceau ne dépend que de lui et des matières
// vues, d'autres fils le font pendant que le dessin continue, et le premier
// libre écrit les morceaux prêts dans l'ordre où ils ont été rendus.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/flux.hpp"
#include "base/vecteur.hpp"
#include "course/equipe.hpp"
#include "course/fil_glb.hpp"
#include "course/glb_fils.hpp"
#include "course/mesh2_fils.hpp"
#include "scene/glb.hpp"
#include "scene/maillage.hpp"
#include "scene/mesh2.hpp"
#include "scene/tiges_glb.hpp"
#include "sortie/passage.hpp"
#include "sortie/projection.hpp"
#include "tortue/boite.hpp"

// Le tracé du maillage m sur un fil à lui : le fil qui dessine lui passe
// les tiges et les crochets par lots, dans l'ordre, avec les octets écrits
// entre eux dans le flux du dessin. Ce qui arrêterait le maillage se
// vérifie sur le fil qui dessine : une tige qui pourrait s'arrêter (un
// sommet non fini, un nombre trop long) fait tout reprendre sur ce fil, les
// lots d'avant tracés d'abord, et l'arrêt tombe au même symbole qu'avec un
// seul fil. Les matières passées vivent jusqu'à la fin du tracé.
class FilMaillage final : public RelaisMaillage {
 public:
  FilMaillage(Maillage& m, Mesh2Fils& pov);
  ~FilMaillage();
  FilMaillage(const FilMaillage&) = delete;
  FilMaillage& operator=(const FilMaillage&) = delete;

  void tige(const Tige& t, const Matiere& matiere) override;
  void crochet(bool ouvre) override;
  // Tout est tracé ; le maillage revient au fil qui dessine (la première
  // erreur du fil du maillage est relancée ici, ou au lot suivant).
  void rejoint();

  // De Mesh2Fils : des octets du dessin (faux : le tracé est déjà revenu),
  // et ceux qui attendent, avant un morceau.
  bool octets(const char* p, std::size_t n);
  void avant_morceau();

 private:
  struct Ordre {
    enum Genre : std::uint8_t { tige, ouvre, ferme, octets } genre;
    Tige t;
    const Matiere* matiere;
    std::uint32_t debut, n;
  };
  struct Lot {
    std::vector<Ordre> ordres;
    std::string octets;
  };
  void ajoute(const Ordre& o);
  void envoie();
  void trace();

  Maillage& m_;
  Mesh2Fils& pov_;
  Flux& dessin_;
  std::uint64_t vus_ = 0;  // octets du dessin déjà passés
  bool actif_ = false;
  std::unique_ptr<Lot> courant_;
  std::string attente_;  // octets du dessin pas encore rendus (fil du maillage)
  std::mutex verrou_;
  std::condition_variable plein_, vide_;
  std::deque<std::unique_ptr<Lot>> pleins_;
  std::vector<std::unique_ptr<Lot>> libres_;
  bool fin_ = false;
  std::exception_ptr faute_;
  Equipe equipe_;
};

// dessine(m, scene, ecrits) trace tout le modèle sur le maillage m, le reste
// dans scene ; ecrits (ou nul) compte les octets écrits par d'autres fils
// dans la vraie scène, pour l'avancement ; le dernier morceau sait s'il est seul dans l'union (rien
// d'autre n'a été écrit). fils > 1 : les morceaux mis en texte sur d'autres fils ; fils > 2 : le
// maillage aussi, sur un fil à lui (les matières passées à m vivent jusqu'au retour).
template <class Dessine>
void trace_en_mesh2(Flux& scene, std::uint32_t cotes, std::uint32_t qualite, unsigned fils,
                    Dessine&& dessine) {
  if (fils > 2) {
    // Le dessin, le maillage, et le texte sur les autres fils.
    Mesh2Fils pov(scene, fils - 1, cotes);
    Maillage m(cotes, qualite, pov), entree(cotes, qualite, pov);
    FilMaillage fil(m, pov);
    entree.relaie(&fil);
    dessine(entree, pov.dessin(), &pov.ecrits());
    const bool seul = pov.dessin().octets() == 0;
    fil.rejoint();
    m.finit(seul);
    pov.acheve();
    return;
  }
  if (fils > 1) {
    Mesh2Fils pov(scene, fils, cotes);
    Maillage m(cotes, qualite, pov);
    dessine(m, pov.dessin(), &pov.ecrits());
    m.finit(pov.dessin().octets() == 0);
    pov.acheve();
    return;
  }
  const std::uint64_t debut = scene.octets();
  Mesh2Pov pov(scene);
  Maillage m(cotes, qualite, pov);
  dessine(m, scene, nullptr);
  m.finit(scene.octets() - debut == pov.octets());
}

// dessine(m, g) trace tout le modèle (tiges au maillage m, le reste à g) ;
// fin() vient après le dessin, avant l'écriture du fichier : le JSON et le
// tampon, recopiés depuis leurs passages (à côté de sortie). compact : les
// tiges en tubes unitaires posés (scene/tiges_glb), non en maillage, sur
// ce fil. fils > 1 : le maillage, le Glb et les morceaux sur d'autres fils
// (course/glb_fils), les mêmes octets.
template <class Dessine, class Fin>
void trace_en_glb(const char* sortie, Flux& scene, std::uint32_t cotes, std::uint32_t qualite,
                  const Boite& boite, Pos origine, const Budget* budget, Dessine&& dessine,
                  Fin&& fin, bool compact = false, unsigned fils = 0) {
  Passage bin(sortie), noeuds(sortie), primitives(sortie), accesseurs(sortie), vues(sortie);
  Passage* const passages[PARTIES_GLB] = {&bin, &noeuds, &primitives, &accesseurs, &vues};
  Flux* const flux[PARTIES_GLB] = {&bin.flux(), &noeuds.flux(), &primitives.flux(),
                                   &accesseurs.flux(), &vues.flux()};
  const auto ecris = [&](Glb& g) {
    g.ecris(scene, boite.coin_max, boite.coin_min, origine,
            [&](PartieGlb p, const Glb::Recoit& recoit) { passages[p]->parcours(recoit); });
  };
  if (fils > 1 && !compact) {
    GlbFils sortie_fils(flux, fils - 1, cotes);
    Glb g(sortie_fils.recueils(), budget), entree(sortie_fils.recueils(), budget);
    sortie_fils.glb(g);
    struct Arret {
      GlbFils& f;
      ~Arret() { f.arrete(); }
    } arret{sortie_fils};
    g.attente(&sortie_fils);
    Maillage m(cotes, qualite, sortie_fils), tiges(cotes, qualite, sortie_fils);
    FilGlb fil(m, g, cotes);
    tiges.relaie(&fil);
    entree.relaie(&fil);
    try {
      dessine(tiges, entree);
    } catch (...) {
      // Une erreur du fil du Glb, venue avant, passe la première.
      fil.rejoint();
      throw;
    }
    fil.rejoint();
    m.finit(false);
    sortie_fils.acheve();
    g.attente(nullptr);
    fin();
    ecris(g);
    return;
  }
  Glb g(flux, budget);
  TigesGlb tiges(g, cotes, compact);
  Maillage m(cotes, qualite, g, compact ? &tiges : nullptr);
  dessine(m, g);
  m.finit(false);
  tiges.vide();
  fin();
  ecris(g);
}
