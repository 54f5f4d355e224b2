// mesh2_fils : les morceaux d'un maillage mis en texte et écrits sur
// plusieurs fils, dans l'ordre où ils sont rendus (course/maillage_course).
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
#include "course/equipe.hpp"
#include "scene/maillage.hpp"
#include "scene/mesh2.hpp"
#include "sortie/projection.hpp"

// Les morceaux d'un maillage mis en texte sur fils fils (le fil principal
// dessine, les autres font le texte et écrivent), dans la scène. Ce que le
// dessin écrit d'autre dans la scène passe par dessin(), rangé entre les
// morceaux à sa place. Un nombre trop long pour POV-Ray arrête le fil qui
// dessine au moment où il rend le morceau, comme avec un seul fil.
class FilMaillage;
class Mesh2Fils final : public SortieMaillage, private Relais {
 public:
  // cotes : ceux des anneaux (les sommets se calculent sur les autres fils).
  // fils - 1 fils font le texte.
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
  // Tant que f n'est pas nul, les octets du dessin vont à f (qui les range
  // entre ses tiges) et f les rend avant chaque morceau (octets).
  void fil(FilMaillage* f) { fil_ = f; }
  // Des octets du dessin, en file à leur tour (s est vidé).
  void octets(std::string& s);
  // Les octets écrits dans la scène jusqu'ici (pour l'avancement, d'un
  // autre fil).
  const std::atomic<std::uint64_t>& ecrits() const { return ecrits_; }

 private:
  struct Article;
  char* echange(char* plein, std::size_t n) override;
  void rend(char* tampon) override;
  Article& neuf(std::unique_lock<std::mutex>& v);
  void range(std::unique_lock<std::mutex>& v, Article& a);
  bool aide(std::unique_lock<std::mutex>& v);
  void fais(std::unique_lock<std::mutex>& v, Article& a);
  void ecrit_tete(std::unique_lock<std::mutex>& v);
  // Copie l'article à sa place dans la projection, verrou rendu ; faux si
  // l'écriture a échoué.
  bool copie(const Article& a, std::uint64_t position);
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
  FilMaillage* fil_ = nullptr;
  std::atomic<std::uint64_t> ecrits_{0};
  // La scène en mémoire : chaque article copié à sa place par le fil qui
  // l'a sorti de la file, plusieurs à la fois (sortie/projection).
  std::optional<Projection> projection_;
  std::uint64_t debut_ = 0, position_ = 0;
  unsigned en_copie_ = 0;
  char dernier_ = '\n';
  Equipe equipe_;
  Flux dessin_;  // en dernier : son premier tampon vient de echange
};
