/*
 * Turns the raw lines of a definition into an LSysteme, echoing statements as they are accepted.
 * Comments are stripped first, then one loop moves through four states: before lsystem:, inside
 * the block, inside the homomorphism, and after endlsystem, where lines go to the view reader. In
 * the block, the first words of a line choose the helper that parses it and stores the result in
 * the shared LSysteme. Order matters: an expression sees only the constants defined above it.
 * Faults travel as Echec exceptions up to the public entry point, which adds the raw line; the
 * summary is printed separately from the filled structure.
 */
#include "definition/lecture_lsysteme.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <string_view>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "definition/lecteurs.hpp"
#include "definition/lecture_commune.hpp"
#include "definition/lecture_enonces.hpp"
#include "definition/lecture_entete.hpp"
#include "definition/lecture_modules.hpp"
#include "definition/vue_lsysteme.hpp"

using namespace livres;

std::string texte_nom(NomModule n) { return texte_module(n); }

namespace {

// #define NOM expression : la constante, sa valeur à l'écho ; son nom suit
// "#define" (en suite).
void lis_define(const Ligne& l, std::size_t suite, LSysteme& ls, Flux& echo, Flux* avertissements) {
  const Lexeme n = lexeme(l, suite, Mode::expression);
  if (!nom_libre(n.sorte)) faute(l, n, "nom de constante attendu");
  const std::size_t debut = n.debut;
  const std::size_t j = apres(n);
  const std::string nom(n.texte);
  // Evaluated before the name is looked up, so a redefinition may use its own old value: with A at
  // 2, "#define A A+1" stores 3.
  const double v = constante(l, j, ls);
  // Redéfinie, la constante prend sa nouvelle valeur à sa place (une
  // expression lit la première du nom) ; ce qui a été calculé avec
  // l'ancienne la garde. Même valeur (au bit près) : rien à dire.
  auto deja = std::find_if(ls.constantes.begin(), ls.constantes.end(),
                           [&](const auto& c) { return c.first == nom; });
  bool changee = false;
  if (deja == ls.constantes.end()) {
    ls.constantes.push_back({nom, v});
  } else {
    // Comparing bits rather than values makes 0.0 and -0.0 count as a change, while an identical
    // NaN does not.
    changee = std::bit_cast<std::uint64_t>(deja->second) != std::bit_cast<std::uint64_t>(v);
    deja->second = v;
  }
  char g[32];
  // Six significant digits for the echo only: 0.123456789 prints as 0.123457 but is stored in
  // full. to_chars writes no terminator, so r.ptr marks the end of the text.
  const auto r = std::to_chars(g, g + sizeof g, v, std::chars_format::general, 6);
  echo.texte("Constante " + nom + " = " + std::string(g, r.ptr) + "\n");
  if (changee && avertissements)
    ecris_avertissement(echo, *avertissements,
                        message_ligne(l.numero, l.brute, debut,
                                      "constante " + nom +
                                          " red\xE9"
                                          "finie, la derni\xE8re "
                                          "d\xE9"
                                          "finition l'emporte"));
}

// Une production, du bloc ou de l'homomorphisme, et son écho.
void lis_une_production(const Ligne& l, std::size_t i, LSysteme& ls, Flux& echo,
                        bool homomorphisme) {
  if (homomorphisme) {
    lis_production(l, i, ls, ls.homomorphisme);
    // The check needs the parsed production, which lis_production has just appended; the fault is
    // placed at the start of the production.
    if (ls.homomorphisme.back().contexte()) faute(l, i, "pas de contexte dans l'homomorphisme");
  } else {
    lis_production(l, i, ls, ls.productions);
  }
  // Echoed only once parsing has succeeded, so a refused production never appears here.
  echo.texte("Production ");
  echo.saisie(resserre(l.texte));
  echo.car('\n');
}

// Rien après l'énoncé, à partir de la place i.
void fin_de_ligne(const Ligne& l, std::size_t i) {
  const Lexeme x = lexeme(l, i, Mode::expression);
  if (x.sorte != Lex::fin) faute(l, x, "fin de ligne attendue");
}

// homomorphism, ses deux-points collés s'il en a, puis rien.
void ouvre_homomorphisme(const Ligne& l, std::size_t i) {
  const Lexeme x = lexeme(l, i, Mode::expression);
  // With a glued colon the check starts after it. Otherwise it starts again at i, so a detached
  // colon, as in "homomorphism :", is refused like any other trailing text.
  fin_de_ligne(l, x.sorte == Lex::deux_points && colle(x, i) ? apres(x) : i);
}

// maximum depth: N, dans l'homomorphisme.
void lis_profondeur(const Ligne& l, std::size_t i, LSysteme& ls, Flux& echo) {
  ls.profondeur_homomorphisme = entier(l, i, ls, "profondeur de l'homomorphisme");
  // entier accepts 0, hence this extra test; the lexeme is read again only to put the fault on the
  // number's column.
  if (ls.profondeur_homomorphisme == 0)
    faute(l, lexeme(l, i, Mode::expression), "profondeur de l'homomorphisme : au moins 1");
  echo.texte(
      "Profondeur de l'homomorphisme d\xE9"
      "finie \xE0 ");
  echo.entier(ls.profondeur_homomorphisme);
  echo.car('\n');
}

// La lecture elle-même ; ses fautes sont levées (Echec).
void lis(const std::vector<std::string>& brutes, LSysteme& ls, Flux& echo, Flux* avertissements) {
  const std::vector<Ligne> lignes = sans_commentaires(brutes);
  enum { avant, dedans, homomorphisme, apres } etat = avant;
  // Set before the loop so that it cannot overwrite an angle read later from the view.
  ls.vue.angle1 = 45;
  // Points into lignes, which is neither modified nor destroyed before the final check, so the
  // pointer stays valid.
  const Ligne* ligne_axiome = nullptr;
  std::size_t modules_axiome = 0;
  for (const Ligne& l : lignes) {
    const Lexeme premier = lexeme(l, 0, Mode::expression);
    if (premier.sorte == Lex::fin) continue;
    // Tested before enonce: after endlsystem, even a line starting with #define goes to lis_vue.
    if (etat == apres) {
      lis_vue(l.numero, l.brute, l.texte, ls, echo);
      continue;
    }
    const std::string& t = l.texte;
    const std::size_t i = premier.debut;
    const EnonceLu e = enonce(l, i);
    // These two branches come before the state tests, so #define, ignore: and consider: are
    // accepted ahead of lsystem: as well as inside the block and the homomorphism.
    if (e.sorte == Enonce::define) {
      lis_define(l, e.suite, ls, echo, avertissements);
    } else if (e.sorte == Enonce::ignore || e.sorte == Enonce::consider) {
      lis_compte(l, e.debut, e.suite, e.sorte == Enonce::ignore, ls, echo);
    } else if (etat == avant) {
      if (e.sorte != Enonce::lsystem) faute(l, i, "'lsystem:' attendu");
      ls.etiquette = sans_blancs_autour(std::string_view(t).substr(e.suite));
      echo.texte("L-syst\xE8me ");
      echo.saisie(ls.etiquette);
      echo.car('\n');
      etat = dedans;
    } else if (e.sorte == Enonce::seed) {
      ls.vue.nature.graine = entier(l, e.suite, ls, "graine");
      echo.texte(
          "Graine du hasard d\xE9"
          "finie \xE0 ");
      echo.entier(*ls.vue.nature.graine);
      echo.car('\n');
    } else if (e.sorte == Enonce::longueur) {
      ls.longueur = entier(l, e.suite, ls, "longueur de d\xE9rivation");
      echo.texte("Niveau de recurrence defini \xE0 ");
      echo.entier(ls.longueur);
      echo.car('\n');
    } else if (e.sorte == Enonce::axiome) {
      lis_axiome(l, e.suite, ls);
      // If axiom: appears again, lis_axiome replaces the earlier axiom, and only the last line is
      // kept for the final check.
      ligne_axiome = &l;
      modules_axiome = e.suite;
      echo.texte("inscription de l'axiome ");
      echo.saisie(resserre(std::string_view(t).substr(e.suite)));
      echo.car('\n');
    } else if (e.sorte == Enonce::homomorphisme && etat == dedans) {
      // Opens the section only from the main block; a second "homomorphism" falls through to the
      // last branch and is read as a production.
      ouvre_homomorphisme(l, e.suite);
      echo.texte("Homomorphisme\n");
      etat = homomorphisme;
    } else if (e.sorte == Enonce::decomposition) {
      faute(l, i, "decomposition : cette section n'est pas lue par Brolix");
    } else if (e.sorte == Enonce::profondeur) {
      if (etat != homomorphisme) faute(l, i, "maximum depth: ne vaut que dans l'homomorphisme");
      lis_profondeur(l, e.suite, ls, echo);
    } else if (e.sorte == Enonce::fin) {
      fin_de_ligne(l, e.suite);
      etat = apres;
    } else {
      // Tout autre énoncé du bloc est une production ; sans flèche, la
      // faute le dit là où elle manque.
      lis_une_production(l, i, ls, echo, etat == homomorphisme);
    }
  }
  // Empty or comment-only input ends here too, since the state never left avant.
  if (etat == avant) echec("Fichier sans 'lsystem:'\n");
  if (etat == dedans || etat == homomorphisme) echec("Fichier sans 'endlsystem'\n");
  // Delayed until all lines are read, because productions may follow the axiom.
  if (ligne_axiome) verifie_axiome(*ligne_axiome, modules_axiome, ls);
}

}  // namespace

