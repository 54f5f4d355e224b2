#include "definition/lecture_lsysteme.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "definition/directives.hpp"
#include "definition/lecteurs.hpp"
#include "definition/vue_lsysteme.hpp"

namespace {

// Une ligne : telle qu'écrite (pour les messages) et sans commentaires (les
// commentaires devenus blancs, les colonnes gardées).
struct Ligne {
  std::uint32_t numero;
  std::string brute;
  std::string texte;
};

std::string sans_fin(const std::string& s) {
  std::size_t n = s.size();
  while (n > 0 && (s[n - 1] == '\n' || s[n - 1] == '\r')) --n;
  return s.substr(0, n);
}

bool blanc(char c) { return c == ' ' || c == '\t'; }

// La faute : la ligne, la colonne (à partir de 1), la ligne écrite et un
// repère dessous (les tabulations gardées, pour qu'il tombe juste).
[[noreturn]] void faute(const Ligne& l, std::size_t colonne, const std::string& message) {
  faute_ligne(l.numero, l.brute, colonne, message);
}

// Les commentaires /* */ (sur plusieurs lignes) et // (en début de ligne ou
// après un blanc) deviennent des blancs.
std::vector<Ligne> sans_commentaires(const std::vector<std::string>& lignes) {
  std::vector<Ligne> r;
  bool dedans = false;
  std::size_t ouvert_ligne = 0, ouvert_col = 0;
  for (std::size_t k = 0; k < lignes.size(); ++k) {
    Ligne l{static_cast<std::uint32_t>(k + 1), sans_fin(lignes[k]), {}};
    l.texte = l.brute;
    std::string& t = l.texte;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (dedans) {
        if (t.compare(i, 2, "*/") == 0) {
          t[i] = t[i + 1] = ' ';
          ++i;
          dedans = false;
        } else if (t[i] != '\t') {
          t[i] = ' ';
        }
      } else if (t.compare(i, 2, "/*") == 0) {
        dedans = true;
        ouvert_ligne = r.size();
        ouvert_col = i;
        t[i] = t[i + 1] = ' ';
        ++i;
      } else if (t.compare(i, 2, "//") == 0 && (i == 0 || blanc(t[i - 1]))) {
        for (std::size_t j = i; j < t.size(); ++j)
          if (t[j] != '\t') t[j] = ' ';
        break;
      }
    }
    r.push_back(std::move(l));
  }
  if (dedans) faute(r[ouvert_ligne], ouvert_col, "commentaire /* jamais ferm\xE9");
  return r;
}

std::size_t saute_blancs(const std::string& t, std::size_t i) {
  while (i < t.size() && blanc(t[i])) ++i;
  return i;
}

