// section_cpfg : l'état d'une dérivation cpfg, les productions d'une
// section rangées pour la recherche, le choix de celle qui réécrit un
// module et l'écriture de son successeur.
//
// Une production va à un module si son prédécesseur (symboles et nombres de
// paramètres) épelle les modules qui commencent là, si ses contextes vont
// et si sa condition tient ; son bloc pre tourne dès que prédécesseur et
// contextes vont, avant la condition, son bloc post seulement pour la
// production choisie, avant les paramètres de son successeur. Sans tirage,
// la première dans l'ordre du fichier est choisie ; avec un tirage (seed:),
// toutes celles qui vont forment les candidates et l'une est tirée en
// proportion de son poids (1 sans probabilité).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/budget.hpp"
#include "base/hasard48.hpp"
#include "definition/modele_cpfg.hpp"
#include "derivation/contexte_cpfg.hpp"
#include "derivation/forme_cpfg.hpp"
#include "langage/machine.hpp"

// Une instance d'un L-système qu'appelle ?(id, échelle) : ses globales et
// les locales de ses productions, à elle (derivation/sous_lsysteme_cpfg).
struct InstanceCpfg {
  std::vector<double> globales;
  std::vector<std::vector<double>> locales;
};

// L'état d'une dérivation : les variables globales, les locales de chaque
// production (celles de la dérivation, puis de la décomposition, puis de
// l'homomorphisme), les deux générateurs, l'hôte des fonctions et des
// avertissements, la sortie de printf, la mémoire permise, les pas faits.
struct EtatCpfg {
  std::vector<double> globales;
  std::vector<std::vector<double>> locales;
  Hasard48 choix;        // le choix des productions (seed:), état (graine, 0, 155)
  Hasard48 expressions;  // ran, nran, bran, srand
  Hote hote;
  Flux* sortie = nullptr;
  const Budget* budget = nullptr;
  std::uint32_t pas = 0;
  // Les fils d'une dérivation entière (derive_cpfg) et les modules au
  // moins d'un morceau donné à un fil (derivation/partage_cpfg).
  unsigned fils = 1;
  std::size_t grain = 20000;
  // Le tour des requêtes (derivation/requete_cpfg) que la course donne : la
  // chaîne interprétée, ses requêtes remplies ; vide : aucun tour. apres :
  // après chaque pas (environment display: before), sinon avant.
  std::function<void(ChaineCpfg&, EtatCpfg&)> requetes;
  bool requetes_apres = false;
  // Les instances des L-systèmes appelés : instances[j][k], la k-ième du
  // L-système j (0 : le principal, j : son sous_lsystemes[j - 1]).
  std::vector<std::vector<InstanceCpfg>> instances;
};

// Un bloc de l'en-tête (define:, Start:...) sur les globales de e.
void lance_bloc_cpfg(const std::optional<Programme>& p, EtatCpfg& e);

// Un programme d'une production et sa forme, s'il en a une (vite).
struct ProgrammePret {
  bool vite = false;
  FormeCpfg forme{};
};

// Ce que la recherche sait d'avance d'une production : où ses formels du
// prédécesseur et du contexte droit commencent, la longueur du
// prédécesseur, et, pour écrire son successeur d'un bloc, ses symboles et
// leurs nombres de paramètres ; la forme de ses blocs, de sa condition et
// de chaque paramètre du successeur.
struct ProductionPrete {
  ProgrammePret pre, condition, post;
  std::vector<ProgrammePret> parametres;
  std::uint32_t place_predecesseur = 0, place_droite = 0;
  std::uint32_t longueur = 1;
  std::vector<unsigned char> symboles;
  std::vector<std::uint8_t> nombres;
  std::uint32_t valeurs = 0;  // les paramètres de tout le successeur
};

