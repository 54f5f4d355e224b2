#include "definition/lecture_entete.hpp"

#include <string_view>

namespace livres {

namespace {

bool nom(const Lexeme& x, std::string_view mot) { return x.sorte == Lex::nom && x.texte == mot; }

// Le lexème qui suit x (mode expression).
Lexeme apres_lui(const Ligne& l, const Lexeme& x) { return lexeme(l, apres(x), Mode::expression); }

// La place après les deux-points collés à x, ou 0 s'ils n'y sont pas.
std::size_t deux_points(const Ligne& l, const Lexeme& x) {
  const Lexeme y = apres_lui(l, x);
  return y.sorte == Lex::deux_points && colle(y, apres(x)) ? apres(y) : 0;
}

// Le second mot de « premier second: », après une seule espace.
std::size_t second_mot(const Ligne& l, const Lexeme& premier, std::string_view second) {
  const Lexeme y = apres_lui(l, premier);
  if (!nom(y, second) || y.debut != apres(premier) + 1 || l.texte[apres(premier)] != ' ') return 0;
  return deux_points(l, y);
}

// Les énoncés qui suivent un '#' collé.
EnonceLu diese(const Ligne& l, std::size_t debut, const Lexeme& x) {
  if (x.sorte != Lex::nom || !colle(x, debut + 1)) return {};
  if (x.texte.starts_with("define")) return {Enonce::define, debut, x.debut + 6};
  std::size_t s = 0;
  if (x.texte == "ignore" && (s = deux_points(l, x))) return {Enonce::ignore, debut, s};
  if (x.texte == "consider" && (s = deux_points(l, x))) return {Enonce::consider, debut, s};
  return {};
}

}  // namespace

EnonceLu enonce(const Ligne& l, std::size_t i) {
  const Lexeme x = lexeme(l, i, Mode::expression);
  if (x.sorte == Lex::erreur && x.texte == "#") return diese(l, x.debut, apres_lui(l, x));
  if (x.sorte != Lex::nom) return {};
  const std::size_t d = x.debut;
  const std::string_view w = x.texte;
  // Reconnus à leur début.
  if (w.starts_with("homomorphism")) return {Enonce::homomorphisme, d, d + 12};
  if (w.starts_with("decomposition")) return {Enonce::decomposition, d, d};
  if (w.starts_with("endlsystem")) return {Enonce::fin, d, d + 10};
  // Un mot et ses deux-points, ou deux mots et leurs deux-points.
  struct Mot {
    std::string_view premier, second;
    Enonce sorte;
  };
  constexpr Mot MOTS[] = {
      {"lsystem", {}, Enonce::lsystem},
      {"seed", {}, Enonce::seed},
      {"axiom", {}, Enonce::axiome},
      {"ignore", {}, Enonce::ignore},
      {"consider", {}, Enonce::consider},
      {"derivation", "length", Enonce::longueur},
      {"maximum", "depth", Enonce::profondeur},
  };
  for (const Mot& m : MOTS) {
    if (w != m.premier) continue;
    const std::size_t s = m.second.empty() ? deux_points(l, x) : second_mot(l, x, m.second);
    return s ? EnonceLu{m.sorte, d, s} : EnonceLu{};
  }
  return {};
}

}  // namespace livres
