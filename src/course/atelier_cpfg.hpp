// atelier_cpfg : le tracé d'un modèle cpfg au texte POV-Ray sur plusieurs
// fils. La marche de la tortue reste au fil principal, dans l'ordre de la
// chaîne (les octets en dépendent) ; elle relève les tiges en nombres, par
// lots (course/lot_cpfg), et écrit elle-même le reste dans le texte du lot.
// Des fils mettent les lots en texte, en blocs de 64 Ko ; un fil écrivain
// les écrit dans le fichier scène dans l'ordre des lots.
//
// Le fil principal garde la console, les avertissements et les arrêts de
// la marche : ils tombent où un seul fil les aurait. Une tige qu'un autre
// fil ne pourrait pas écrire sans s'arrêter (tige_sure) est écrite par le
// fil principal, une fois tout ce qui la précède écrit : son arrêt aussi
// tombe au même endroit. La mémoire : au plus LOTS lots, chacun de
// par_lot tiges et de ses blocs.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <vector>

#include "base/flux.hpp"
#include "course/dessin_cpfg.hpp"
#include "course/equipe.hpp"
#include "course/lot_cpfg.hpp"
#include "course/tampons.hpp"

// L'atelier écrit les octets d'un seul fil : la scène est un fichier
// ordinaire, ni la console ni la sortie d'erreur (où leurs octets se
// mêleraient), et aucune matière ne pose d'objet sur les tiges.
bool atelier_cpfg_possible(const PreparationCpfg& p, const Flux& scene, const Flux& console);

class AtelierCpfg final : public ReleveTigesCpfg, private Relais {
 public:
  // Les lots en route à la fois, au plus.
  static constexpr std::size_t LOTS = 24;

  // scene : le flux du fichier scène, que seul l'atelier écrit de lance à
  // termine ; par_lot : les tiges d'un lot (au moins 1).
  AtelierCpfg(const PreparationCpfg& p, Flux& scene, std::size_t par_lot);
  // Arrête et rejoint les fils ; ce qui n'est pas écrit est perdu.
  ~AtelierCpfg();
  AtelierCpfg(const AtelierCpfg&) = delete;
  AtelierCpfg& operator=(const AtelierCpfg&) = delete;

  // L'écrivain et jusqu'à fils - 2 fils de mise en texte (au moins un) ;
  // faux si ni l'écrivain ni un autre n'a pu naître : rien n'est commencé.
  bool lance(unsigned fils);
  // Le texte que la marche écrit elle-même, à sa place dans la scène.
  Flux& texte() { return texte_; }
  void tige(const Tige& t) override;
  // La marche est finie : le dernier lot part, tout s'écrit, les fils sont
  // rejoints ; relève la première faute d'un fil.
  void termine();
  // Les octets de la scène écrits, ou près de l'être (l'avancement).
  std::uint64_t octets() const;

 private:
  enum class Etat { libre, rempli, en_cours, formate };

  char* echange(char* plein, std::size_t n) override;
  void rend(char* tampon) override { tampons_.rend(tampon); }
  // Le lot en cours part aux fils ; le suivant attend d'être libre.
  void envoie();
  // Attend que tout lot envoyé soit écrit (le verrou tenu).
  void attend_tout_ecrit(std::unique_lock<std::mutex>& v);
  void releve_faute();
  void met_en_texte();
  void ecrit();
  void faute(std::unique_lock<std::mutex>& v);
  static void* corps_texte(void* a);
  static void* corps_ecrivain(void* a);

  const PreparationCpfg& p_;
  Flux& scene_;
  std::size_t par_lot_;
  Tampons tampons_;
  std::vector<LotCpfg> lots_;
  std::vector<Etat> etats_;
  LotCpfg* courant_;
  std::uint64_t envoyes_ = 0, donnes_ = 0, ecrits_ = 0;  // rangs de lots
  std::uint64_t octets_ecrits_;
  bool fin_ = false, abandon_ = false;
  std::exception_ptr faute_;
  mutable std::mutex verrou_;
  std::condition_variable pour_texte_, pour_ecrivain_, pour_marche_;
  Flux texte_;
  Equipe equipe_;
};
