// lecture_lsysteme : le fichier de définition dans la notation des livres
// (cpfg) : #define, lsystem:, seed:, derivation length:, axiom:, les
// productions, endlsystem, puis les directives de la vue.
//
// Commentaires /* ... */ (sur plusieurs lignes) et // jusqu'à la fin de la
// ligne, // seulement en début de ligne ou après un blanc (les roulis
// "/////" des livres restent des modules). La casse compte. L'écho de
// chaque énoncé va au Flux donné ; toute faute arrête la course par echec(),
// avec le numéro de la ligne, la ligne et un repère sous la colonne. Une
// ligne sans flèche qui commence par un énoncé à deux lettres près
// (endlsytem, derivation lenght:) le dit, avec les plus proches ; sans ses
// deux-points (axiom F), la faute est à leur place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "definition/lsysteme.hpp"

class Flux;

// Reconnaît la notation ligne après ligne, depuis la première : tant que
// les lignes sont blanches, commentaires (#, %, /* */, //), rien n'est dit ;
// la première autre ligne décide (lsystem: ou pas). Si elle commence par un
// mot à deux lettres près de lsystem (lsytem:, ou lsystem sans ses
// deux-points), que l'autre notation refuserait comme mot-clé inconnu, la
// course s'arrête sur une faute à sa ligne et sa colonne.
class Detecteur {
 public:
  enum Verdict { inconnu, lsysteme, ancien };
  Verdict voit(const std::string& ligne);

 private:
  Verdict decide(const std::string& t);
  bool dans_commentaire_ = false;
  std::uint32_t lignes_ = 0;  // les lignes vues
};

// Lit le L-système de ces lignes (telles que lues, fins de ligne comprises
// ou non). Une constante redéfinie prend la dernière valeur, comme en C ;
// si la valeur change, un avertissement (ligne, colonne du nom) va à
// avertissements, s'il est donné, l'écho vidé d'abord.
void lis_lsysteme(const std::vector<std::string>& brutes, LSysteme& ls, Flux& echo,
                  Flux* avertissements = nullptr);

// Le résumé du L-système, après le chargement.
void resume_lsysteme(Flux& out, const LSysteme& l);
