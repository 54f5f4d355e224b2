// lecteurs : le nettoyage d'une ligne du fichier de définition et la
// lecture de ses mots et de ses paramètres (textes, nombres, vecteurs).
// Toute erreur arrête la course par echec(). Le texte d'une faute sur une
// ligne (faute_ligne), les mots proches (proches) et la lecture d'un
// paramètre sans rien lever (valeur_lue) ont leur module, inclus ici pour
// les appelants.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/texte.hpp"
#include "base/vecteur.hpp"
#include "definition/config.hpp"
#include "definition/faute_ligne.hpp"
#include "definition/proches.hpp"
#include "definition/valeur_lue.hpp"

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

// Le deuxième mot de la ligne brute, dans la casse écrite : les blancs et
// tabulations séparent, un commentaire ou la fin de ligne arrête.
std::string parametre_brut(const char* brut);
