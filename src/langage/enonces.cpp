// Les énoncés : blocs, if/else, while, do-while, array, affectations et
// expressions seules. Les sauts des conditions sont des listes résolues à
// leur cible, comme ceux de && et ||.
#include <algorithm>

#include "langage/compilateur_interne.hpp"

namespace langage_interne {

namespace {

[[noreturn, gnu::cold, gnu::noinline]] void attendu(const Lexeme& l, Lex sorte) {
  faute(l, std::string(nom_lexeme(sorte)) + " attendu");
}

}  // namespace

Lexeme Lecteur::attend(Lex sorte) {
  // The token is only looked at before the test, so a mismatch is reported at the offending token;
  // on success the consumed token is returned for its text or position.
  const Lexeme l = lx_.voit(Mode::expression);
  if (l.sorte != sorte) attendu(l, sorte);
  return lx_.prend(Mode::expression);
}

void Lecteur::enonce() {
  virtuel_ = 0;
  const Lexeme t = lx_.voit(Mode::expression);
  switch (t.sorte) {
    case Lex::acc_ouvrante: return bloc(t);
    case Lex::mot_if: return si(t);
    case Lex::mot_while: return tant_que(t);
    case Lex::mot_do: return faire(t);
    case Lex::mot_array: return g_.cpfg ? tableau_cpfg(t) : tableau(t);
    case Lex::point_virgule: lx_.prend(Mode::expression); return;
    case Lex::nom: {
      // Looks past the name on a copy of the lexer, so lx_ still stands on the name for the reader
      // that follows. x = 1 goes to assignment, while x == 1 or f(x) goes on as an expression.
      Lexique apres = lx_;
      apres.prend(Mode::expression);
      const Lex s = apres.voit(Mode::expression).sorte;
      if (s == Lex::egal || s == Lex::cro_ouvrant)
        return g_.cpfg ? affectation_cpfg(t) : affectation(t);
      break;
    }
    default: break;
  }
  Desc e = ternaire();
  // The value is loaded though nobody uses it, because RETIRE pops one value and the stack must
  // return to its former height.
  pousse(e);
  emet(Op::RETIRE, position(t));
  attend(Lex::point_virgule);
}

void Lecteur::bloc(const Lexeme& ouvre) {
  lx_.prend(Mode::expression);
  entre(ouvre);
  for (;;) {
    const Lexeme l = lx_.voit(Mode::expression);
    if (l.sorte == Lex::acc_fermante) break;
    // The fault points at the opening brace, since the end of the text says nothing about which
    // block is open.
    if (l.sorte == Lex::fin)
      faute(ouvre,
            "accolade jamais ferm\xE9"
            "e");
    enonce();
  }
  lx_.prend(Mode::expression);
  sort();
}

Desc Lecteur::condition_entre_parentheses() {
  attend(Lex::par_ouvrante);
  Desc c = ternaire();
  attend(Lex::par_fermante);
  return c;
}

void Lecteur::si(const Lexeme& mot) {
  lx_.prend(Mode::expression);
  entre(mot);
  Desc c = condition_entre_parentheses();
  si_vrai(c, position(mot));
  accolade();
  enonce();
  const Lexeme e = lx_.voit(Mode::expression);
  if (e.sorte == Lex::mot_else) {
    lx_.prend(Mode::expression);
    // This jump must be emitted before c.faux is resolved, so that a false condition lands after
    // it, on the else branch. Its target stays AUCUN until that branch has been read.
    const std::uint32_t fin = emet(Op::SAUT, position(e), AUCUN);
    ici(c.faux);
    accolade();
    enonce();
    ici(fin);
  } else {
    ici(c.faux);
  }
  sort();
}

// while (c) e : la condition en tête, le saut en arrière vers elle (c'est
// lui que compte la machine).
void Lecteur::tant_que(const Lexeme& mot) {
  lx_.prend(Mode::expression);
  entre(mot);
  const std::uint32_t tete = pc();
  // Marks the loop head as a jump target so that binaire does not fold code across it. With while
  // (1 + 2) and tete at 10, debut is also 10, the test 10 < 10 fails and the ADD is emitted.
  derniere_cible_ = std::max(derniere_cible_, static_cast<int>(tete));
  Desc c = condition_entre_parentheses();
  si_vrai(c, position(mot));
  accolade();
  enonce();
  emet(Op::SAUT, position(mot), tete);
  ici(c.faux);
  sort();
}

// do e while (c); : le corps d'abord, puis un saut en arrière si c est vraie.
void Lecteur::faire(const Lexeme& mot) {
  lx_.prend(Mode::expression);
  entre(mot);
  const std::uint32_t tete = pc();
  derniere_cible_ = std::max(derniere_cible_, static_cast<int>(tete));
  accolade();
  enonce();
  const Lexeme w = attend(Lex::mot_while);
  Desc c = condition_entre_parentheses();
  attend(Lex::point_virgule);
  // A false condition falls through, so the pending true jumps go back to the body and the false
  // ones, left by an && for instance, land just after the loop.
  si_faux(c, position(w));
  resout(c.vrai, tete);
  ici(c.faux);
  sort();
}

// array a[n]; : n places globales, n connu à la lecture.
void Lecteur::tableau(const Lexeme& mot) {
  lx_.prend(Mode::expression);
  if (!noms_.globales) faute(mot, "array : pas de variable globale ici");
  const Lexeme n = attend(Lex::nom);
  attend(Lex::cro_ouvrant);
  const Lexeme t = lx_.voit(Mode::expression);
  Desc d = ternaire();
  // The range is tested first, in a negated form that also rejects NaN, so the cast is defined;
  // the cast then exposes fractions, as 2.5 becomes 2 and differs.
  if (d.genre != Desc::K || !(d.k >= 1 && d.k <= 1e6) || d.k != static_cast<std::uint32_t>(d.k))
    faute(t, "array : une taille enti\xE8re de 1 \xE0 1000000 est attendue");
  attend(Lex::cro_fermant);
  attend(Lex::point_virgule);
  for (const Globales::Nom& g : noms_.globales->noms)
    if (g.nom == n.texte) faute(n, "array : nom d\xE9j\xE0 pris : " + std::string(n.texte));
  const auto taille = static_cast<std::uint32_t>(d.k);
  // The array starts at the first free place: with places at 4, a[3] takes 4 to 6 and the next
  // global starts at 7. A nonzero taille is what tells an array from a plain variable.
  noms_.globales->noms.push_back({std::string(n.texte), noms_.globales->places, taille});
  noms_.globales->places += taille;
}

// nom = e; ou a[i] = e; : une locale (créée là si le nom est nouveau), une
// globale ou un élément de tableau ; ni paramètre formel ni constante.
void Lecteur::affectation(const Lexeme& l) {
  lx_.prend(Mode::expression);
  const std::string_view n = l.texte;
  const Globales::Nom* g = nullptr;
  if (noms_.globales)
    for (const Globales::Nom& x : noms_.globales->noms)
      if (x.nom == n) g = &x;
  std::uint32_t local = AUCUN;
  for (std::size_t k = 0; k < locales_.size(); ++k)
    if (locales_[k] == n) local = static_cast<std::uint32_t>(k);
  // A local hides a global of the same name, here as in nom. The index is pushed before the value,
  // the order RANGE_E pops them in.
  if (g && g->taille > 0 && local == AUCUN) {
    attend(Lex::cro_ouvrant);
    Desc i = ternaire();
    pousse(i);
    attend(Lex::cro_fermant);
    const Lexeme egal = attend(Lex::egal);
    Desc v = ternaire();
    pousse(v);
    attend(Lex::point_virgule);
    emet(Op::RANGE_E, position(egal), g->place, g->taille);
    return;
  }
  const Lexeme egal = attend(Lex::egal);
  if (local == AUCUN && !g) {
    if (noms_.formels)
      for (const std::string& f : *noms_.formels)
        if (f == n) faute(l, "un param\xE8tre formel ne s'affecte pas : " + std::string(n));
    if (noms_.constantes)
      for (const auto& c : *noms_.constantes)
        if (c.first == n) faute(l, "une constante ne s'affecte pas : " + std::string(n));
  }
  // The right side is read before a new local is registered, so x = x + 1 cannot see the x it is
  // about to create.
  Desc v = ternaire();
  pousse(v);
  attend(Lex::point_virgule);
  if (local == AUCUN && g) {
    emet(Op::RANGE_G, position(egal), g->place);
    return;
  }
  if (local == AUCUN) {
    if (locales_.size() >= LOCALES_MAX)
      faute(l, "plus de " + std::to_string(LOCALES_MAX) + " variables locales");
    // The rank is the size before insertion, the same index nom later finds for LOCALE.
    local = static_cast<std::uint32_t>(locales_.size());
    locales_.emplace_back(n);
  }
  emet(Op::RANGE_L, position(egal), local);
}

}  // namespace langage_interne
