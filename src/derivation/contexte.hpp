// contexte : la dérivation d'un L-système dont des productions regardent
// leurs voisins (contexte gauche < prédécesseur > contexte droit). Un
// module ne voit ses voisins qu'une fois tout son niveau connu : chaque
// niveau est construit en entier, à plat, avant le suivant, et seuls deux
// niveaux vivent à la fois.
//
// Les voisins se cherchent comme dans ABOP (p. 32) : les modules que le
// L-système ignore (ignore:, consider:) sont sautés ; vers la gauche, un
// "]" fait sauter toute la branche qu'il ferme, un "[" est enjambé vers la
// branche qui l'englobe ; vers la droite, une branche que le motif ne
// contient pas est sautée entière, un "[" du motif doit rencontrer un "[",
// et un "]" du motif la fin de la branche courante. Un module convient si
// son nom et son nombre de paramètres sont ceux du motif.
// Chaque niveau tire une fois les pas de cette recherche (Voisins) : un
// module du motif se trouve d'un saut, et le niveau se réécrit en un temps
// linéaire, si longues que soient les suites ignorées ou les branches.
//
// "%" s'efface avec tout ce qui le suit jusqu'au "]" qui ferme sa branche
// (ou jusqu'à la fin), dès qu'il apparaît dans un niveau (l'axiome aussi).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "derivation/parametrique.hpp"

// Un allocateur qui laisse les cases neuves d'un resize non remplies : les
// tranches d'un pas partagé (derivation/niveau_partage) y recopient leurs
// modules chacune sur son fil, sans que le fil de la course ait d'abord
// touché à toute la mémoire du niveau.
template <class T>
struct SansZero : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = SansZero<U>;
  };
  SansZero() = default;
  template <class U>
  SansZero(const SansZero<U>&) {}
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    if constexpr (sizeof...(A) == 0)
      ::new (static_cast<void*>(p)) U;
    else
      ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};
template <class T>
using Tableau = std::vector<T, SansZero<T>>;

// Un niveau entier de la dérivation : pour chaque module, son nom, son
// nombre de paramètres, où ils commencent dans valeurs, et son lieu (si les
// lieux servent).
struct Niveau {
  Tableau<NomModule> noms;
  Tableau<std::uint8_t> nombres;
  Tableau<std::uint32_t> places;
  Tableau<double> valeurs;
  Tableau<std::uint64_t> lieux;
  std::size_t taille() const { return noms.size(); }
  ModuleLivre module(std::size_t i) const {
    return {noms[i], nombres[i], valeurs.data() + places[i], lieux.empty() ? 0 : lieux[i]};
  }
};

// Ce que tient un module d'un niveau, hors de ses paramètres (8 octets
// chacun) : nom, nombre, place ; plus son lieu si les lieux servent. Pendant
// qu'on le réécrit, les pas de Voisins (4 octets, plus rarement 8 ou 12).
inline constexpr std::size_t OCTETS_MODULE = sizeof(NomModule) + 1 + 4 + 4;
inline constexpr std::size_t OCTETS_LIEU = 8;

// Pour chaque "[" ou "]" de n, l'indice de l'autre crochet de sa paire ;
// SANS_PAIRE pour un crochet seul et pour tout autre module.
inline constexpr std::uint32_t SANS_PAIRE = 0xFFFFFFFFu;
Tableau<std::uint32_t> paires(const Niveau& n);

// Les pas de la recherche des voisins dans un niveau, tirés en temps
// linéaire : chaque module d'un motif est trouvé d'un saut, quels que
// soient les modules ignorés et les branches sautées en chemin. Pour un
// indice j du niveau, SANS_VOISIN quand la recherche échoue (bout de
// chaîne, fin de branche, crochet seul) :
//  - droite[j] : le premier module qui compte depuis j compris, dans la
//    branche de j, ses branches sautées ;
//  - fin[j] : le "]" qui ferme la branche de j, ses branches sautées ;
//  - suivant[j] : le premier crochet ou module qui compte depuis j compris ;
//  - le pas à gauche de j : le premier module qui compte en remontant
//    depuis j compris, les "[" enjambés, chaque "]" sautant sa branche.
// La case d'un "]" garde l'indice de l'autre crochet de sa paire (ses pas
// se lisent à son nom, pas_droite). Seules les sortes que demandent les
// contextes sont tirées, les autres tableaux restent vides.
//
// Les modules se réécrivent de gauche à droite, et le module i ne
// cherche à droite que depuis i + 1, à gauche que jusqu'à i - 1 : les pas
// à gauche prennent, case après case (passe), la place des pas à droite
// qui ne servent plus, dans le premier tableau tiré (ou dans seul, sans
// contexte droit). Un niveau ne prend donc, en plus de ses modules, que 4
// octets par module et par sorte de pas à droite (4 au moins).
inline constexpr std::uint32_t SANS_VOISIN = 0xFFFFFFFFu;
struct Voisins {
  Tableau<std::uint32_t> droite, fin, suivant, seul;
  // Les pas à gauche tirés d'avance, tous (une réécriture par tranches).
  Tableau<std::uint32_t> gauches;
  // Le tableau des pas à gauche ; nul sans contexte gauche.
  Tableau<std::uint32_t> Voisins::*gauche = nullptr;
  std::size_t octets() const;
};

