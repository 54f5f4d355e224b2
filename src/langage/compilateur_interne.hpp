// compilateur_interne : le lecteur partagé entre les expressions
// (compilateur.cpp) et les énoncés (enonces.cpp). Rien hors de ces deux.
#pragma once

#include <cstdint>
#include <string>

#include "langage/compilateur.hpp"
#include "langage/lexique.hpp"
#include "langage/machine.hpp"

namespace langage_interne {

inline constexpr std::uint32_t AUCUN = UINT32_MAX;

inline Position position(const Lexeme& l) { return {l.ligne, l.colonne}; }

// Où est une valeur lue (comme l'expdesc de Lua) : connue et pas encore
// écrite (K), ou au sommet de la pile ; et les sauts en attente quand elle
// est vraie ou fausse, chaînés par leur opérande.
struct Desc {
  enum Genre : std::uint8_t { K, PILE } genre = PILE;
  double k = 0;
  std::uint32_t vrai = AUCUN, faux = AUCUN;
  Position ou;  // le lexème qui l'a donnée, pour la position de ses instructions
};

// Une fonction appelée : son instruction, son nombre d'arguments, son rang
// dans FONCTIONS, son nom.
struct Appele {
  Op op;
  unsigned arite;
  std::uint32_t n;
  const char* nom;
};

// Le texte d'une chaîne "...", ses échappements lus.
std::string chaine(std::string_view t);
// cpfg : lève une faute au lexème du format si une conversion n'est pas
// celle d'un nombre.
void verifie_format(const Lexeme& l, const std::string& f);

[[noreturn, gnu::cold, gnu::noinline]] void faute(const Lexeme& l, const char* message);
[[noreturn, gnu::cold, gnu::noinline]] void faute(const Lexeme& l, const std::string& message);
// Le message suivi du texte du lexème : "nom inconnu : x".
[[noreturn, gnu::cold, gnu::noinline]] void faute_nom(const Lexeme& l, const char* message);
[[noreturn, gnu::cold, gnu::noinline]] void faute_a(const Lexeme& l, std::uint32_t decalage,
                                                    const char* message);

class Lecteur {
 public:
  Lecteur(std::string_view s, std::size_t debut, std::uint32_t ligne, const Noms& n, Programme& p,
          Dialecte g, std::size_t debut_ligne = std::string_view::npos)
      : lx_(s, debut, ligne, g.cpfg, debut_ligne),
        noms_(n),
        p_(p),
        g_(g),
        locales_(n.locales ? *n.locales : propres_) {}

  // Expressions (compilateur.cpp).
  Desc ternaire();
  void pousse(Desc& d);                // la valeur sur la pile, sauts résolus
  void si_vrai(Desc& d, Position ou);  // continue si vraie, saute (d.faux) sinon
  void si_faux(Desc& d, Position ou);  // continue si fausse, saute (d.vrai) sinon
  std::uint32_t emet(Op op, Position ou, std::uint32_t n = 0, double v = 0, std::uint8_t a = 0);
  void resout(std::uint32_t liste, std::uint32_t cible);
  void ici(std::uint32_t liste) { resout(liste, pc()); }
  std::uint32_t pc() const { return static_cast<std::uint32_t>(p_.code.size()); }
  void acheve();  // la hauteur de pile, les drapeaux, les cibles vérifiées
  Lexique& lx() { return lx_; }
  void entre(const Lexeme& l) { entre(position(l)); }
  void entre(Position p) {
    if (++imbrication_ > IMBRICATION_MAX) trop_imbrique(p);
  }
  void sort() { --imbrication_; }

  // Énoncés (enonces.cpp).
  void enonce();

 private:
  [[noreturn, gnu::cold, gnu::noinline]] void trop_imbrique(Position p);
  Desc sous_expression(int limite);
  Desc unaire();
  Desc primaire();
  // Hors du chemin récursif de chaque niveau (leurs cadres n'y pèsent pas).
  [[gnu::noinline]] Desc ternaire_suite(Desc& c);
  [[gnu::noinline]] Desc unaire_operateur();
  [[gnu::noinline]] Desc nombre();
  [[gnu::noinline]] Desc nom_ou_appel();
  [[gnu::noinline]] Desc parenthese();
  [[gnu::noinline]] Desc nom(const Lexeme& l);
  bool constante_nommee(std::string_view n, Position apres, Desc& d);
  [[gnu::noinline]] Desc appel(const Lexeme& l);
  [[gnu::noinline]] Appele fonction_de(const Lexeme& l);
  [[gnu::noinline]] Desc appelle(const Lexeme& l, const Appele& f, unsigned compte, bool connus,
                                 std::uint32_t debut);
  [[gnu::noinline]] Desc printf_(const Lexeme& l);
  // cpfg (cpfg.cpp).
  [[gnu::noinline]] Desc nom_cpfg(const Lexeme& l);
  [[gnu::noinline]] bool appel_cpfg(const Lexeme& l, Appele& f);
  [[gnu::noinline]] void ajuste_arguments(const Lexeme& l, const Appele& f, unsigned& compte);
  void indices(const Globales::Nom& g, const Lexeme& l);
  void affectation_cpfg(const Lexeme& l);
  void tableau_cpfg(const Lexeme& mot);
  void initialise(const Globales::Nom& g);
  void cree(const Lexeme& l, bool lu);
  void avertit(const Lexeme& l, const std::string& message);
  void accolade();  // cpfg : le bloc d'un if, while, do
  static bool est_fichier(const Lexeme& l);
  [[gnu::noinline]] Desc fichier_cpfg(const Lexeme& l);
  std::uint32_t chaine_lue(bool format);
  unsigned valeurs_du_format(const Lexeme& l);
  // Les valeurs ", v" qui suivent un format, jusqu'à ')' comprise ; rend
  // leur nombre.
  unsigned valeurs_suivantes();
  void empile_virtuel(Position ou);
  void charge(Desc& d);  // une valeur connue écrite sur la pile, ses sauts gardés
  void tronque(std::uint32_t debut);
  [[gnu::noinline]] void logique(Desc& e, Lex lex, int droite);
  [[gnu::noinline]] void binaire(Desc& e, Op op, int droite);
  int priorite_unaire() const { return g_.puissance_a_gauche ? 10 : 7; }
  std::uint32_t saut_si(Desc& d, bool vrai, Position ou);
  std::uint32_t concatene(std::uint32_t a, std::uint32_t b);
  // Énoncés.
  void bloc(const Lexeme& ouvre);
  void si(const Lexeme& mot);
  void tant_que(const Lexeme& mot);
  void faire(const Lexeme& mot);
  void tableau(const Lexeme& mot);
  void affectation(const Lexeme& l);
  Desc condition_entre_parentheses();
  Lexeme attend(Lex sorte);

  Lexique lx_;
  const Noms& noms_;
  Programme& p_;
  Dialecte g_;
  unsigned imbrication_ = 0;
  int virtuel_ = 0;  // la pile comme si rien n'était plié : sa borne PILE_MAX
  int derniere_cible_ = -1;
  std::vector<std::string> propres_;
  std::vector<std::string>& locales_;
};

}  // namespace langage_interne
