/*
 * Turns the text of a contour into unrolled control points, then samples the B-spline they define
 * at equal steps of length. The readers share one cursor, Lignes: suivante stops on a line that
 * has words without stepping past it, so whoever consumes that line must advance i.
 * lis_contour_cpfg chooses the reader from the first word, and both readers end in points, which
 * does the unrolling. A check that fails goes through faute, which does not return, so the code
 * after it takes the value as good. Sampling relies on the minimum point count checked at the end
 * of reading.
 */
#include "definition/contour_cpfg.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/erreur.hpp"
#include "definition/faute_ligne.hpp"
#include "definition/mots_cpfg.hpp"

namespace {

constexpr double PI = 3.141592653589793;
// Des bornes qu'aucun modèle n'approche, contre un fichier qui ferait
// allouer sans fin.
constexpr double MULTIPLICITE_MAX = 1000;
constexpr double POINTS_MAX = 100000;
constexpr int PAS_PAR_TRONCON = 32;  // la courbe en ligne brisée, pour sa longueur

using Mot = MotCpfg;
std::vector<Mot> mots(const std::string& l) { return mots_cpfg(l); }

// Le fichier en lignes, la ligne courante i (à partir de 0).
struct Lignes {
  const std::string& nom;
  std::vector<std::string> l;
  std::size_t i = 0;
};

// Takes a line index from 0 and reports it from 1. An index past the last line is allowed and
// quotes an empty line: that is how moderne reports an unexpected end of file.
[[noreturn]] void faute(const Lignes& f, std::size_t ligne, std::size_t colonne, const Texte& m) {
  const std::string vide;
  const std::string& brute = ligne < f.l.size() ? f.l[ligne] : vide;
  faute_fichier(f.nom, static_cast<std::uint32_t>(ligne + 1), brute, colonne, m);
}

// Giving a min also demands a whole number: with bounds 1 and 1000, "2.5" is refused, while the
// default bounds let any finite real through. The error text casts both bounds to long, so a call
// that sets min should set a finite max too.
double nombre(const Lignes& f, const Mot& m, double min = -HUGE_VAL, double max = HUGE_VAL) {
  char* fin = nullptr;
  const double v = std::strtod(m.texte.c_str(), &fin);
  // The whole word must be consumed, so "12a" is refused; isfinite also rejects "inf", "nan" and a
  // value too large for a double.
  if (fin == m.texte.c_str() || *fin || !std::isfinite(v))
    faute(f, f.i, m.colonne, Texte("nombre attendu, lu \xAB ") + Saisie{m.texte} + " \xBB");
  if (v < min || v > max || (min > -HUGE_VAL && v != std::floor(v)))
    faute(f, f.i, m.colonne,
          "entier de " + std::to_string(static_cast<long>(min)) + " \xE0 " +
              std::to_string(static_cast<long>(max)) + " attendu, lu \xAB " + Saisie{m.texte} +
              " \xBB");
  return v;
}

// Un mot qui commence un nombre (un point) ; les autres lignes (mots-clés,
// fond « b ») se sautent.
bool numerique(const std::string& m) {
  // Looks at the first character alone: "-x" passes here and is refused later by nombre, with its
  // line and column.
  const char c = m[0];
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

// Les mots de la ligne suivante qui a quelque chose ; vide à la fin.
std::vector<Mot> suivante(Lignes& f) {
  for (; f.i < f.l.size(); ++f.i) {
    std::vector<Mot> m = mots(f.l[f.i]);
    if (!m.empty()) return m;
  }
  return {};
}

// n points (x y [z [m]] chacun ; dim : les coordonnées, 0 : de 2 à 4 mots),
// la ligne et la colonne du nombre annoncé pour la faute d'un manque.
void points(Lignes& f, ContourCpfg& c, std::size_t n, std::size_t dim, std::size_t ligne,
            std::size_t colonne) {
  // k counts points while f.i counts lines; suivante may move f.i further over empty lines, so the
  // two drift apart. After the last point f.i is one past its line.
  for (std::size_t k = 0; k < n; ++k, ++f.i) {
    const std::vector<Mot> m = suivante(f);
    if (m.empty())
      faute(f, ligne, colonne,
            "le contour annonce " + std::to_string(n) + " points, le fichier n'en donne que " +
                std::to_string(k));
    // With dim 0 two words are enough and the third and fourth are optional; otherwise the word
    // count must equal dim.
    if (m.size() < 2 || (dim && m.size() != dim))
      faute(f, f.i, m[0].colonne, "un point attendu : x y z et sa multiplicit\xE9");
    const double x = nombre(f, m[0]), y = nombre(f, m[1]);
    // z is checked as a number, then dropped: the section is flat.
    if (m.size() > 2) nombre(f, m[2]);
    const double mult = m.size() > 3 && !dim ? nombre(f, m[3], 1, MULTIPLICITE_MAX) : 1;
    // The limit is tested before the copies are added, so a large multiplicity cannot overshoot
    // it. With 99,999 points held, a point of multiplicity 2 is refused.
    if (static_cast<double>(c.points.size()) + mult > POINTS_MAX)
      faute(f, f.i, m[0].colonne,
            "plus de " + std::to_string(static_cast<long>(POINTS_MAX)) +
                " points, multiplicit\xE9s comprises");
    for (int r = 0; r < static_cast<int>(mult); ++r) c.points.push_back({x, y});
  }
}

// Après « cver » : les mots-clés, puis les points.
void moderne(Lignes& f, ContourCpfg& c) {
  // Starts on the line after "cver". A line whose first word is neither points: nor type: is
  // skipped without error.
  for (++f.i;; ++f.i) {
    const std::vector<Mot> m = suivante(f);
    if (m.empty()) faute(f, f.l.size(), 0, "fin du fichier, \xAB points: \xBB attendu");
    const std::string& cle = m[0].texte;
    if (cle == "points:") {
      if (m.size() < 2) faute(f, f.i, f.l[f.i].size(), "le nombre de points attendu");
      // Kept now because f.i moves on: if points run short, the error points at the announced
      // count, not at the end of the file.
      const std::size_t ligne = f.i, colonne = m[1].colonne;
      const auto n = static_cast<std::size_t>(nombre(f, m[1], 1, POINTS_MAX));
      // Le type peut suivre points: ; les points viennent après les mots-clés.
      for (++f.i;; ++f.i) {
        // The break leaves f.i on the first point, or at the end of the file, where points reports
        // the shortage.
        const std::vector<Mot> s = suivante(f);
        if (s.empty() || numerique(s[0].texte)) break;
        if (s[0].texte == "type:" && s.size() > 1) c.ferme = s[1].texte[0] == 'c';
        // markers: k, et ses k lignes, dont rien ne sert ici.
        if (s[0].texte == "markers:" && s.size() > 1)
          f.i += static_cast<std::size_t>(nombre(f, s[1], 0, POINTS_MAX));
      }
      return points(f, c, n, 0, ligne, colonne);
    }
    if (cle == "type:" && m.size() > 1) c.ferme = m[1].texte[0] == 'c';
  }
}

// La forme la plus ancienne : « n dim closed|open », puis n points.
void ancienne(Lignes& f, ContourCpfg& c, const std::vector<Mot>& m) {
  // "4 2 open" gives n = 4, dim = 2 and an open contour; the third word is judged by its first
  // letter, where "c" means closed.
  if (m.size() < 3) faute(f, f.i, 0, "\xAB n dim closed|open \xBB ou \xAB cver \xBB attendu");
  const auto n = static_cast<std::size_t>(nombre(f, m[0], 1, POINTS_MAX));
  const auto dim = static_cast<std::size_t>(nombre(f, m[1], 2, 3));
  c.ferme = m[2].texte[0] == 'c';
  const std::size_t ligne = f.i;
  ++f.i;
  points(f, c, n, dim, ligne, m[0].colonne);
}

using Point = std::array<double, 2>;

// Point of span i at t from 0 to 1, weighted over four consecutive control points. The weights sum
// to 1; at t = 0 they are 1/6, 4/6, 1/6 and 0, so the curve generally passes near a control point,
// not through it.
Point spline(const std::vector<Point>& p, std::size_t i, double t) {
  const double u = 1 - t;
  const double b[4] = {u * u * u / 6, (3 * t * t * t - 6 * t * t + 4) / 6,
                       (-3 * t * t * t + 3 * t * t + 3 * t + 1) / 6, t * t * t / 6};
  Point r{0, 0};
  for (std::size_t k = 0; k < 4; ++k) {
    // The modulo closes the curve: with 5 points, span 4 uses 4, 0, 1, 2. An open contour stops at
    // span size - 4 and never wraps.
    const Point& q = p[(i + k) % p.size()];
    r[0] += b[k] * q[0];
    r[1] += b[k] * q[1];
  }
  return r;
}

}  // namespace

ContourCpfg lis_contour_cpfg(const std::string& texte, const std::string& nom) {
  Lignes f{nom, {}};
  std::size_t k = 0;
  while (k <= texte.size()) {
    std::size_t fin = texte.find('\n', k);
    if (fin == std::string::npos) fin = texte.size();
    std::string l = texte.substr(k, fin - k);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    // A final newline does not create an extra empty line, but empty lines inside the text are
    // kept so that line numbers in errors stay right.
    if (fin < texte.size() || !l.empty()) f.l.push_back(std::move(l));
    k = fin + 1;
  }
  ContourCpfg c;
  const std::vector<Mot> m = suivante(f);
  if (m.empty()) faute(f, 0, 0, "contour vide");
  if (m[0].texte == "cver")
    moderne(f, c);
  else
    ancienne(f, c, m);
  // A closed curve wraps and can do with three points; an open one needs four for its single span.
  // Copies count, so one point of multiplicity 4 passes.
  if (c.points.size() < (c.ferme ? 3u : 4u))
    faute(f, f.i ? f.i - 1 : 0, 0,
          Texte("trop peu de points pour un contour ") + (c.ferme ? "ferm\xE9" : "ouvert") + " : " +
              std::to_string(c.points.size()) + " (multiplicit\xE9s comprises)");
  return c;
}

std::vector<ContourCpfg> lis_contours_cpfg(
    const std::string& dossier, const std::vector<std::pair<std::int32_t, std::string>>& contours,
    Flux* avertissements) {
  std::vector<ContourCpfg> lus;
  for (const auto& [id, nom] : contours) {
    const std::filesystem::path chemin = std::filesystem::path(dossier) / nom;
    std::error_code e;
    std::ifstream in;
    // The error_code overload keeps a failed lookup from throwing, so it ends in the warning like
    // a missing file.
    if (std::filesystem::is_regular_file(chemin, e)) in.open(chemin, std::ios::binary);
    if (!in.is_open() || !in) {
      if (avertissements)
        avertissements->message(Texte("avertissement : ") + Saisie{nom} +
                                " est absent ou illisible ; le contour " + std::to_string(id) +
                                " est le cercle\n");
      continue;
    }
    const std::string texte{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    lus.push_back(lis_contour_cpfg(texte, nom));
    // The result may be shorter than the request, so a contour must be found by its id, not by its
    // position.
    lus.back().id = id;
  }
  return lus;
}

std::vector<std::array<double, 2>> echantillonne_contour(const ContourCpfg* c,
                                                         std::uint32_t cotes) {
  const std::uint32_t n = std::max<std::uint32_t>(cotes, 3);
  std::vector<Point> r(n);
  if (!c) {
    // Starts at (1, 0) and turns counterclockwise.
    for (std::uint32_t k = 0; k < n; ++k)
      r[k] = {std::cos(2 * PI * k / n), std::sin(2 * PI * k / n)};
    return r;
  }
  // La courbe en ligne brisée, et la longueur jusqu'à chacun de ses points.
  const std::vector<Point>& p = c->points;
  // Precondition: an open contour has at least four points, or this unsigned subtraction would
  // wrap around.
  const std::size_t troncons = c->ferme ? p.size() : p.size() - 3;
  std::vector<Point> q;
  std::vector<double> s{0};
  for (std::size_t i = 0; i < troncons; ++i)
    for (int j = i ? 1 : 0; j <= PAS_PAR_TRONCON; ++j) {
      q.push_back(spline(p, i, static_cast<double>(j) / PAS_PAR_TRONCON));
      if (q.size() > 1)
        s.push_back(s.back() +
                    std::hypot(q.back()[0] - q[q.size() - 2][0], q.back()[1] - q[q.size() - 2][1]));
    }
  const double longueur = s.back();
  // A closed curve leaves out the end, which is its start again. For length 6 and n = 4 the
  // targets are 0, 1.5, 3, 4.5 when closed and 0, 2, 4, 6 when open.
  const double pas = longueur / (c->ferme ? n : n - 1);
  std::size_t j = 0;
  for (std::uint32_t k = 0; k < n; ++k) {
    // Targets only grow, so j never needs to go back; its bound keeps j + 1 a valid index even if
    // rounding puts the target past the end.
    const double cible = k * pas;
    while (j + 2 < s.size() && s[j + 1] < cible) ++j;
    const double d = s[j + 1] - s[j];
    // Four equal control points in a row make a span of zero length; t = 0 avoids dividing by it.
    const double t = d > 0 ? std::clamp((cible - s[j]) / d, 0.0, 1.0) : 0;
    r[k] = {q[j][0] + t * (q[j + 1][0] - q[j][0]), q[j][1] + t * (q[j + 1][1] - q[j][1])};
  }
  // Sets the exact end, free of the rounding in k * pas.
  if (!c->ferme) r[n - 1] = q.back();
  // A first point at the origin has no direction to turn from. Otherwise the rotation is about the
  // origin and keeps shape and spacing: (0, 1) gives a = -PI/2 and lands on (1, 0).
  if (c->ferme && (r[0][0] != 0 || r[0][1] != 0)) {
    const double a = -std::atan2(r[0][1], r[0][0]);
    const double ca = std::cos(a), sa = std::sin(a);
    for (Point& v : r) v = {v[0] * ca - v[1] * sa, v[0] * sa + v[1] * ca};
  }
  return r;
}
