#include "definition/lecture_enonces.hpp"

#include "base/flux.hpp"
#include "definition/directives.hpp"
#include "definition/lecteurs.hpp"
#include "definition/lecture_lsysteme.hpp"
#include "definition/lecture_modules.hpp"
#include "definition/vue_lsysteme.hpp"

namespace livres {

// Les énoncés du bloc, sans leurs deux-points, pour proposer le plus proche
// d'un mot mal écrit (la casse compte).
namespace {

constexpr std::string_view ENONCES[] = {
    "seed",       "derivation length", "axiom",  "homomorphism", "decomposition", "maximum depth",
    "endlsystem", "#define",           "ignore", "consider",     "#ignore",       "#consider"};

// L'énoncé tel qu'il s'écrit : ceux-ci sans deux-points.
std::string ecrit(std::string_view enonce) {
  const bool seul = enonce == "homomorphism" || enonce == "decomposition" ||
                    enonce == "endlsystem" || enonce == "#define";
  return std::string(enonce) + (seul ? "" : ":");
}

std::string proposition(const Proches& p) {
  std::vector<std::string> ecrits;
  for (std::string_view m : p.mots) ecrits.push_back(ecrit(m));
  return voulez_vous_dire(std::vector<std::string_view>(ecrits.begin(), ecrits.end()));
}

}  // namespace

// Une ligne du bloc sans flèche n'est pas une production. Si elle commence
// par un énoncé à deux lettres près (endlsytem, derivation lenght:), ou par
// un énoncé sans ses deux-points (axiom F, seed 3), la faute le dit au
// début du mot ou à la place des deux-points ; par une directive de la vue,
// qu'elle ne vaut qu'après endlsystem. Des mots suivis de ':' sont un
// énoncé inconnu, avec le plus proche s'il y en a un.
void sans_fleche(const Ligne& l, std::size_t i) {
  const std::string& t = l.texte;
  // Le premier mot, ou les deux premiers (derivation length, maximum depth).
  const std::size_t a = fin_mot(t, i, true);
  std::string mot = t.substr(i, a - i);
  std::size_t fin = a;
  Proches p;
  if (a > i) {
    p = mots_proches(mot, ENONCES);
    const std::size_t b = saute_blancs(t, a);
    const std::size_t c = fin_mot(t, b, false);
    if (c > b) {
      const std::string deux = mot + " " + t.substr(b, c - b);
      Proches q = mots_proches(deux, ENONCES);
      if (q.distance < p.distance) {
        p = std::move(q);
        mot = deux;
        fin = c;
      }
    }
  }
  // Lu tel quel, un énoncé sans deux-points (homomorphism) est à sa place
  // ailleurs, ou déjà ouvert : rien de plus à en dire.
  if (p.distance == 0 && ecrit(p.mots[0]) == mot) p = {};
  std::size_t j = i;
  while (j < t.size() && (lettre_nom(t[j]) || t[j] == ' ' || t[j] == '\t')) ++j;
  if (j < t.size() && t[j] == ':' && j - i >= 2 && lettre_nom(t[i]) && lettre_nom(t[i + 1]))
    faute(l, i,
          "\xE9"
          "nonc\xE9 inconnu : " +
              t.substr(i, j + 1 - i) + (p.mots.empty() ? "" : " ; " + proposition(p)));
  if (p.mots.empty()) {
    if (a > i && directive_de_vue(t.substr(i, a - i)))
      faute(l, i,
            t.substr(i, a - i) + " : directive de la vue, qui ne vaut qu'apr\xE8s endlsystem");
    return;
  }
  if (p.distance > 0) faute(l, i, mot + " : mot inconnu ; " + proposition(p));
  deux_points_attendus(l.numero, t, fin, mot);
}

// ignore: (ces modules ne comptent pas dans les contextes) ou consider:
// (seuls ceux-là comptent) ; les crochets comptent toujours.
void lis_compte(const Ligne& l, std::size_t debut, std::size_t i, bool ignore, LSysteme& ls,
                Flux& echo) {
  if (!ls.compte.empty() && ls.considere != !ignore)
    faute(l, debut, "ignore: et consider: ne vont pas ensemble");
  if (ls.compte.empty()) ls.compte.assign(NOMS_MODULES, ignore);
  ls.considere = !ignore;
  std::string liste;
  for (Lexeme x = lexeme(l, i); x.sorte != Lex::fin; x = lexeme(l, i)) {
    i = x.debut;
    const NomModule n = nom_module(l, i);
    const Lexeme y = lexeme(l, i);
    if (y.sorte == Lex::par_ouvrante && colle(y, i))
      faute(l, y, "des noms de modules seuls, sans param\xE8tres");
    ls.compte[n] = !ignore;
    liste += " " + texte_nom(n);
  }
  echo.texte(std::string(ignore ? "Ignor\xE9s dans les contextes :"
                                : "Seuls comptent dans les contextes :") +
             liste + "\n");
}

// Le nombre de paramètres de chaque module de l'axiome doit être celui
// d'une de ses productions, s'il en a.
void verifie_axiome(const Ligne& l, std::size_t i, const LSysteme& ls) {
  for (std::size_t k = 0; k < ls.axiome.noms.size(); ++k) {
    bool a_production = false, meme = false;
    for (const Production& p : ls.productions)
      if (p.nom == ls.axiome.noms[k]) {
        a_production = true;
        meme = meme || p.arite == ls.axiome.nombres[k];
      }
    if (a_production && !meme)
      faute(l, lexeme(l, i),
            "le module " + texte_nom(ls.axiome.noms[k]) + " de l'axiome a " +
                std::to_string(ls.axiome.nombres[k]) +
                " param\xE8tre(s), aucune de ses productions ce nombre");
  }
}

namespace {

// La première ligne qui décide commence par un mot à deux lettres près de
// lsystem (lsytem:, lsystem sans ses deux-points) : l'autre notation ne
// connaît pas ce mot et la refuserait ; la faute le dit à sa place.
void lsystem_mal_ecrit(std::uint32_t numero, const std::string& t, std::size_t i) {
  const std::size_t fin = fin_mot(t, i, false);
  constexpr std::string_view LSYSTEM[] = {"lsystem"};
  const Proches p = mots_proches(std::string_view(t).substr(i, fin - i), LSYSTEM);
  if (p.mots.empty()) return;
  // La ligne comme l'autre notation la lit (ce qui précède sur la ligne
  // ne peut être qu'un commentaire, qu'elle aurait refusé avant).
  std::string propre;
  nettoie(t.c_str() + i, propre);
  char mot[LONGUEUR_MAX + 1];
  lis_mot(propre.c_str(), mot);
  if (propre.size() < 2 || propre[1] == ' ' || analyze_clef(mot) != 255) return;
  const std::string ecrit = t.substr(i, fin - i);
  if (p.distance > 0)
    throw Echec(ecrit + " : mot inconnu ; voulez-vous dire lsystem: ?",
                {numero, static_cast<std::uint32_t>(i)});
  deux_points_attendus(numero, t, fin, "lsystem");
}

}  // namespace

}  // namespace livres

using namespace livres;

Detecteur::Verdict Detecteur::voit(const std::string& ligne) {
  const std::string t = sans_fin(ligne);
  ++lignes_;
  try {
    return decide(t);
  } catch (const Echec& f) {
    if (f.sorte == Echec::arret) throw;
    faute_lue(f, t);
  }
}

Detecteur::Verdict Detecteur::decide(const std::string& t) {
  std::size_t i = 0;
  for (;;) {
    if (dans_commentaire_) {
      const std::size_t f = t.find("*/", i);
      if (f == std::string::npos) return inconnu;
      dans_commentaire_ = false;
      i = f + 2;
    }
    i = saute_blancs(t, i);
    if (i >= t.size()) return inconnu;
    if (commence(t, i, "/*")) {
      dans_commentaire_ = true;
      i += 2;
      continue;
    }
    if (commence(t, i, "//") || t[i] == '#' || t[i] == '%') return inconnu;
    if (commence(t, i, "lsystem:")) return lsysteme;
    lsystem_mal_ecrit(lignes_, t, i);
    return ancien;
  }
}
