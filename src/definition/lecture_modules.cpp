#include "definition/lecture_modules.hpp"

#include <algorithm>
#include <cmath>

#include "definition/alphabet.hpp"
#include "definition/lecteurs.hpp"
#include "definition/lecture_enonces.hpp"

namespace livres {

// La valeur d'une expression de constantes, qui finit la ligne.
double constante(const Ligne& l, std::size_t i, const LSysteme& ls) {
  Portee p{{}, &ls.constantes};
  Expression e;
  std::size_t fin = saute_blancs(l.texte, e.lis(l.texte, i, p, l.numero));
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

// Le nom d'un module à la colonne i, lu par l'alphabet : un caractère, "@"
// et un caractère, ou "@" et deux lettres de la table (@Gs).
NomModule nom_module(const Ligne& l, std::size_t& i) {
  const std::size_t debut = i;
  const NomModule n = lis_nom_module(l.texte, i);
  if (n == PAS_DE_NOM)
    faute(
        l, debut,
        l.texte[debut] == '@' ? "un caract\xE8re est attendu apr\xE8s @" : "nom de module attendu");
  return n;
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
          i = e.lis(t, i, p, l.numero);
        } catch (const FauteLangage& f) {
          // Au bout de la ligne, c'est la parenthèse qui manque.
          if (f.position.colonne >= t.size())
            faute(l, ouverte,
                  "parenth\xE8se jamais ferm\xE9"
                  "e");
          throw;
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
    if (m[c].etoile && (!m[c].modules.empty() || m[c].colonnes.size() > 1))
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
      i = c.lis(t, i, p, l.numero);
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
    i = q.lis(t, i + 1, p, l.numero);
    pr.probabilite = std::move(q);
    i = saute_blancs(t, i);
  }
  if (i < t.size()) faute(l, i, "fin de ligne attendue");
  productions.push_back(std::move(pr));
}

}  // namespace livres
