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

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "base/flux.hpp"
#include "base/vecteur.hpp"
#include "course/equipe.hpp"
#include "scene/glb.hpp"
#include "scene/maillage.hpp"
#include "scene/mesh2.hpp"
#include "sortie/passage.hpp"
#include "tortue/boite.hpp"

// Les morceaux d'un maillage mis en texte sur fils fils (le fil principal
// dessine, les autres font le texte et écrivent), dans la scène. Ce que le
// dessin écrit d'autre dans la scène passe par dessin(), rangé entre les
// morceaux à sa place. Un nombre trop long pour POV-Ray arrête le fil qui
// dessine au moment où il rend le morceau, comme avec un seul fil.
class Mesh2Fils final : public SortieMaillage, private Relais {
 public:
  // cotes : ceux des anneaux (les sommets se calculent sur les autres fils).
  Mesh2Fils(Flux& scene, unsigned fils, std::uint32_t cotes);
  // Sans acheve() (une erreur du dessin) : les fils s'arrêtent, ce qui
  // attend n'est pas écrit.
  ~Mesh2Fils();
  Mesh2Fils(const Mesh2Fils&) = delete;
  Mesh2Fils& operator=(const Mesh2Fils&) = delete;

  // Le flux de la scène pour le dessin.
  Flux& dessin() { return dessin_; }
  void morceau(const MorceauMaillage& m, const std::vector<Matiere>& matieres,
               bool unique) override;
  void prend(MorceauMaillage& m, const std::vector<Matiere>& matieres, bool unique) override;
  bool differe() const override { return true; }
  // Tout ce qui attend est écrit dans la scène ; la première erreur d'un
  // fil (l'écriture, la mémoire) est relancée ici, ou au morceau suivant.
  void acheve();

 private:
  struct Article;
  char* echange(char* plein, std::size_t n) override;
  void rend(char* tampon) override;
  Article& neuf(std::unique_lock<std::mutex>& v);
  void range(std::unique_lock<std::mutex>& v, Article& a);
  bool aide(std::unique_lock<std::mutex>& v);
  void fais(std::unique_lock<std::mutex>& v, Article& a);
  void ecrit_tete(std::unique_lock<std::mutex>& v);
  void travaille();
  void arrete();

  Flux& scene_;
  const Cercle cercle_;
  std::size_t limite_;  // articles en file au plus
  std::mutex verrou_;
  std::condition_variable travail_, place_;
  std::deque<Article*> file_;     // dans l'ordre de la scène
  std::deque<Article*> a_faire_;  // les morceaux sans texte, dans le même ordre
  std::vector<std::unique_ptr<Article>> tous_;
  std::vector<Article*> libres_;
  std::shared_ptr<const std::vector<Matiere>> matieres_;
  std::exception_ptr faute_;
  bool ecriture_ = false, arret_ = false;
  unsigned nes_ = 0;
  std::vector<char> tampon_;
  Equipe equipe_;
  Flux dessin_;  // en dernier : son premier tampon vient de echange
};

// dessine(m, scene) trace tout le modèle sur le maillage m, le reste dans
// scene ; le dernier morceau sait s'il est seul dans l'union (rien d'autre
// n'a été écrit). fils > 1 : les morceaux mis en texte sur autant de fils.
template <class Dessine>
void trace_en_mesh2(Flux& scene, std::uint32_t cotes, std::uint32_t qualite, unsigned fils,
                    Dessine&& dessine) {
  if (fils > 1) {
    Mesh2Fils pov(scene, fils, cotes);
    Maillage m(cotes, qualite, pov);
    dessine(m, pov.dessin());
    m.finit(pov.dessin().octets() == 0);
    pov.acheve();
    return;
  }
  const std::uint64_t debut = scene.octets();
  Mesh2Pov pov(scene);
  Maillage m(cotes, qualite, pov);
  dessine(m, scene);
  m.finit(scene.octets() - debut == pov.octets());
}

// dessine(m, g) trace tout le modèle (tiges au maillage m, le reste à g) ;
// fin() vient après le dessin, avant l'écriture du fichier : le JSON et le
// tampon, recopiés depuis leurs passages (à côté de sortie).
template <class Dessine, class Fin>
void trace_en_glb(const char* sortie, Flux& scene, std::uint32_t cotes, std::uint32_t qualite,
                  const Boite& boite, Pos origine, const Budget* budget, Dessine&& dessine,
                  Fin&& fin) {
  Passage bin(sortie), noeuds(sortie), primitives(sortie), accesseurs(sortie), vues(sortie);
  Passage* const passages[PARTIES_GLB] = {&bin, &noeuds, &primitives, &accesseurs, &vues};
  Flux* const flux[PARTIES_GLB] = {&bin.flux(), &noeuds.flux(), &primitives.flux(),
                                   &accesseurs.flux(), &vues.flux()};
  Glb g(flux, budget);
  Maillage m(cotes, qualite, g);
  dessine(m, g);
  m.finit(false);
  fin();
  g.ecris(scene, boite.coin_max, boite.coin_min, origine,
          [&](PartieGlb p, const Glb::Recoit& recoit) { passages[p]->parcours(recoit); });
}
