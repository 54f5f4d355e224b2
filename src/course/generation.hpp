// generation : la course, qui relie la dérivation, la tortue, la boîte
// englobante et le fichier scène, la même pour les deux notations.
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "base/flux.hpp"
#include "definition/config.hpp"
#include "definition/lsysteme.hpp"
#include "definition/modele_cpfg.hpp"
#include "definition/regles.hpp"
#include "derivation/compte.hpp"
#include "tortue/boite.hpp"
#include "tortue/tortue.hpp"

// Symboles d'un groupe au-dessous desquels le partage ne paie pas (mesuré
// sur le buisson du banc).
inline constexpr std::uint64_t GRAIN_PAR_DEFAUT = 20000;

// Comment la course est lancée : ce qu'elle tient de la ligne de commande,
// du terminal et de l'environnement, à côté des réglages du fichier.
struct Lancement {
  const struct stat* entree = nullptr;  // le fichier de définition, à ne pas écraser
  Flux* terminal = nullptr;             // reçoit la taille du modèle et l'avancement
  unsigned fils = 1;                    // fils qui tracent ; 1 : la course d'un seul fil
  std::uint64_t grain = 1;              // symboles au moins d'un groupe donné à un autre fil
  bool compact = false;                 // en glTF, le glTF compact (scene/tiges_glb)
};

// Une limite de mémoire virtuelle (ulimit -v) assez large pour les piles des
// fils et les blocs des morceaux ; sinon un seul fil.
bool memoire_suffisante();

// Vrai si la sortie se nomme NOM.glb (la casse de l'extension ne compte
// pas) : le modèle s'écrit alors en glTF binaire.
bool sortie_glb(const char* sortie);

// Le grain d'une course partagée de tant de symboles entre tant de fils : au
// moins le grain demandé et un 64e de la part d'un fil, plafonné au grain par
// défaut.
std::uint64_t grain_utile(std::uint64_t grain, Nombre128 symboles, unsigned fils);

// La course, écrite une fois pour toute notation (course/notation) : tortue
// à l'origine, fichier scène ouvert, dérivation de l'axiome dont chaque
// symbole est répété sur la console puis exécuté, mise à l'échelle,
// translation vers l'origine voulue, fermeture. Avec plusieurs fils, un
// fichier scène ordinaire et un modèle d'au moins un grain, la dérivation est
// partagée entre les fils, les octets écrits les mêmes. Arrêt sur toute
// erreur ; l'ancien fichier scène reste alors. Chaque entrée en choisit une
// notation ; celle d'aujourd'hui :
void appelle_moulinette(const Config& conf, const char* sortie, const Regle* list, Pile& pile,
                        Flux& console, const Lancement& lancement = {});
// Celle des livres : chaque module répété sur la console (suivi d'un blanc)
// puis exécuté par la tortue (son image par l'homomorphisme).
void appelle_moulinette(const LSysteme& l, const char* sortie, Flux& console,
                        const Lancement& lancement = {});
// Un modèle cpfg : l'écho est sa chaîne dérivée, comme cpfg l'écrit (ou
// son image par l'homomorphisme) ; rend la boîte du tracé, pour la scène qui
// le cadre. Les avertissements de cpfg vont à avertissements.
Boite appelle_moulinette(const ModeleCpfg& m, const char* sortie, Flux& console,
                         const Lancement& lancement, Flux* avertissements);
