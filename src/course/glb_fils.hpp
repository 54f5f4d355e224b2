// glb_fils : le glTF (non compact) sur plusieurs fils. Chaque morceau du
// maillage est numéroté par le Glb à son tour (Glb::place), d'autres fils
// en font les sommets et le tampon, et le premier libre écrit dans les
// passages ce qui est prêt, dans l'ordre où le Glb l'a rendu, avec ce que
// le Glb a écrit entre les morceaux (course/fil_glb lui passe le dessin).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/flux.hpp"
#include "course/equipe.hpp"
#include "scene/glb.hpp"
#include "scene/maillage.hpp"

// Les flux que reçoit le Glb (recueils) et l'ordre de leurs octets avec
// les morceaux : ce qu'ils ont reçu part avant chaque morceau.
class GlbFils final : public SortieMaillage, public AttenteGlb {
 public:
  // passages : les flux des parties du fichier ; fils - 1 fils font les
  // morceaux (au moins un).
  GlbFils(Flux* const (&passages)[PARTIES_GLB], unsigned fils, std::uint32_t cotes);
  ~GlbFils();
  GlbFils(const GlbFils&) = delete;
  GlbFils& operator=(const GlbFils&) = delete;

  // Les flux à donner au Glb, puis le Glb (avant tout morceau).
  Flux* const (&recueils() const)[PARTIES_GLB] { return recueils_; }
  void glb(Glb& g) { g_ = &g; }

  void morceau(const MorceauMaillage& m, const std::vector<Matiere>& matieres,
               bool unique) override;
  void prend(MorceauMaillage& m, const std::vector<Matiere>& matieres, bool unique) override;
  bool differe() const override { return true; }
  void rattrape() override;
  // Tout est écrit dans les passages ; la première erreur d'un fil (le
  // disque, la mémoire) est relancée ici, ou au morceau suivant.
  void acheve();
  // Les fils s'arrêtent, ce qui attend n'est pas écrit (avant que le Glb
  // disparaisse : l'écriture le corrige).
  void arrete();

 private:
  struct Article;
  struct Recueil;
  Article& neuf(std::unique_lock<std::mutex>& v);
  void range(std::unique_lock<std::mutex>& v, Article& a);
  void recueille(std::unique_lock<std::mutex>& v);
  void recueille(int partie);
  bool aide(std::unique_lock<std::mutex>& v);
  void fais(std::unique_lock<std::mutex>& v, Article& a);
  void ecrit(const Article& a);
  void ecrit_tete(std::unique_lock<std::mutex>& v);
  void attend_tout(std::unique_lock<std::mutex>& v);
  void travaille();

  Flux* passages_[PARTIES_GLB];
  const Cercle cercle_;
  const std::uint32_t cotes_;
  Glb* g_ = nullptr;
  std::vector<std::unique_ptr<Recueil>> recueil_;
  Flux* recueils_[PARTIES_GLB];
  std::size_t limite_;
  std::mutex verrou_;
  std::condition_variable travail_, place_;
  std::deque<Article*> file_, a_faire_;
  std::vector<std::unique_ptr<Article>> tous_;
  std::vector<Article*> libres_;
  std::exception_ptr faute_;
  bool ecriture_ = false, arret_ = false;
  bool en_place_ = false;  // un morceau se place : ses textes restent au recueil
  unsigned nes_ = 0;
  Equipe equipe_;
};
