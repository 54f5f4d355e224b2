/*
 * Reads one production by recursive descent over a cursor: voit looks ahead, prend advances, and
 * the caller picks the lexer mode each time, since '*' is an empty list among modules but a
 * product sign in an expression. Formal names from the left context, predecessor and right context
 * gather in one list, which is complete before any condition, successor or probability is compiled
 * against it. Positions stay in the article's own coordinates until situe_tout converts them at
 * the very end. A syntax fault leaves by throwing Echec at the offending lexeme.
 */
#include "definition/productions_cpfg.hpp"

namespace {

[[noreturn]] void faute(const Lexeme& l, const std::string& message) {
  throw Echec(message, {l.ligne, l.colonne});
}

Position place(const Lexeme& l) { return {l.ligne, l.colonne}; }

// Les noms formels d'un module : ( nom, nom... ).
std::uint8_t lis_formels(CurseurCpfg& c, std::vector<std::string>& formels) {
  // A name must follow the parenthesis, so "()" is refused. For "(x, y)" the loop appends x then y
  // to formels and returns 2.
  const Lexeme ouvre = c.prend(Mode::expression);
  std::uint32_t n = 0;
  for (;;) {
    const Lexeme t = c.prend(Mode::expression);
    if (t.sorte != Lex::nom) faute(t, "nom de param\xE8tre formel attendu");
    formels.emplace_back(t.texte);
    // Too many names are reported at the opening parenthesis, not at the name that exceeds the
    // limit.
    if (++n > PARAMETRES_CPFG_MAX)
      faute(ouvre, "plus de " + std::to_string(PARAMETRES_CPFG_MAX) + " param\xE8tres");
    const Lexeme s = c.prend(Mode::expression);
    if (s.sorte == Lex::par_fermante) return static_cast<std::uint8_t>(n);
    if (s.sorte != Lex::virgule) faute(s, "',' ou ')' attendue");
  }
}

// Les modules d'un contexte ou du prédécesseur, leurs formels à la suite.
std::vector<MotifCpfg> lis_motifs(CurseurCpfg& c, std::vector<std::string>& formels) {
  // An empty result is not a fault here; callers decide. Formals are appended in reading order
  // across modules: A(x,y) B(z) gives x, y, z, with arities 2 and 1 to tell whose they are.
  std::vector<MotifCpfg> r;
  while (c.voit(Mode::modules).sorte == Lex::module) {
    const Lexeme m = c.prend(Mode::modules);
    MotifCpfg motif{static_cast<unsigned char>(m.texte[0])};
    if (c.voit(Mode::modules).sorte == Lex::par_ouvrante) motif.arite = lis_formels(c, formels);
    r.push_back(motif);
  }
  return r;
}

// Un contexte : des modules, ou * (aucun).
std::vector<MotifCpfg> lis_contexte(CurseurCpfg& c, std::vector<std::string>& formels) {
  if (c.voit(Mode::modules).sorte == Lex::vide) {
    c.prend(Mode::modules);
    return {};
  }
  const Lexeme t = c.voit(Mode::modules);
  std::vector<MotifCpfg> r = lis_motifs(c, formels);
  if (r.empty()) faute(t, "module ou '*' attendu");
  return r;
}

Programme expression(CurseurCpfg& c, const Noms& noms) {
  Programme p;
  // Le début de la ligne, connu : une ligne de mille modules à paramètres
  // se lit sans la reparcourir à chaque expression.
  const std::uint32_t l = c.ligne();
  // The compiler works on the whole article from c.i and returns where it stopped, which becomes
  // the cursor's new place.
  c.i = compile_expression(c.article, c.i, noms, p, DIALECTE_CPFG, l, c.source.debuts[l - 1]);
  return p;
}

Programme bloc(CurseurCpfg& c, const Noms& noms) {
  Programme p;
  const std::uint32_t l = c.ligne();
  c.i = compile_bloc(c.article, c.i, noms, p, DIALECTE_CPFG, l, c.source.debuts[l - 1]);
  return p;
}

// : [{pre}] condition [{post}] ; * : toujours vraie.
void lis_condition(CurseurCpfg& c, const Noms& noms, ProductionCpfg& p) {
  // Each part that is not written leaves its optional unset, and so does '*' for the condition. A
  // pre block alone is not enough: "{...} -->" faults at the arrow.
  if (c.voit(Mode::expression).sorte == Lex::acc_ouvrante) p.pre = bloc(c, noms);
  const Lexeme t = c.voit(Mode::expression);
  if (t.sorte == Lex::fois)
    c.prend(Mode::expression);
  else if (t.sorte == Lex::fleche || t.sorte == Lex::fin)
    faute(t, "condition attendue");
  else
    p.condition = expression(c, noms);
  if (c.voit(Mode::expression).sorte == Lex::acc_ouvrante) p.post = bloc(c, noms);
}

void situe_tout(const SourceCpfg& s, ProductionCpfg& p) {
  for (std::optional<Programme>* o : {&p.pre, &p.condition, &p.post, &p.probabilite})
    if (*o) situe(s, **o);
  for (ModuleEcritCpfg& m : p.successeur) {
    m.position = origine(s, m.position);
    for (Programme& q : m.parametres) situe(s, q);
  }
  // Must come before the next line, which overwrites the position this line number is computed
  // from.
  p.ligne = ligne_de(s, p.position);
  p.position = origine(s, p.position);
}

}  // namespace