// Une section prête : ses productions rangées par le premier symbole de
// leur prédécesseur (celles de s : ordre[debut[s] .. debut[s + 1]), dans
// l'ordre du fichier), et sa première place dans EtatCpfg::locales.
struct SectionPrete {
  const SectionCpfg* section = nullptr;
  const LSystemeCpfg* lsysteme = nullptr;
  std::vector<ProductionPrete> pretes;
  std::array<std::uint32_t, 257> debut{};
  std::vector<std::uint32_t> ordre;
  std::uint32_t premiere_locale = 0;
  std::uint32_t formels = 1;  // la place des formels de la plus grande
  bool contextes = false;     // une production a un contexte
  const char* nom = "";       // pour les avertissements : "la d\xE9" "composition"...
  bool image = false;         // l'homomorphisme, qui ne dérive pas
  bool a(unsigned char s) const { return debut[s] != debut[s + 1u]; }
};
SectionPrete prepare_section(const LSystemeCpfg& l, const SectionCpfg& s,
                             std::uint32_t premiere_locale);

// Une suite de modules à plat (une chaîne, ou une part de la réserve).
struct VueModules {
  const unsigned char* symboles;
  const std::uint8_t* nombres;
  const float* valeurs;
  std::size_t taille;
};
inline VueModules vue(const ChaineCpfg& c) {
  return {c.symboles.data(), c.nombres.data(), c.valeurs.data(), c.symboles.size()};
}

// Où les contextes se cherchent : dans voisins (nul sans contexte), à
// gauche de gauche et à droite depuis droite ; relatif : autour des modules
// mêmes que le prédécesseur épelle (la chaîne réécrite est la vue).
struct Ancres {
  const VoisinageCpfg* voisins = nullptr;
  std::size_t gauche = 0, droite = 0;
  bool relatif = true;
};

// La place de travail du choix : les formels, ceux des candidates.
struct Choix {
  std::vector<double> formels;
  std::vector<double> candidates;
  std::vector<std::pair<std::uint32_t, double>> poids;
};

// La production (son indice dans la section) qui réécrit le module k de m,
// dont les paramètres commencent à m.valeurs[v], ou -1 ; tirage : le
// générateur du choix tiré (nul : déterministe). Ses formels sont alors dans
// c.formels.
std::int32_t choisit(const SectionPrete& s, EtatCpfg& e, const VueModules& m, std::size_t k,
                     std::size_t v, const Ancres& a, Hasard48* tirage, Choix& c);

// Le bloc post de la production choisie, puis son successeur, ses
// paramètres calculés et arrondis en float, au bout de sortie.
void applique(const SectionPrete& s, EtatCpfg& e, std::uint32_t indice, Choix& c,
              ChaineCpfg& sortie);

// Avant d'ajouter modules et valeurs à c : arrêt si la mémoire permise ne
// le permet pas (le message dit le pas, ou l'homomorphisme : image). Tant
// que la place est là, rien n'est demandé : le test est en ligne.
void demande_place_cpfg(const EtatCpfg& e, const ChaineCpfg& c, std::size_t modules,
                        std::size_t valeurs, bool image);
inline void garde_place(const EtatCpfg& e, const ChaineCpfg& c, std::size_t modules,
                        std::size_t valeurs, bool image = false) {
  if (c.symboles.size() + modules <= c.symboles.capacity() &&
      c.valeurs.size() + valeurs <= c.valeurs.capacity())
    return;
  demande_place_cpfg(e, c, modules, valeurs, image);
}

// Une exécution d'un programme de la production (ses locales), sur formels.
double lance(const Programme& p, EtatCpfg& e, double* formels, std::uint32_t locale);

// De même, par sa forme s'il en a une.
inline double lance_pret(const ProgrammePret& v, const Programme& p, EtatCpfg& e, double* formels,
                         std::uint32_t locale) {
  if (!v.vite) return lance(p, e, formels, locale);
  const double r = calcule_forme(v.forme, formels);
  if (!v.forme.affecte) return r;
  formels[v.forme.cible] = r;
  return 0;
}
