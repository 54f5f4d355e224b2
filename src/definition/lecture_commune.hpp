// lecture_commune : ce que partagent les modules de la lecture de la
// notation des livres (lecture_modules, lecture_enonces, lecture_lsysteme) :
// les lignes sans commentaires, les blancs, les mots, et la faute d'une
// ligne, levée comme Echec (base/erreur) et mise en texte en un
// seul endroit (faute_lue, definition/lecteurs).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/erreur.hpp"
#include "langage/lexique.hpp"

namespace livres {

// Une ligne : telle qu'écrite (pour les messages) et sans commentaires (les
// commentaires devenus blancs, les colonnes gardées).
struct Ligne {
  std::uint32_t numero;
  std::string brute;
  std::string texte;
};

std::string sans_fin(const std::string& s);
// Le lexème de la ligne qui suit la place i (blancs sautés), dans le mode
// demandé ; sa colonne est celle de la ligne. La lecture avance en prenant
// apres(x).
Lexeme lexeme(const Ligne& l, std::size_t i, Mode mode = Mode::modules);
inline std::size_t apres(const Lexeme& x) { return x.debut + x.texte.size(); }
// Vrai si le lexème commence juste à la place fin (rien entre eux).
inline bool colle(const Lexeme& x, std::size_t fin) { return x.debut == fin; }
bool blanc(char c);
// Lève la faute de la ligne l à cette colonne (à partir de 0).
[[noreturn]] void faute(const Ligne& l, std::size_t colonne, const std::string& message);
// Lève la faute de la ligne l sur ce lexème.
[[noreturn]] inline void faute(const Ligne& l, const Lexeme& x, const std::string& message) {
  faute(l, x.colonne, message);
}
// Les commentaires /* */ (sur plusieurs lignes) et // (en début de ligne ou
// après un blanc) deviennent des blancs ; un /* jamais fermé est une faute.
std::vector<Ligne> sans_commentaires(const std::vector<std::string>& lignes);
std::size_t saute_blancs(const std::string& t, std::size_t i);
std::string sans_blancs_autour(std::string_view s);
bool commence(const std::string& t, std::size_t i, std::string_view mot);
bool lettre_nom(char c);
// La fin d'un mot qui commence en i : une lettre (après un # s'il est
// permis), puis lettres, chiffres, _ et - ; i s'il n'y en a pas.
std::size_t fin_mot(const std::string& t, std::size_t i, bool diese);
// Un énoncé écrit sans ses deux-points, qui finit en fin : la faute est à
// leur place, ou sur un ';' ou un '=' écrit à la place.
[[noreturn]] void deux_points_attendus(std::uint32_t numero, const std::string& t, std::size_t fin,
                                       const std::string& mot);
// Les blancs autour ôtés, ceux du milieu réduits à une espace.
std::string resserre(std::string_view s);

}  // namespace livres
