// lot_cpfg : les tiges qu'une marche de la tortue cpfg relève au lieu de les
// écrire, par lots, et leur mise en texte sur un autre fil.
//
// Un lot est un tronçon du flux de la scène : ses tiges, en nombres, et le
// texte que la marche a écrit elle-même entre elles (textures déclarées,
// cônes, disques, polygones... : tout ce qui est rare ou garde un état d'un
// tracé à l'autre). Chaque tige note où elle tombe dans ce texte. Mis en
// texte, le lot donne les octets qu'un seul fil aurait écrits pour ce
// tronçon : le mémo de trace_tige n'est qu'un cache (le texte d'un point ne
// dépend que de ses bits), un mémo neuf par lot écrit donc les mêmes octets.
#pragma once

#include <cstdint>
#include <vector>

#include "base/flux.hpp"
#include "course/morceaux.hpp"
#include "course/tampons.hpp"
#include "scene/pov.hpp"
#include "tortue/tortue.hpp"

// Une tige relevée : ce que trace_tige en lit (la normale ne sert qu'aux
// objets posés, que les modèles cpfg n'ont pas), et les octets du texte de
// la marche écrits avant elle depuis le début de la course.
struct TigeReleveeCpfg {
  Pos debut, fin;
  double rayon;
  std::uint64_t avant;
  std::uint8_t matiere;
};

struct LotCpfg {
  std::vector<TigeReleveeCpfg> tiges;
  std::vector<Bloc> textes;  // le texte de la marche, dans l'ordre
  // Ses octets depuis le début de la course, au début et à la fin du lot.
  std::uint64_t debut_texte = 0, fin_texte = 0;
  std::vector<Bloc> sortie;  // le lot mis en texte, en blocs de Tampons
};

// Les blocs pleins d'un Flux relayé vont à la suite de blocs, pris de
// tampons et rendus à lui.
class RelaisBlocs final : public Relais {
 public:
  RelaisBlocs(Tampons& t, std::vector<Bloc>& blocs) : tampons_(t), blocs_(blocs) {}
  char* echange(char* plein, std::size_t n) override;
  void rend(char* tampon) override { tampons_.rend(tampon); }

 private:
  Tampons& tampons_;
  std::vector<Bloc>& blocs_;
};

// Vrai si trace_tige écrit cette tige sans s'arrêter : des nombres finis,
// assez courts pour POV-Ray. Une autre tige s'écrit là où un seul fil
// l'écrirait, pour que son arrêt tombe au même endroit.
bool tige_sure(const Tige& t);

// Met le lot en texte dans lot.sortie (vidée d'abord) : le texte de la
// marche, chaque tige à sa place par trace_tige, d'un mémo neuf ; les blocs
// du texte de la marche reviennent à tampons. std::bad_alloc si la mémoire
// manque.
void formate_lot_cpfg(LotCpfg& lot, std::uint32_t qualite, const Habillage& h, Tampons& tampons);

// Rend à tampons les blocs que le lot tient encore.
void vide_lot_cpfg(LotCpfg& lot, Tampons& tampons) noexcept;