std::string sans_blancs_autour(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && blanc(s[a])) ++a;
  while (b > a && blanc(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

bool commence(const std::string& t, std::size_t i, std::string_view mot) {
  return t.compare(i, mot.size(), mot) == 0;
}

bool lettre_nom(char c) { return est_lettre(c) || c == '_'; }

// La valeur d'une expression de constantes, qui finit la ligne.
double constante(const Ligne& l, std::size_t i, const LSysteme& ls) {
  Portee p{{}, &ls.constantes};
  Expression e;
  std::size_t fin;
  try {
    fin = e.lis(l.texte, i, p);
  } catch (const FauteSyntaxe& f) {
    faute(l, f.colonne, f.message);
  }
  fin = saute_blancs(l.texte, fin);
  if (fin < l.texte.size()) faute(l, fin, "fin de ligne attendue");
  if (!e.constante())
    faute(l, saute_blancs(l.texte, i), "une constante est attendue (ni param\xE8tre ni tirage)");
  Contexte c;
  return e.evalue(c);
}

// Un nombre entier de 0 à 4294967295 ; refus sinon.
std::uint32_t entier(const Ligne& l, std::size_t i, const LSysteme& ls, const char* quoi) {
  const double v = constante(l, i, ls);
  if (!(v >= 0 && v <= 4294967295.0) || v != std::floor(v))
    faute(l, saute_blancs(l.texte, i),
          std::string(quoi) + " : un entier de 0 \xE0 4294967295 est attendu");
  return static_cast<std::uint32_t>(v);
}

// Le nom d'un module à la colonne i : un octet, ou "@" et un octet.
NomModule nom_module(const Ligne& l, std::size_t& i) {
  const std::string& t = l.texte;
  const char c = t[i];
  if (c == '(' || c == ')' || c == ':' || blanc(c)) faute(l, i, "nom de module attendu");
  if (c == '@') {
    if (i + 1 >= t.size() || blanc(t[i + 1]) || t[i + 1] == '(' || t[i + 1] == ')')
      faute(l, i, "un caract\xE8re est attendu apr\xE8s @");
    i += 2;
    return arobase(static_cast<unsigned char>(t[i - 1]));
  }
  ++i;
  return static_cast<unsigned char>(c);
}

// Après un élément d'une liste entre parenthèses ouverte en « ouverte » :
// vrai si la liste est finie (')' passée), faux après une virgule.
bool fin_de_liste(const Ligne& l, std::size_t& i, std::size_t ouverte) {
  const std::string& t = l.texte;
  i = saute_blancs(t, i);
  if (i >= t.size())
    faute(l, ouverte,
          "parenth\xE8se jamais ferm\xE9"
          "e");
  if (t[i] != ')' && t[i] != ',') faute(l, i, "',' ou ')' attendue");
  return t[i++] == ')';
}

// Les modules de i jusqu'à la fin de la ligne ou devant ":" : chacun son nom
// et ses paramètres, expressions de la portée donnée.
std::vector<ModuleEcrit> modules(const Ligne& l, std::size_t& i, const Portee& p) {
  std::vector<ModuleEcrit> r;
  const std::string& t = l.texte;
  for (;;) {
    i = saute_blancs(t, i);
    if (i >= t.size() || t[i] == ':') return r;
    ModuleEcrit m{nom_module(l, i), {}};
    if (i < t.size() && t[i] == '(') {
      const std::size_t ouverte = i++;
      for (;;) {
        Expression e;
        try {
          i = e.lis(t, i, p);
        } catch (const FauteSyntaxe& f) {
          if (f.colonne >= t.size())
            faute(l, ouverte,
                  "parenth\xE8se jamais ferm\xE9"
                  "e");
          faute(l, f.colonne, f.message);
        }
        m.parametres.push_back(std::move(e));
        if (fin_de_liste(l, i, ouverte)) break;
      }
      if (m.parametres.size() > 255) faute(l, ouverte, "255 param\xE8tres au plus");
    } else if (i < t.size() && t[i] == ')') {
      faute(l, i, "')' sans '('");
    }
    r.push_back(std::move(m));
  }
}

// L'axiome : des modules aux paramètres constants.
void lis_axiome(const Ligne& l, std::size_t i, LSysteme& ls) {
  Portee p{{}, &ls.constantes};
  std::vector<ModuleEcrit> ms = modules(l, i, p);
  if (i < l.texte.size()) faute(l, i, "':' inattendu dans l'axiome");
  ls.axiome = {};
  for (ModuleEcrit& m : ms) {
    ls.axiome.noms.push_back(m.nom);
    ls.axiome.nombres.push_back(static_cast<std::uint8_t>(m.parametres.size()));
    for (Expression& e : m.parametres) {
      if (!e.constante()) faute(l, i, "l'axiome ne tire pas au hasard");
      Contexte c;
      ls.axiome.valeurs.push_back(e.evalue(c));
    }
  }
}

// Un module d'un prédécesseur ou d'un contexte : son nom et ses paramètres
// formels, rangés dans formels, leurs colonnes dans colonnes.
ModuleMotif motif(const Ligne& l, std::size_t& i, std::vector<std::string>& formels,
                  std::vector<std::size_t>& colonnes) {
  const std::string& t = l.texte;
  ModuleMotif m{nom_module(l, i), 0};
  if (i < t.size() && t[i] == '(') {
    const std::size_t ouverte = i++;
    for (;;) {
      i = saute_blancs(t, i);
      const std::size_t debut = i;
      while (i < t.size() && (lettre_nom(t[i]) || (i > debut && est_chiffre(t[i])))) ++i;
      if (i == debut)
        faute(l, i,
              i >= t.size() ? "parenth\xE8se jamais ferm\xE9"
                              "e"
                            : "nom de param\xE8tre attendu");
      const std::string nom = t.substr(debut, i - debut);
      formels.push_back(nom);
      colonnes.push_back(debut);
      ++m.arite;
      if (fin_de_liste(l, i, ouverte)) break;
    }
  }
  return m;
}

bool fleche(const std::string& t, std::size_t i) {
  return commence(t, i, "->") || commence(t, i, "-->");
}

// Le côté gauche d'une production : [CG <] PRED [> CD], jusqu'à ":" ou la
// flèche ; chaque contexte est une suite de modules, ou "*" pour aucun.
// Rend les paramètres formels dans l'ordre : prédécesseur, gauche, droite.
std::vector<std::string> cote_gauche(const Ligne& l, std::size_t& i, Production& pr) {
  const std::string& t = l.texte;
  struct Morceau {
    std::vector<ModuleMotif> modules;
    std::vector<std::string> formels;
    std::vector<std::size_t> colonnes, colonnes_formels;
    bool etoile = false;
  };
  Morceau m[3];  // gauche, prédécesseur, droite
  int k = 1;
  bool vu_inf = false;
  for (;;) {
    i = saute_blancs(t, i);
    if (i >= t.size() || t[i] == ':' || fleche(t, i)) break;
    if (t[i] == '<' && !vu_inf && k == 1 && m[2].modules.empty()) {
      // Ce qui précède était le contexte gauche.
      m[0] = std::move(m[1]);
      m[1] = {};
      vu_inf = true;
      ++i;
    } else if (t[i] == '>' && k == 1) {
      k = 2;
      ++i;
    } else if (t[i] == '*' && (i + 1 >= t.size() || blanc(t[i + 1]) || t[i + 1] == '<' ||
                               t[i + 1] == '>' || t[i + 1] == ':' || fleche(t, i + 1))) {
      m[k].etoile = true;
      m[k].colonnes.push_back(i++);
    } else {
      m[k].colonnes.push_back(i);
      m[k].modules.push_back(motif(l, i, m[k].formels, m[k].colonnes_formels));
    }
  }
  // Le prédécesseur : un seul module.
  if (m[1].modules.empty() || m[1].etoile)
    faute(l, m[1].colonnes.empty() ? i : m[1].colonnes[0], "nom de module attendu");
  if (m[1].modules.size() > 1) faute(l, m[1].colonnes[1], "'-->' attendue");
  for (int c : {0, 2}) {
    if (m[c].etoile && (m[c].modules.size() > 0 || m[c].colonnes.size() > 1))
      faute(l, m[c].colonnes[0], "'*' seul ou des modules, pas les deux");
    for (std::size_t j = 0; j < m[c].modules.size(); ++j) {
      const NomModule n = m[c].modules[j].nom;
      if (c == 0 && (n == '[' || n == ']'))
        faute(l, m[c].colonnes[j], "pas de crochet dans le contexte gauche");
    }
  }
  pr.nom = m[1].modules[0].nom;
  pr.arite = m[1].modules[0].arite;
  pr.gauche = std::move(m[0].modules);
  pr.droite = std::move(m[2].modules);
  std::vector<std::string> formels;
  std::vector<std::size_t> colonnes;
  for (int c : {1, 0, 2}) {
    formels.insert(formels.end(), m[c].formels.begin(), m[c].formels.end());
    colonnes.insert(colonnes.end(), m[c].colonnes_formels.begin(), m[c].colonnes_formels.end());
  }
  // Un nom ne sert qu'une fois par production ; la faute est à sa seconde
  // apparition dans la ligne.
  for (std::size_t a = 0; a < formels.size(); ++a)
    for (std::size_t b = a + 1; b < formels.size(); ++b)
      if (formels[a] == formels[b])
        faute(l, std::max(colonnes[a], colonnes[b]),
              "param\xE8tre formel en double : " + formels[a]);
  return formels;
}

// Les énoncés du bloc, sans leurs deux-points, pour proposer le plus proche
// d'un mot mal écrit (la casse compte).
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

// La fin d'un mot qui commence en i : une lettre (après un # s'il est
// permis), puis lettres, chiffres, _ et - ; i s'il n'y en a pas.
std::size_t fin_mot(const std::string& t, std::size_t i, bool diese) {
  std::size_t j = diese && i < t.size() && t[i] == '#' ? i + 1 : i;
  if (j >= t.size() || !est_lettre(t[j])) return i;
  while (j < t.size() && (lettre_nom(t[j]) || est_chiffre(t[j]) || t[j] == '-')) ++j;
  return j;
}

// Un énoncé écrit sans ses deux-points, qui finit en fin : la faute est à
// leur place, ou sur un ';' ou un '=' écrit à la place.
[[noreturn]] void deux_points_attendus(std::uint32_t numero, const std::string& brute,
                                       const std::string& t, std::size_t fin,
                                       const std::string& mot) {
  const std::size_t k = saute_blancs(t, fin);
  if (k < t.size() && (t[k] == ';' || t[k] == '='))
    faute_ligne(numero, brute, k, "':' attendu apr\xE8s " + mot + ", pas '" + t[k] + "'");
  faute_ligne(numero, brute, fin, "':' attendu apr\xE8s " + mot);
}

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
  deux_points_attendus(l.numero, l.brute, t, fin, mot);
}

void lis_production(const Ligne& l, std::size_t i, LSysteme& ls,
                    std::vector<Production>& productions) {
  const std::string& t = l.texte;
  // Sans flèche sur la ligne, ce n'est pas une production : un énoncé mal
  // écrit, ou que Brolix ne connaît pas, le dit à sa place.
  if (t.find("->") == std::string::npos) sans_fleche(l, i);
  Production pr;
  pr.ligne = l.numero;
  Portee p{cote_gauche(l, i, pr), &ls.constantes};
  if (i < t.size() && t[i] == ':') {
    i = saute_blancs(t, i + 1);
    if (i < t.size() && t[i] == '*') {
      ++i;
    } else {
      Expression c;
      try {
        i = c.lis(t, i, p);
      } catch (const FauteSyntaxe& f) {
        faute(l, f.colonne, f.message);
      }
      pr.condition = std::move(c);
    }
    i = saute_blancs(t, i);
  }
  if (commence(t, i, "-->"))
    i += 3;
  else if (commence(t, i, "->"))
    i += 2;
  else
    faute(l, i, "'-->' attendue");
  i = saute_blancs(t, i);
  if (i < t.size() && t[i] == '*' && (i + 1 >= t.size() || blanc(t[i + 1]) || t[i + 1] == ':')) {
    ++i;  // rien : le module disparaît
  } else {
    pr.successeur = modules(l, i, p);
  }
  i = saute_blancs(t, i);
  if (i < t.size() && t[i] == ':') {
    Expression q;
    try {
      i = q.lis(t, i + 1, p);
    } catch (const FauteSyntaxe& f) {
      faute(l, f.colonne, f.message);
    }
    pr.probabilite = std::move(q);
    i = saute_blancs(t, i);
  }
  if (i < t.size()) faute(l, i, "fin de ligne attendue");
  productions.push_back(std::move(pr));
}

// ignore: (ces modules ne comptent pas dans les contextes) ou consider:
// (seuls ceux-là comptent) ; les crochets comptent toujours.
void lis_compte(const Ligne& l, std::size_t i, LSysteme& ls, Flux& echo) {
  const std::string& t = l.texte;
  const std::size_t debut = i;
  if (t[i] == '#') ++i;
  const bool ignore = commence(t, i, "ignore:");
  i += ignore ? 7 : 9;
  if (!ls.compte.empty() && ls.considere != !ignore)
    faute(l, debut, "ignore: et consider: ne vont pas ensemble");
  if (ls.compte.empty()) ls.compte.assign(NOMS_MODULES, ignore);
  ls.considere = !ignore;
  std::string liste;
  for (i = saute_blancs(t, i); i < t.size(); i = saute_blancs(t, i)) {
    const NomModule n = nom_module(l, i);
    if (i < t.size() && t[i] == '(') faute(l, i, "des noms de modules seuls, sans param\xE8tres");
    ls.compte[n] = !ignore;
    liste += " " + texte_nom(n);
  }
  echo.texte(std::string(ignore ? "Ignor\xE9s dans les contextes :"
                                : "Seuls comptent dans les contextes :") +
             liste + "\n");
}

// Le nombre de paramètres de chaque module de l'axiome doit être celui
// d'une de ses productions, s'il en a.
void verifie_axiome(const Ligne& l, const LSysteme& ls) {
  for (std::size_t k = 0; k < ls.axiome.noms.size(); ++k) {
    bool a_production = false, meme = false;
    for (const Production& p : ls.productions)
      if (p.nom == ls.axiome.noms[k]) {
        a_production = true;
        meme = meme || p.arite == ls.axiome.nombres[k];
      }
    if (a_production && !meme)
      faute(l, saute_blancs(l.texte, l.texte.find(':') + 1),
            "le module " + texte_nom(ls.axiome.noms[k]) + " de l'axiome a " +
                std::to_string(ls.axiome.nombres[k]) +
                " param\xE8tre(s), aucune de ses productions ce nombre");
  }
}

std::string resserre(std::string_view s) {
  std::string r;
  bool b = false;
  for (char c : sans_blancs_autour(s)) {
    if (blanc(c)) {
      if (!b) r += ' ';
      b = true;
    } else {
      r += c;
      b = false;
    }
  }
  return r;
}

}  // namespace

