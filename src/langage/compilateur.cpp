#include "langage/compilateur.hpp"

#include <charconv>

#include "langage/compilateur_interne.hpp"

namespace langage_interne {

void faute(const Lexeme& l, const char* message) { throw Echec(message, {l.ligne, l.colonne}); }
void faute(const Lexeme& l, const std::string& message) {
  throw Echec(message, {l.ligne, l.colonne});
}
void faute_a(const Lexeme& l, std::uint32_t decalage, const char* message) {
  throw Echec(message, {l.ligne, l.colonne + decalage});
}

void Lecteur::trop_imbrique(Position p) {
  throw Echec(
      "expression trop imbriqu\xE9"
      "e (plus de " +
          std::to_string(IMBRICATION_MAX) + " niveaux)",
      p);
}

std::uint32_t Lecteur::emet(Op op, Position ou, std::uint32_t n, double v, std::uint8_t a) {
  p_.code.push_back({op, a, n, v});
  p_.positions.push_back(ou);
  return pc() - 1;
}

// Une liste de sauts chaînés par leur opérande, menée à cible.
void Lecteur::resout(std::uint32_t liste, std::uint32_t cible) {
  if (liste == AUCUN) return;
  if (static_cast<int>(cible) > derniere_cible_) derniere_cible_ = static_cast<int>(cible);
  while (liste != AUCUN) {
    const std::uint32_t suivant = p_.code[liste].n;
    p_.code[liste].n = cible;
    liste = suivant;
  }
}

std::uint32_t Lecteur::concatene(std::uint32_t a, std::uint32_t b) {
  if (a == AUCUN) return b;
  std::uint32_t k = a;
  while (p_.code[k].n != AUCUN) k = p_.code[k].n;
  p_.code[k].n = b;
  return a;
}

// La pile comptée comme si rien n'était plié : la borne tombe au même
// lexème quelle que soit la lecture.
void Lecteur::empile_virtuel(Position ou) {
  if (++virtuel_ > static_cast<int>(PILE_MAX))
    throw Echec(
        "expression trop imbriqu\xE9"
        "e",
        ou);
}

void Lecteur::charge(Desc& d) {
  if (d.genre == Desc::K) emet(Op::CONST, d.ou, 0, d.k);
  d.genre = Desc::PILE;
}

void Lecteur::tronque(std::uint32_t debut) {
  p_.code.resize(debut);
  p_.positions.resize(debut);
}

void Lecteur::pousse(Desc& d) {
  charge(d);
  if (d.vrai == AUCUN && d.faux == AUCUN) return;
  // La valeur de ce qui n'a pas sauté, ramenée à 0 ou 1 ; les sauts
  // empilent la leur.
  const Position l = d.ou;
  emet(Op::VRAI, l);
  std::uint32_t fin = emet(Op::SAUT, l, AUCUN);
  if (d.faux != AUCUN) {
    ici(d.faux);
    emet(Op::CONST, l, 0, 0);
    if (d.vrai != AUCUN) fin = concatene(fin, emet(Op::SAUT, l, AUCUN));
  }
  if (d.vrai != AUCUN) {
    ici(d.vrai);
    emet(Op::CONST, l, 0, 1);
  }
  ici(fin);
  d.vrai = d.faux = AUCUN;
}

// Un saut conditionnel sur la valeur au sommet, pris quand elle est vraie
// (vrai) ou fausse. Un NON juste avant, cible d'aucun saut, disparaît et le
// saut s'inverse : !a || !b et !(a && b) donnent le même code.
std::uint32_t Lecteur::saut_si(Desc& d, bool vrai, Position ou) {
  charge(d);
  if (!p_.code.empty() && p_.code.back().op == Op::NON &&
      derniere_cible_ < static_cast<int>(pc() - 1)) {
    p_.code.pop_back();
    p_.positions.pop_back();
    vrai = !vrai;
  }
  return emet(vrai ? Op::SAUT_SI_VRAI : Op::SAUT_SI_FAUX, ou, AUCUN);
}

void Lecteur::si_vrai(Desc& d, Position ou) {
  d.faux = concatene(d.faux, saut_si(d, false, ou));
  ici(d.vrai);
  d.vrai = AUCUN;
}

void Lecteur::si_faux(Desc& d, Position ou) {
  d.vrai = concatene(d.vrai, saut_si(d, true, ou));
  ici(d.faux);
  d.faux = AUCUN;
}

// La dernière passe : la hauteur de pile au plus (chaque cible reçoit la
// hauteur de ceux qui y sautent), l'union des drapeaux, les cibles dans le
// programme.
void Lecteur::acheve() {
  const std::size_t n = p_.code.size();
  std::vector<int> a_la_cible(n + 1, -1);
  int h = 0, haut = 0;
  bool atteint = true;  // l'instruction suit une qui peut y passer
  p_.drapeaux = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (a_la_cible[i] >= 0 && !atteint) h = a_la_cible[i];
    const Instruction& k = p_.code[i];
    const Ligne_instruction& r = decrit(k.op);
    p_.drapeaux |= r.drapeaux;
    h += effet(k);
    if (h > haut) haut = h;
    atteint = k.op != Op::SAUT;
    if (r.drapeaux & SAUTE) {
      if (k.n > n) throw Echec("saut hors du programme", p_.positions[i]);
      if (a_la_cible[k.n] < 0) a_la_cible[k.n] = h;
    }
  }
  p_.pile = static_cast<std::uint32_t>(haut);
  p_.locales = static_cast<std::uint32_t>(locales_.size());
}

}  // namespace langage_interne

using langage_interne::Lecteur;

std::size_t compile_expression(std::string_view source, std::size_t debut, const Noms& noms,
                               Programme& p, Dialecte g, std::uint32_t ligne,
                               std::size_t debut_ligne) {
  p = {};
  Lecteur l(source, debut, ligne, noms, p, g, debut_ligne);
  langage_interne::Desc d = l.ternaire();
  l.pousse(d);
  l.acheve();
  return l.lx().voit(Mode::expression).debut;
}

void compile_enonces(std::string_view source, const Noms& noms, Programme& p, Dialecte g) {
  p = {};
  Lecteur l(source, 0, 1, noms, p, g);
  while (l.lx().voit(Mode::expression).sorte != Lex::fin) l.enonce();
  l.acheve();
}

std::size_t compile_bloc(std::string_view source, std::size_t debut, const Noms& noms, Programme& p,
                         Dialecte g, std::uint32_t ligne, std::size_t debut_ligne) {
  p = {};
  Lecteur l(source, debut, ligne, noms, p, g, debut_ligne);
  const Lexeme ouvre = l.lx().voit(Mode::expression);
  if (ouvre.sorte != Lex::acc_ouvrante) langage_interne::faute(ouvre, "'{' attendue");
  l.enonce();
  l.acheve();
  return l.lx().voit(Mode::expression).debut;
}