// Builds a fresh lexer at i and leaves the cursor alone, so the same place can be looked at again
// in another mode.
Lexeme CurseurCpfg::voit(Mode m) const {
  const std::uint32_t l = ligne();
  return Lexique(article, i, l, true, source.debuts[l - 1]).voit(m);
}

Lexeme CurseurCpfg::prend(Mode m) {
  const Lexeme l = voit(m);
  // Counting from the lexeme's own start, not from i, also steps over whatever preceded it.
  i = l.debut + l.texte.size();
  return l;
}

std::vector<ModuleEcritCpfg> lis_modules_ecrits(CurseurCpfg& c, const Noms& noms,
                                                std::vector<Echec>&) {
  std::vector<ModuleEcritCpfg> r;
  while (c.voit(Mode::modules).sorte == Lex::module) {
    const Lexeme m = c.prend(Mode::modules);
    // Through unsigned char, a byte such as 0xE9 gives 233 and never a negative number.
    ModuleEcritCpfg e{static_cast<unsigned char>(m.texte[0]), {}, place(m)};
    if (c.voit(Mode::modules).sorte == Lex::par_ouvrante) {
      const Lexeme ouvre = c.prend(Mode::modules);
      for (;;) {
        e.parametres.push_back(expression(c, noms));
        if (e.parametres.size() > PARAMETRES_CPFG_MAX)
          faute(ouvre, "plus de " + std::to_string(PARAMETRES_CPFG_MAX) + " param\xE8tres");
        // After each parameter the separator is read in expression mode; module mode resumes once
        // the parenthesis is closed.
        const Lexeme s = c.prend(Mode::expression);
        if (s.sorte == Lex::par_fermante) break;
        if (s.sorte != Lex::virgule) faute(s, "',' ou ')' attendue");
      }
    }
    r.push_back(std::move(e));
  }
  return r;
}

ProductionCpfg lis_production_cpfg(CurseurCpfg& c, LSystemeCpfg& l,
                                   std::vector<Echec>& avertissements) {
  ProductionCpfg p;
  std::vector<std::string> formels, locales;
  const Lexeme debut = c.voit(Mode::modules);
  p.position = place(debut);
  // Provisional: only a following '<' tells whether these modules were the left context or already
  // the predecessor.
  std::vector<MotifCpfg> a = lis_contexte(c, formels);
  if (c.voit(Mode::modules).sorte == Lex::inf) {
    c.prend(Mode::modules);
    p.gauche = std::move(a);
    const Lexeme t = c.voit(Mode::modules);
    a = lis_motifs(c, formels);
    if (a.empty())
      faute(t,
            "pr\xE9"
            "d\xE9"
            "cesseur attendu");
  } else if (a.empty()) {
    // Reached when '*' was read without a '<' after it: an empty list can stand for a context, not
    // for a predecessor.
    faute(debut,
          "pr\xE9"
          "d\xE9"
          "cesseur attendu");
  }
  p.predecesseur = std::move(a);
  if (c.voit(Mode::modules).sorte == Lex::sup) {
    c.prend(Mode::modules);
    p.droite = lis_contexte(c, formels);
  }
  // These point to vectors local to this call, so noms must not outlive it. The one locales list
  // is shared by the blocks, condition, successor and probability.
  Noms noms;
  noms.formels = &formels;
  noms.globales = &l.globales;
  noms.locales = &locales;
  noms.avertissements = &avertissements;
  if (c.voit(Mode::modules).sorte == Lex::deux_points) {
    c.prend(Mode::modules);
    lis_condition(c, noms, p);
  }
  const Lexeme fleche = c.prend(Mode::modules);
  if (fleche.sorte != Lex::fleche) faute(fleche, "'-->' attendue");
  if (c.voit(Mode::modules).sorte == Lex::vide)
    c.prend(Mode::modules);
  else
    p.successeur = lis_modules_ecrits(c, noms, avertissements);
  if (c.voit(Mode::modules).sorte == Lex::deux_points) {
    const Lexeme dp = c.prend(Mode::modules);
    p.probabilite = expression(c, noms);
    // Without a seed the probability is still compiled and stored; only a warning, placed at the
    // ':', is added.
    if (!l.graine)
      avertissements.emplace_back(
          "probabilit\xE9 sans seed: : ignor\xE9"
          "e",
          place(dp));
  }
  const Lexeme fin = c.voit(Mode::modules);
  if (fin.sorte != Lex::fin) faute(fin, "fin de la production attendue");
  p.formels = static_cast<std::uint32_t>(formels.size());
  // Counted once everything is compiled, since the list starts empty and compiling is what can
  // fill it.
  p.locales = static_cast<std::uint32_t>(locales.size());
  situe_tout(c.source, p);
  return p;
}