std::string texte_nom(NomModule n) {
  if (n >= 256) return std::string("@") + static_cast<char>(n - 256);
  return std::string(1, static_cast<char>(n));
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
    faute_ligne(numero, t, i, ecrit + " : mot inconnu ; voulez-vous dire lsystem: ?");
  deux_points_attendus(numero, t, t, fin, "lsystem");
}

}  // namespace

Detecteur::Verdict Detecteur::voit(const std::string& ligne) {
  const std::string t = sans_fin(ligne);
  ++lignes_;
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

void lis_lsysteme(const std::vector<std::string>& brutes, LSysteme& ls, Flux& echo,
                  Flux* avertissements) {
  const std::vector<Ligne> lignes = sans_commentaires(brutes);
  enum { avant, dedans, homomorphisme, apres } etat = avant;
  ls.vue.angle1 = 45;
  const Ligne* ligne_axiome = nullptr;
  for (const Ligne& l : lignes) {
    const std::string& t = l.texte;
    const std::size_t i = saute_blancs(t, 0);
    if (i >= t.size()) continue;
    if (etat == apres) {
      lis_vue(l.numero, l.brute, l.texte, ls, echo);
      continue;
    }
    if (commence(t, i, "#define")) {
      std::size_t j = saute_blancs(t, i + 7);
      const std::size_t debut = j;
      while (j < t.size() && (lettre_nom(t[j]) || (j > debut && est_chiffre(t[j])))) ++j;
      if (j == debut || j == i + 7) faute(l, j, "nom de constante attendu");
      const std::string nom = t.substr(debut, j - debut);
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
        changee = std::bit_cast<std::uint64_t>(deja->second) != std::bit_cast<std::uint64_t>(v);
        deja->second = v;
      }
      char g[32];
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
    } else if (commence(t, i, "#ignore:") || commence(t, i, "ignore:") ||
               commence(t, i, "#consider:") || commence(t, i, "consider:")) {
      lis_compte(l, i, ls, echo);
    } else if (etat == avant) {
      if (!commence(t, i, "lsystem:")) faute(l, i, "'lsystem:' attendu");
      ls.etiquette = sans_blancs_autour(std::string_view(t).substr(i + 8));
      echo.texte("L-syst\xE8me ");
      echo.saisie(ls.etiquette);
      echo.car('\n');
      etat = dedans;
    } else if (commence(t, i, "seed:")) {
      ls.vue.nature.graine = entier(l, i + 5, ls, "graine");
      echo.texte(
          "Graine du hasard d\xE9"
          "finie \xE0 ");
      echo.entier(*ls.vue.nature.graine);
      echo.car('\n');
    } else if (commence(t, i, "derivation length:")) {
      ls.longueur = entier(l, i + 18, ls, "longueur de d\xE9rivation");
      echo.texte("Niveau de recurrence defini \xE0 ");
      echo.entier(ls.longueur);
      echo.car('\n');
    } else if (commence(t, i, "axiom:")) {
      lis_axiome(l, i + 6, ls);
      ligne_axiome = &l;
      echo.texte("inscription de l'axiome ");
      echo.saisie(resserre(std::string_view(t).substr(i + 6)));
      echo.car('\n');
    } else if (commence(t, i, "homomorphism") && etat == dedans) {
      std::size_t j = i + 12;
      if (j < t.size() && t[j] == ':') ++j;
      if (saute_blancs(t, j) < t.size()) faute(l, saute_blancs(t, j), "fin de ligne attendue");
      echo.texte("Homomorphisme\n");
      etat = homomorphisme;
    } else if (commence(t, i, "decomposition")) {
      faute(l, i, "decomposition : cette section n'est pas lue par Brolix");
    } else if (commence(t, i, "maximum depth:")) {
      if (etat != homomorphisme) faute(l, i, "maximum depth: ne vaut que dans l'homomorphisme");
      ls.profondeur_homomorphisme = entier(l, i + 14, ls, "profondeur de l'homomorphisme");
      if (ls.profondeur_homomorphisme == 0)
        faute(l, saute_blancs(t, i + 14), "profondeur de l'homomorphisme : au moins 1");
      echo.texte(
          "Profondeur de l'homomorphisme d\xE9"
          "finie \xE0 ");
      echo.entier(ls.profondeur_homomorphisme);
      echo.car('\n');
    } else if (commence(t, i, "endlsystem")) {
      if (saute_blancs(t, i + 10) < t.size())
        faute(l, saute_blancs(t, i + 10), "fin de ligne attendue");
      etat = apres;
    } else {
      // Tout autre énoncé du bloc est une production ; sans flèche, la
      // faute le dit là où elle manque.
      if (etat == homomorphisme) {
        lis_production(l, i, ls, ls.homomorphisme);
        if (ls.homomorphisme.back().contexte()) faute(l, i, "pas de contexte dans l'homomorphisme");
      } else {
        lis_production(l, i, ls, ls.productions);
      }
      echo.texte("Production ");
      echo.saisie(resserre(t));
      echo.car('\n');
    }
  }
  if (etat == avant) echec("Fichier sans 'lsystem:'\n");
  if (etat == dedans || etat == homomorphisme) echec("Fichier sans 'endlsystem'\n");
  if (ligne_axiome) verifie_axiome(*ligne_axiome, ls);
}

void resume_lsysteme(Flux& out, const LSysteme& l) {
  out.texte("\n\nResume du L-systeme\n\nL-systeme : ");
  out.saisie(l.etiquette);
  out.texte("\nLongueur de derivation : ");
  out.entier(l.longueur);
  out.texte("\nModules de l'axiome : ");
  out.entier(static_cast<std::uint32_t>(l.axiome.noms.size()));
  out.texte("\nProductions : ");
  out.entier(static_cast<std::uint32_t>(l.productions.size()));
  out.car('\n');
  // Ce que la notation ajoute, seulement s'il sert.
  if (l.contextuel()) out.texte("Contextes : derivation niveau par niveau\n");
  if (!l.homomorphisme.empty()) {
    out.texte("Productions de l'homomorphisme : ");
    out.entier(static_cast<std::uint32_t>(l.homomorphisme.size()));
    out.texte(", profondeur ");
    out.entier(l.profondeur_homomorphisme);
    out.car('\n');
  }
  resume_vue(out, l);
}