// Les sortes de pas que demandent les contextes des productions : un
// contexte gauche ; dans un contexte droit, un module, un "]", un "[".
struct PasVoisins {
  bool gauche = false, droite = false, fin = false, suivant = false;
};
PasVoisins pas_voisins(const std::vector<Production>& productions);

// Les pas à droite de n, et les pas à gauche prêts à passer ; compte : par
// nom, compte-t-il dans un contexte (vide : tous). Le premier tableau est
// celui des paires même : la mémoire prise est celle des tableaux rendus.
Voisins voisins(const Niveau& n, const std::vector<bool>& compte, PasVoisins pas);

// La case j, toutes celles d'avant passées, prend son pas à gauche.
void passe(Voisins& v, const Niveau& n, const std::vector<bool>& compte, std::size_t j);

// Les voisins du module i de n conviennent-ils aux contextes de p ? Si oui,
// leurs paramètres sont écrits dans parametres, ceux de gauche puis ceux de
// droite. v : les pas de n, tirés pour des PasVoisins qui comprennent p,
// les cases d'avant i passées, aucune autre.
bool contextes(const Niveau& n, const Voisins& v, std::size_t i, const Production& p,
               double* parametres);

// Le refus d'un modèle qui ne tiendrait pas dans la mémoire permise (le
// message dit le niveau, ses modules et la mémoire).
[[noreturn]] void memoire_depassee(std::uint32_t niveau, std::size_t modules, std::size_t octets,
                                   std::size_t permis);

// Le partage d'un pas entre fils, que la course donne : taches (n, t)
// exécute t (k) pour chaque k de [0, n), sur fils fils, et rend quand toutes
// sont faites ; un niveau de moins de seuil modules reste à un seul fil, une
// tranche a au moins tranche modules (course/lsysteme les tire du grain).
using Taches = std::function<void(std::size_t, const std::function<void(std::size_t)>&)>;
inline constexpr std::size_t SEUIL_PARTAGE_NIVEAU = 32768;
inline constexpr std::size_t TRANCHE_NIVEAU = 4096;
struct PartageNiveaux {
  Taches taches;
  unsigned fils = 1;
  std::size_t seuil = SEUIL_PARTAGE_NIVEAU;
  std::size_t tranche = TRANCHE_NIVEAU;
};

// Ce qu'un pas partagé laisse au suivant : les tableaux des tranches, des
// voisins et du niveau rendu, vides mais gardant leur place. Un pas ne
// reprend donc pas à chaque fois des pages neuves au système, ce que les
// fils paieraient ensemble. Sa mémoire compte avec celle des niveaux.
struct Recyclage {
  std::vector<Niveau> tranches;
  Voisins voisins;
  Niveau libre;
  std::size_t octets() const;
};

// La dérivation de l'axiome de g, un niveau (un pas) à la fois ; permis :
// les octets que deux niveaux peuvent tenir ensemble, au-delà un pas
// s'arrête par memoire_depassee. Seuls le niveau courant et, pendant un pas,
// le suivant vivent.
class DerivationNiveaux {
 public:
  // Le niveau 0 : l'axiome, ses "%" appliqués.
  DerivationNiveaux(const Regles& g, std::uint64_t racine, std::size_t permis,
                    PartageNiveaux partage = {});
  // Construit le niveau suivant, qui remplace le courant.
  void pas();
  // Le numéro du niveau courant (0 : l'axiome) et le niveau même.
  std::uint32_t numero() const { return numero_; }
  const Niveau& niveau() const { return courant_; }
  // Le dernier niveau (derivation length) est atteint.
  bool fini() const { return numero_ >= g_.l->longueur; }
  // Rend le niveau courant (la dérivation n'en a plus).
  Niveau rend() { return std::move(courant_); }

 private:
  const Regles& g_;
  std::size_t permis_;
  PasVoisins pas_;
  PartageNiveaux partage_;
  Recyclage recyclage_;
  double croissance_ = 1.05;        // le rapport des tailles des deux derniers niveaux
  std::vector<double> parametres_;  // ceux d'un module et de ses contextes
  Niveau courant_;
  std::uint32_t numero_ = 0;
};

// Appelée entre deux pas : le numéro du pas (1 pour le premier, le niveau
// qu'il a construit) et ce niveau, le dernier compris.
using EntrePas = std::function<void(std::uint32_t, const Niveau&)>;

// Dérive l'axiome de g, niveau après niveau, jusqu'au dernier, que rend la
// fonction ; entre (s'il y en a une) voit chaque niveau construit ; les
// grands niveaux se partagent selon partage, les octets les mêmes.
Niveau derive_niveaux(const Regles& g, std::uint64_t racine, std::size_t permis,
                      const EntrePas& entre = {}, const PartageNiveaux& partage = {});
