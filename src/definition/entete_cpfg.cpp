/*
 * Recognises the keyword that opens an article of a cpfg L-system, then reads the rest of that
 * article into the model. reconnait compares the text with the patterns of MOTS and gives the key
 * with the length matched; the lis_ functions expect the cursor already past that length. They
 * advance the shared CurseurCpfg, check that nothing is left over, and return a value or fill the
 * LSystemeCpfg or SectionCpfg. The axiom and the blocks compile against the same l.globales, while
 * constants are compiled without it. Syntax faults leave as Echec.
 */
#include "definition/entete_cpfg.hpp"

#include <cctype>
#include <charconv>

#include "langage/machine.hpp"

namespace {

[[noreturn]] void faute(const Lexeme& l, const std::string& message) {
  throw Echec(message, {l.ligne, l.colonne});
}

// La longueur du motif au début de t (0 : il n'y est pas). Dans le motif, ~
// admet l'une ou l'autre casse de la lettre qui suit, _ une espace
// facultative.
std::size_t accorde(std::string_view t, std::string_view motif) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < motif.size(); ++k) {
    char m = motif[k];
    if (m == '_') {
      if (i < t.size() && t[i] == ' ') ++i;
      continue;
    }
    const bool casse = m == '~';
    // The tilde takes no character of the text; the letter after it is consumed here, so a pattern
    // must not end with a tilde.
    if (casse) m = motif[++k];
    if (i >= t.size()) return 0;
    const bool va = casse ? std::tolower(static_cast<unsigned char>(t[i])) ==
                                std::tolower(static_cast<unsigned char>(m))
                          : t[i] == m;
    if (!va) return 0;
    ++i;
  }
  return i;
}

struct MotCle {
  const char* motif;
  Cle cle;
};
// Les plus longs d'abord quand l'un commence l'autre.
constexpr MotCle MOTS[] = {
    {"~Lsystem:", Cle::debut},
    {"~Axiom:", Cle::axiome},
    {"~Derivation_~Length:", Cle::longueur},
    {"~Maximum_~Depth:", Cle::profondeur},
    {"~Seed:", Cle::graine},
    {"~Define:", Cle::define},
    {"~Ignore:", Cle::ignore},
    {"~Consider:", Cle::consider},
    {"~Start_~Each:", Cle::start_each},
    {"~Start:", Cle::start},
    {"~End_~Each:", Cle::end_each},
    {"~End:", Cle::end},
    {"~Ring ~Lsystem", Cle::anneau},
    {"~Decomposition", Cle::decomposition},
    {"~Homomorphism", Cle::homomorphisme},
    {"~End~Lsystem", Cle::fin},
};

// Looks at the next lexeme without taking it. The mode must be the one the article was read in,
// since it decides how the cursor cuts the text.
void attend_fin(CurseurCpfg& c, Mode m) {
  const Lexeme t = c.voit(m);
  if (t.sorte != Lex::fin) faute(t, "fin de la ligne attendue");
}

// Rewrites positions in place, for the modules and for their parameter programmes. Call it once
// per list: a second pass would hand origine its own results.
void situe_modules(const SourceCpfg& s, std::vector<ModuleEcritCpfg>& v) {
  for (ModuleEcritCpfg& m : v) {
    m.position = origine(s, m.position);
    for (Programme& p : m.parametres) situe(s, p);
  }
}

// ignore: et consider: : les caractères qui suivent (ni les blancs ni les
// commentaires ne comptent) ; le dernier de ces articles l'emporte.
void lis_symboles(CurseurCpfg& c, bool consider, LSystemeCpfg& l) {
  std::array<bool, 256> nommes{};
  for (std::size_t i = c.i; i < c.article.size(); ++i) {
    if (c.article.compare(i, 2, "/*") == 0) {
      const std::size_t f = c.article.find("*/", i + 2);
      // Stops on the closing slash, which the loop's ++i then passes. An unclosed comment runs to
      // the end of the article.
      i = f == std::string_view::npos ? c.article.size() : f + 1;
    } else if (!std::isspace(static_cast<unsigned char>(c.article[i]))) {
      nommes[static_cast<unsigned char>(c.article[i])] = true;
    }
  }
  c.i = c.article.size();
  // One comparison serves both articles and rewrites all 256 entries, which is why the last
  // article wins. After "ignore: +-" the entries for + and - are true and the rest false; after
  // "consider: AB" those for A and B are false and the rest true.
  for (std::size_t k = 0; k < 256; ++k) l.ignore[k] = nommes[k] != consider;
}

}  // namespace

Reconnu reconnait(std::string_view t) {
  for (const MotCle& m : MOTS) {
    const std::size_t n = accorde(t, m.motif);
    if (n == 0) continue;
    // Un mot sans deux-points finit là : « decompositions » n'en est pas un.
    if (t[n - 1] != ':' && n < t.size() &&
        (std::isalnum(static_cast<unsigned char>(t[n])) || t[n] == '_'))
      continue;
    return {m.cle, n};
  }
  return {Cle::aucune, 0};
}

