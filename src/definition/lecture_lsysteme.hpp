// lecture_lsysteme : le fichier de définition dans la notation des livres
// (cpfg) : #define, lsystem:, seed:, derivation length:, axiom:, les
// productions, endlsystem, puis les directives de la vue.
//
// Commentaires /* ... */ (sur plusieurs lignes) et // jusqu'à la fin de la
// ligne, // seulement en début de ligne ou après un blanc (les roulis
// "/////" des livres restent des modules). La casse compte. L'écho de
// chaque énoncé va au Flux donné ; toute faute arrête la course par echec(),
// avec le numéro de la ligne, la ligne et un repère sous la colonne.
#pragma once

#include <string>
#include <vector>

#include "definition/lsysteme.hpp"

class Flux;

// Reconnaît la notation ligne après ligne : tant que les lignes sont
// blanches, commentaires (#, %, /* */, //), rien n'est dit ; la première
// autre ligne décide (lsystem: ou pas).
class Detecteur {
 public:
  enum Verdict { inconnu, lsysteme, ancien };
  Verdict voit(const std::string& ligne);

 private:
  bool dans_commentaire_ = false;
};

// Lit le L-système de ces lignes (telles que lues, fins de ligne comprises
// ou non). Une constante redéfinie prend la dernière valeur, comme en C ;
// si la valeur change, un avertissement (ligne, colonne du nom) va à
// avertissements, s'il est donné, l'écho vidé d'abord.
void lis_lsysteme(const std::vector<std::string>& lignes, LSysteme& l, Flux& echo,
                  Flux* avertissements = nullptr);

// Le résumé du L-système, après le chargement.
void resume_lsysteme(Flux& out, const LSysteme& l);
