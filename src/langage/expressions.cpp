#include <charconv>

#include "langage/compilateur_interne.hpp"

namespace langage_interne {

namespace {

// La table des opérateurs binaires : le lexème, l'instruction, la priorité
// à gauche et à droite (droite < gauche : associatif à droite). Les
// unaires ont la priorité 7 : ^ (9) serre plus qu'eux à leur droite. Dans
// l'autre grammaire, ^ est à gauche (8) et les unaires (10) serrent plus.
struct Binaire {
  Lex lex;
  Op op;
  std::uint8_t gauche, droite;
};
constexpr Binaire BINAIRES[] = {
    {Lex::ou, Op::SAUT_SI_VRAI, 1, 1}, {Lex::et, Op::SAUT_SI_FAUX, 2, 2},
    {Lex::egal_egal, Op::EQ, 3, 3},    {Lex::different, Op::NE, 3, 3},
    {Lex::inf, Op::LT, 4, 4},          {Lex::inf_egal, Op::LE, 4, 4},
    {Lex::sup, Op::GT, 4, 4},          {Lex::sup_egal, Op::GE, 4, 4},
    {Lex::plus, Op::ADD, 5, 5},        {Lex::moins, Op::SUB, 5, 5},
    {Lex::fois, Op::MUL, 6, 6},        {Lex::divise, Op::DIV, 6, 6},
    {Lex::reste, Op::MOD, 6, 6},       {Lex::puissance, Op::POW, 9, 8},
};

const Binaire* binaire_de(Lex l, const Dialecte& g) {
  static constexpr Binaire PUISSANCE_G = {Lex::puissance, Op::POW, 8, 8};
  static constexpr Binaire INF_SUP = {Lex::inf_sup, Op::NE, 3, 3};
  static constexpr Binaire DIV_C = {Lex::divise, Op::DIV_C, 6, 6};
  static constexpr Binaire MOD_C = {Lex::reste, Op::MOD_C, 6, 6};
  if (g.cpfg && l == Lex::divise) return &DIV_C;
  if (g.cpfg && l == Lex::reste) return &MOD_C;
  if (g.puissance_a_gauche && l == Lex::puissance) return &PUISSANCE_G;
  if (g.inf_sup && l == Lex::inf_sup) return &INF_SUP;
  for (const Binaire& b : BINAIRES)
    if (b.lex == l) return &b;
  return nullptr;
}

bool est_nom(Lex l) {
  return l == Lex::nom || l == Lex::mot_if || l == Lex::mot_else || l == Lex::mot_while ||
         l == Lex::mot_do || l == Lex::mot_array;
}

}  // namespace

[[noreturn, gnu::cold, gnu::noinline]] void faute_nom(const Lexeme& l, const char* m) {
  faute(l, m + std::string(l.texte));
}

// c ? a : b, à droite ; chaque ?: ouvre un niveau.
// La lecture est récursive : les fonctions du chemin de chaque niveau
// (ternaire, sous_expression, unaire, primaire) gardent un petit cadre, le
// reste est dans des fonctions à part, hors de ce chemin.
Desc Lecteur::ternaire() {
  Desc c = sous_expression(0);
  if (lx_.sorte_suivante(Mode::expression) != Lex::question) return c;
  return ternaire_suite(c);
}

Desc Lecteur::ternaire_suite(Desc& c) {
  const Lexeme q = lx_.prend(Mode::expression);
  entre(q);
  si_vrai(c, position(q));
  --virtuel_;
  Desc a = ternaire();
  pousse(a);
  const Lexeme dp = lx_.voit(Mode::expression);
  if (dp.sorte != Lex::deux_points) faute(dp, "':' attendu apr\xE8s '?'");
  lx_.prend(Mode::expression);
  const std::uint32_t fin = emet(Op::SAUT, position(dp), AUCUN);
  --virtuel_;
  ici(c.faux);
  Desc b = ternaire();
  pousse(b);
  ici(fin);
  sort();
  Desc r;
  r.ou = position(q);
  return r;
}

// Les opérateurs binaires de priorité plus grande que limite, par la table.
Desc Lecteur::sous_expression(int limite) {
  Desc e = unaire();
  for (;;) {
    const Lex s = lx_.sorte_suivante(Mode::expression);
    if (s == Lex::inf_sup && !g_.inf_sup) {
      // Ici <> est < suivi d'un > qui ne commence aucun opérande.
      if (limite >= 4) return e;
      faute_a(lx_.voit(Mode::expression), 1, "expression attendue");
    }
    const Binaire* b = binaire_de(s, g_);
    if (!b || b->gauche <= limite) return e;
    if (b->lex == Lex::et || b->lex == Lex::ou)
      logique(e, b->lex, b->droite);
    else
      binaire(e, b->op, b->droite);
  }
}

// a && b, a || b : b n'est évalué que s'il décide ; les sauts restent en
// attente dans le descripteur, pour une condition ou pour la valeur 0 ou 1.
void Lecteur::logique(Desc& e, Lex lex, int droite) {
  const Lexeme t = lx_.prend(Mode::expression);
  if (lex == Lex::et)
    si_vrai(e, position(t));
  else
    si_faux(e, position(t));
  --virtuel_;
  Desc r = sous_expression(droite);
  charge(r);
  r.faux = concatene(e.faux, r.faux);
  r.vrai = concatene(e.vrai, r.vrai);
  r.ou = position(t);
  e = r;
}

// Deux opérandes connus donnent une valeur connue, calculée par la même
// opération que la machine.
void Lecteur::binaire(Desc& e, Op op, int droite) {
  const Lexeme t = lx_.prend(Mode::expression);
  const std::uint32_t debut = pc();
  const bool connu = e.genre == Desc::K && e.vrai == AUCUN && e.faux == AUCUN;
  const double a = e.k;
  pousse(e);
  if (op == Op::POW && !g_.puissance_a_gauche) entre(t);
  Desc r = sous_expression(droite);
  if (op == Op::POW && !g_.puissance_a_gauche) sort();
  --virtuel_;
  if (connu && r.genre == Desc::K && r.vrai == AUCUN && r.faux == AUCUN && pc() == debut + 1 &&
      derniere_cible_ < static_cast<int>(debut) && !avertirait(op, r.k)) {
    tronque(debut);
    e.genre = Desc::K;
    e.k = calcule_binaire(op, a, r.k);
    e.ou = position(t);
    return;
  }
  pousse(r);
  emet(op, position(t));
  e = Desc{};
  e.ou = position(t);
}

Desc Lecteur::unaire() {
  switch (lx_.sorte_suivante(Mode::expression)) {
    case Lex::plus:
    case Lex::fleche_courte:
    case Lex::fleche:
      if (g_.cpfg) return primaire();  // ni + unaire, ni moins devant la flèche
      return unaire_operateur();
    case Lex::non:
    case Lex::moins: return unaire_operateur();
    default: return primaire();
  }
}

Desc Lecteur::unaire_operateur() {
  const Lexeme t = lx_.voit(Mode::expression);
  switch (t.sorte) {
    case Lex::non:
    case Lex::moins: {
      lx_.prend(Mode::expression);
      entre(t);
      Desc e = sous_expression(priorite_unaire());
      sort();
      const Op op = t.sorte == Lex::non ? Op::NON : Op::NEG;
      if (e.genre == Desc::K && e.vrai == AUCUN && e.faux == AUCUN) {
        e.k = calcule_unaire(op, e.k);
        return e;
      }
      if (op == Op::NEG) pousse(e);
      charge(e);
      emet(op, position(t));
      std::swap(e.vrai, e.faux);
      e.ou = position(t);
      return e;
    }
    case Lex::plus: {
      lx_.prend(Mode::expression);
      entre(t);
      Desc e = sous_expression(priorite_unaire());
      sort();
      return e;
    }
    case Lex::fleche_courte:
    case Lex::fleche: {
      // Un moins (deux pour -->) puis un > qui ne commence aucun opérande.
      entre(t);
      Lexeme u = t;
      if (t.sorte == Lex::fleche) {
        ++u.colonne;
        entre(u);
      }
      faute_a(u, 1, "expression attendue");
    }
    default: return primaire();
  }
}

Desc Lecteur::primaire() {
  const Lex s = lx_.sorte_suivante(Mode::expression);
  if (s == Lex::nombre) return nombre();
  if (est_nom(s)) return nom_ou_appel();
  if (s == Lex::par_ouvrante) return parenthese();
  if (g_.cpfg && s == Lex::chaine) {
    // Une chaîne (une étiquette, un nom de fichier) : gardée, elle vaut 0.
    const Lexeme t = lx_.prend(Mode::expression);
    p_.chaines.push_back(chaine(t.texte));
    empile_virtuel(position(t));
    Desc d;
    d.genre = Desc::K;
    d.ou = position(t);
    return d;
  }
  faute(lx_.voit(Mode::expression), "expression attendue");
}

Desc Lecteur::nombre() {
  const Lexeme t = lx_.prend(Mode::expression);
  {
    double v = 0;
    const auto r = std::from_chars(t.texte.data(), t.texte.data() + t.texte.size(), v);
    if (r.ec != std::errc() || r.ptr != t.texte.data() + t.texte.size())
      faute(t, "nombre mal form\xE9");
    empile_virtuel({t.ligne, t.colonne + static_cast<std::uint32_t>(t.texte.size())});
    Desc d;
    d.genre = Desc::K;
    d.k = v;
    d.ou = position(t);
    return d;
  }
}

Desc Lecteur::nom_ou_appel() {
  const Lexeme t = lx_.prend(Mode::expression);
  if (lx_.sorte_suivante(Mode::expression) == Lex::par_ouvrante) return appel(t);
  return nom(t);
}

Desc Lecteur::parenthese() {
  entre(position(lx_.prend(Mode::expression)));
  Desc e = ternaire();
  if (lx_.sorte_suivante(Mode::expression) != Lex::par_fermante)
    faute(lx_.voit(Mode::expression), "')' attendue");
  lx_.prend(Mode::expression);
  sort();
  return e;
}

// Un nom lu : paramètre formel, variable locale, globale (ou élément d'un
// tableau), constante (connue) ; faute sinon.
// Une constante (#define) de ce nom : d la prend, pliée.
bool Lecteur::constante_nommee(std::string_view n, Position apres, Desc& d) {
  if (noms_.constantes)
    for (const auto& [c, v] : *noms_.constantes)
      if (c == n) {
        empile_virtuel(apres);
        d.genre = Desc::K;
        d.k = v;
        return true;
      }
  return false;
}

Desc Lecteur::nom(const Lexeme& l) {
  if (g_.cpfg) return nom_cpfg(l);
  const std::string_view n = l.texte;
  Desc d;
  d.ou = position(l);
  const Position apres = position(lx_.voit(Mode::expression));
  if (noms_.formels)
    for (std::size_t k = 0; k < noms_.formels->size(); ++k)
      if ((*noms_.formels)[k] == n) {
        empile_virtuel(apres);
        p_.lit = true;
        emet(Op::FORMEL, d.ou, static_cast<std::uint32_t>(k));
        return d;
      }
  for (std::size_t k = 0; k < locales_.size(); ++k)
    if (locales_[k] == n) {
      empile_virtuel(apres);
      emet(Op::LOCALE, d.ou, static_cast<std::uint32_t>(k));
      return d;
    }
  if (noms_.globales)
    for (const Globales::Nom& g : noms_.globales->noms)
      if (g.nom == n) {
        if (g.taille == 0) {
          empile_virtuel(apres);
          emet(Op::GLOBALE, d.ou, g.place);
          return d;
        }
        attend(Lex::cro_ouvrant);
        entre(l);
        Desc i = ternaire();
        pousse(i);
        attend(Lex::cro_fermant);
        sort();
        emet(Op::ELEMENT, d.ou, g.place, g.taille);
        return d;
      }
  if (constante_nommee(n, apres, d)) return d;
  faute_nom(l, "nom inconnu : ");
}

}  // namespace langage_interne