double lis_etiquette(CurseurCpfg& c, const Lexeme& mot) {
  std::string_view r = c.article.substr(c.i);
  while (!r.empty() && std::isspace(static_cast<unsigned char>(r.front()))) r.remove_prefix(1);
  while (!r.empty() && std::isspace(static_cast<unsigned char>(r.back()))) r.remove_suffix(1);
  if (r.empty()) faute(mot, "\xE9tiquette attendue apr\xE8s Lsystem:");
  double v = 0;
  // The result of from_chars is not looked at: text that does not begin with a number leaves v at
  // 0, and what follows a number is skipped.
  std::from_chars(r.data(), r.data() + r.size(), v);
  c.i = c.article.size();
  return v;
}

void lis_axiome(CurseurCpfg& c, LSystemeCpfg& l, std::vector<Echec>& avertissements) {
  Noms n;
  n.globales = &l.globales;
  n.cree_globales = true;
  n.avertissements = &avertissements;
  l.axiome = lis_modules_ecrits(c, n, avertissements);
  const Lexeme t = c.voit(Mode::modules);
  if (t.sorte != Lex::fin) faute(t, "module attendu");
  situe_modules(c.source, l.axiome);
}

// decomposition ou homomorphism : [:] [warnings | no warnings].
void lis_section(CurseurCpfg& c, SectionCpfg& s) {
  // The colon is optional, and so are the words after it. s.avertit changes on "no warnings"
  // alone; a bare "warnings" is consumed and leaves the field as it was.
  if (c.voit(Mode::expression).sorte == Lex::deux_points) c.prend(Mode::expression);
  Lexeme t = c.voit(Mode::expression);
  if (t.sorte == Lex::nom && t.texte == "no") {
    c.prend(Mode::expression);
    t = c.voit(Mode::expression);
    if (t.texte != "warnings") faute(t, "warnings attendu apr\xE8s no");
    s.avertit = false;
  }
  if (t.sorte == Lex::nom && t.texte == "warnings") c.prend(Mode::expression);
  attend_fin(c, Mode::expression);
}

double lis_constante(CurseurCpfg& c, std::vector<Echec>& avertissements) {
  Noms n;
  n.avertissements = &avertissements;
  Programme p;
  // Noms carries neither formals nor globals here, and the programme runs at once on a fresh Etat,
  // so the value does not depend on the blocks read before.
  c.i = compile_expression(c.article, c.i, n, p, DIALECTE_CPFG, c.ligne());
  attend_fin(c, Mode::expression);
  Etat e;
  return execute(p, e);
}

std::uint32_t lis_profondeur(CurseurCpfg& c, std::vector<Echec>& avertissements) {
  // Looked at before the expression is consumed, so that a value out of range is reported where
  // the expression starts.
  const Lexeme t = c.voit(Mode::expression);
  const double v = lis_constante(c, avertissements);
  // Written as a negation so that NaN is refused too. The bound keeps the cast within 32 bits; 3.7
  // passes and becomes 3.
  if (!(v >= 0 && v < 4294967296.0)) faute(t, "une profondeur positive est attendue");
  return static_cast<std::uint32_t>(v);
}

void lis_entete(CurseurCpfg& c, Cle cle, const Lexeme& mot, LSystemeCpfg& l,
                std::vector<Echec>& avertissements) {
  switch (cle) {
    case Cle::graine: l.graine = lis_constante(c, avertissements); return;
    case Cle::longueur: {
      const double v = std::trunc(lis_constante(c, avertissements));
      // Unlike the depth, a length out of range is brought back into it: 2.9 gives 2, while -2 and
      // NaN give 0, and 1e12 gives 4294967295.
      l.longueur = v > 0 ? static_cast<std::uint32_t>(std::min(v, 4294967295.0)) : 0;
      return;
    }
    case Cle::anneau:
      attend_fin(c, Mode::modules);
      l.anneau = true;
      return;
    case Cle::ignore:
    case Cle::consider: lis_symboles(c, cle == Cle::consider, l); return;
    default: break;
  }
  // l.fin is the fallback of this chain, so a key that is neither handled by the switch nor named
  // here would land in the End block. The caller must keep the axiom, depth and section keys away.
  std::optional<Programme>& bloc = cle == Cle::define       ? l.define
                                   : cle == Cle::start      ? l.debut
                                   : cle == Cle::start_each ? l.debut_chaque
                                   : cle == Cle::end_each   ? l.fin_chaque
                                                            : l.fin;
  // Each block may be given once. Nothing has been read since the keyword, so the text from
  // mot.debut to c.i is the keyword as written.
  if (bloc)
    faute(mot, "bloc d\xE9j\xE0 lu : " + std::string(c.article.substr(mot.debut, c.i - mot.debut)));
  Noms n;
  n.globales = &l.globales;
  n.cree_globales = true;
  n.avertissements = &avertissements;
  Programme p;
  c.i = compile_bloc(c.article, c.i, n, p, DIALECTE_CPFG, c.ligne());
  attend_fin(c, Mode::expression);
  situe(c.source, p);
  // Stored last: if compiling or the end check throws, the block stays empty.
  bloc = std::move(p);
}
