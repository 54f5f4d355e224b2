// source_cpfg : le texte préprocessé d'un fichier de cpfg, ses lignes et
// leur origine, ses articles, ses fautes.
//
// Le préprocesseur marque d'où vient chaque ligne (`# N "fichier"`, ou
// `#line N "fichier"`) : ces lignes deviennent vides, et chaque ligne du
// texte (sa ligne « physique », à partir de 1, celle que comptent le
// lexique et le compilateur) garde son fichier et son numéro d'origine,
// pour les messages et pour les places des programmes. Un article (un
// élément d'en-tête, l'axiome, une production) finit à un saut de ligne,
// sauf devant une tabulation (la ligne suivante le continue) et dans les
// blocs { } d'énoncés.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/erreur.hpp"
#include "base/texte.hpp"
#include "langage/instructions.hpp"

class Flux;

struct SourceCpfg {
  std::string texte;                   // les marques vidées
  std::vector<std::size_t> debuts;     // le début de chaque ligne physique
  std::vector<std::uint32_t> fichier;  // son fichier (dans noms)
  std::vector<std::uint32_t> numero;   // son numéro dans ce fichier
  std::vector<std::string> noms;       // les fichiers ; le premier, celui donné
  Flux* avertissements = nullptr;      // aucun : tus
};

// Le texte lu, ses marques prises ; fichier nomme les lignes d'avant la
// première marque.
SourceCpfg source_cpfg(std::string_view texte, const std::string& fichier);

// La ligne physique de la position i du texte.
std::uint32_t ligne_de(const SourceCpfg& s, std::size_t i);

// Comment un article compte ses accolades : partout (les blocs d'en-tête),
// avant la flèche seulement (une production : { } sont des symboles du
// successeur), jamais (l'axiome).
enum class Accolades : std::uint8_t { partout, avant_fleche, jamais };

// La fin de l'article qui commence en debut (le saut de ligne qui le finit,
// ou la fin du texte). Les commentaires /* */ ne le finissent pas.
std::size_t fin_article(const SourceCpfg& s, std::size_t debut, Accolades a);

// Le texte d'une faute ou d'un avertissement à une place physique :
// « fichier, ligne N, colonne C : message », la ligne, le repère.
Texte message_cpfg(const SourceCpfg& s, Position p, const Texte& message);
[[noreturn]] void faute_cpfg(const SourceCpfg& s, Position p, const Texte& message);
void avertit_cpfg(const SourceCpfg& s, Position p, const Texte& message);
// Les avertissements d'une lecture du langage, dans l'ordre, puis oubliés.
void avertit_cpfg(const SourceCpfg& s, std::vector<Echec>& avertissements);

// Une place physique devenue celle du fichier d'origine (la ligne seule
// change), pour les programmes que la dérivation exécute ; situe nomme
// aussi le fichier du programme.
Position origine(const SourceCpfg& s, Position p);
// La ligne physique de p, telle qu'écrite (pour la citer plus tard).
std::string ligne_de(const SourceCpfg& s, Position p);
void situe(const SourceCpfg& s, Programme& p);
