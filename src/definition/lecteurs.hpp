// lecteurs : le nettoyage d'une ligne du fichier de définition et la
// lecture de ses mots et de ses paramètres (textes, nombres, vecteurs).
// Toute erreur arrête la course par echec().
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/texte.hpp"
#include "base/vecteur.hpp"
#include "definition/config.hpp"
#include "langage/faute.hpp"

inline bool est_chiffre(char c) { return c >= '0' && c <= '9'; }
inline bool est_lettre(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Ligne nettoyée : commentaires et fin de ligne ôtés, blancs resserrés,
// lettres en majuscules. brut se lit comme une chaîne C.
void nettoie(const char* brut, std::string& propre);

// Premier mot de la ligne nettoyée (mot : 80 octets).
void lis_mot(const char* ligne, char* mot);

// Le paramètre unique de la ligne (sortie : 80 octets) ; arrêt s'il manque
// (type 1) ou s'il y en a deux (type 2).
void lis_param_chaine(const char* ligne, char* sortie);

// Les trois nombres d'un texte de la forme <x,y,z> (ou ; en séparateur) ;
// arrêt si la forme n'y est pas.
void analyse_vect(double& x, double& y, double& z, const char* texte);

// Les trois nombres de <x,y,z> (ou ;) si chacun est un nombre écrit en
// entier (est_nombre : un signe, 1e-3 compris ; 1e999 donne l'infini) et
// que rien ne suit le > ; sinon faux. La vue de la notation des livres lit
// ainsi.
bool analyse_vect_entier(const char* texte, double& x, double& y, double& z);

// Le paramètre lu comme un point, une direction (sans normalisation).
void lis_param_pos(const char* ligne, Pos& p);
void lis_param_dir(const char* ligne, Dir& d);
// Le paramètre lu comme un entier (qualité, niveau : même lecture).
void lis_param_qual(const char* ligne, std::int32_t& n);
void lis_param_nb(const char* ligne, std::int32_t& n);
// Le paramètre lu comme un nombre, arrondi en simple précision.
void lis_param_float(const char* ligne, double& v);

// Conversion décimale du préfixe de s : signe, chiffres, point, exposant.
// Ni INF, ni NAN, ni hexadécimal ; pas de nombre : 0. Le reste est ignoré.
double conversion_decimale(const char* s);

// Conversion entière : signe, chiffres ; saturée sur 32 bits ; sans chiffre : 0.
std::int32_t conversion_entiere(const char* s);

// Vrai si tout le mot est un nombre décimal : signe, chiffres, point,
// exposant ; rien d'autre.
bool est_nombre(const char* s);

// Un entier non signé écrit en chiffres seuls, au plus maximum ; sinon faux.
bool lis_entier_borne(const char* s, std::uint64_t maximum, std::uint64_t& v);

// Un identifiant POV-Ray sûr : lettres, chiffres et soulignés, une lettre
// d'abord, 40 caractères au plus, et au moins une majuscule (les mots de
// POV-Ray sont tous en minuscules : aucun ne peut être pris).
bool identifiant_valide(const std::string& s);
// Le refus d'un identifiant qui ne l'est pas.
extern const char* const IDENTIFIANT_INCORRECT;

// Le texte d'une faute (ou d'un avertissement) sur une ligne : « Ligne N,
// colonne C : message », la ligne telle qu'écrite (une saisie) et un repère
// sous la colonne (à partir de 0, les tabulations gardées), puis suite.
Texte message_ligne(std::uint32_t numero, const std::string& brute, std::size_t colonne,
                    const Texte& message, const Texte& suite = {});
// Arrêt sur la faute d'une ligne, ce texte pour message.
[[noreturn]] void faute_ligne(std::uint32_t numero, const std::string& brute, std::size_t colonne,
                              const Texte& message, const Texte& suite = {});

// Arrêt sur une faute du langage ou de la lecture de la notation des
// livres, brute étant la ligne de sa position : le seul endroit où elle
// devient texte (comme faute_ligne).
[[noreturn]] inline void faute_lue(const FauteLangage& f, const std::string& brute) {
  faute_ligne(f.position.ligne, brute, f.position.colonne, f.message);
}

// La distance d'édition de a à b : insertions, suppressions, substitutions
// et échanges de deux voisins (« lenght » est à 1 de « length »), chaque
// opération 1, un caractère n'étant changé qu'une fois. Sans casse, les
// lettres ASCII se comparent en minuscules.
std::size_t distance_mots(std::string_view a, std::string_view b, bool casse = true);

// Les mots connus les plus proches du mot écrit, dans l'ordre de connus :
// tous ceux à la plus petite distance, si elle est de 2 au plus et plus
// petite que la longueur du mot (un mot n'est jamais tout réécrit : « se »
// n'est pas proche de « seed »). Une distance de 0 est le mot connu lui-même.
struct Proches {
  std::size_t distance = 3;            // 3 : aucun n'est proche
  std::vector<std::string_view> mots;  // vide : aucun n'est proche
};
Proches mots_proches(std::string_view mot, std::span<const std::string_view> connus,
                     bool casse = true);

// La proposition écrite : « voulez-vous dire a ? », « a ou b ? », « a, b ou c ? ».
std::string voulez_vous_dire(const std::vector<std::string_view>& mots);

// La sorte de valeur que lit une directive, pour savoir si son lecteur en
// a lu tout le mot : un nombre (lis_param_float), un entier (lis_param_nb),
// un vecteur (analyse_vect) ; autre : un lecteur qui refuse déjà ce qu'il
// ne lit pas en entier, ou un texte.
enum class Sorte : std::uint8_t { autre, nombre, entier, vecteur };

// Ce que le lecteur d'une sorte fait du paramètre écrit. Les lecteurs lisent
// le plus long début qui a l'air d'un nombre et ignorent le reste :
// « 0,04 » est lu 0, « 2O » 2, « 1.5.2 » 1.5, « abc » 0.
struct Lecture {
  // Le lecteur n'a pas lu tout le mot : un nombre coupé ou sans chiffre,
  // une composante de vecteur coupée, un texte après le >.
  bool coupee = false;
  // Une valeur lue n'est pas finie (1e39 en simple précision).
  bool infinie = false;
  // La place dans le paramètre du premier nombre coupé (du vecteur, sinon).
  std::size_t place = 0;
  // La valeur lue, comme la course la range : %g pour un nombre, en
  // chiffres pour un entier, <x,y,z> en %g pour un vecteur.
  std::string valeur;
  // Ce que l'auteur voulait peut-être écrire (« virgule décimale ? écrire
  // 0.04 »), ou rien.
  std::string conseil;
};

// La lecture du paramètre (le deuxième mot de la ligne, tel qu'écrit, sans
// fin de ligne) par le lecteur de la sorte, sans rien lever : un paramètre
// que le lecteur refuse (vecteur sans sa forme) n'est ni coupé ni infini.
Lecture lecture(Sorte s, std::string_view parametre);

// Le deuxième mot de la ligne brute, dans la casse écrite : les blancs et
// tabulations séparent, un commentaire ou la fin de ligne arrête.
std::string parametre_brut(const char* brut);