void lis_lsysteme(const std::vector<std::string>& brutes, LSysteme& ls, Flux& echo,
                  Flux* avertissements) {
  try {
    lis(brutes, ls, echo, avertissements);
  } catch (const Echec& f) {
    if (f.sorte == Echec::arret) throw;
    faute_lue(f, sans_fin(brutes[f.position.ligne - 1]));
  }
}

void resume_lsysteme(Flux& out, const LSysteme& l) {
  out.texte("\n\nResume du L-systeme\n\nL-systeme : ");
  out.saisie(l.etiquette);
  out.texte("\nLongueur de derivation : ");
  out.entier(l.longueur);
  out.texte("\nModules de l'axiome : ");
  // Counts modules, not their parameters: A(1,2)B gives 2.
  out.entier(static_cast<std::uint32_t>(l.axiome.noms.size()));
  out.texte("\nProductions : ");
  out.entier(static_cast<std::uint32_t>(l.productions.size()));
  out.car('\n');
  // Ce que la notation ajoute, seulement s'il sert.
  if (l.contextuel()) out.texte("Contextes : derivation niveau par niveau\n");
  // The depth is shown only alongside homomorphism productions; a maximum depth: given without any
  // stays out of the summary.
  if (!l.homomorphisme.empty()) {
    out.texte("Productions de l'homomorphisme : ");
    out.entier(static_cast<std::uint32_t>(l.homomorphisme.size()));
    out.texte(", profondeur ");
    out.entier(l.profondeur_homomorphisme);
    out.car('\n');
  }
  resume_vue(out, l);
}
