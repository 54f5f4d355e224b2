#include "definition/lecture_modules.hpp"

#include <algorithm>
#include <cmath>

#include "definition/alphabet.hpp"
#include "definition/lecteurs.hpp"
#include "definition/lecture_enonces.hpp"
#include "definition/lecture_entete.hpp"

namespace livres {

// La valeur d'une expression de constantes, qui finit la ligne.
double constante(const Ligne& l, std::size_t i, const LSysteme& ls) {
  Portee p{{}, &ls.constantes};
  Expression e;
  const Lexeme fin = lexeme(l, e.lis(l.texte, i, p, l.numero), Mode::expression);
  if (fin.sorte != Lex::fin) faute(l, fin, "fin de ligne attendue");
  if (!e.constante())
    faute(l, lexeme(l, i, Mode::expression),
          "une constante est attendue (ni param\xE8tre ni tirage)");
  Contexte c;
  return e.evalue(c);
}

// Un nombre entier de 0 à 4294967295 ; refus sinon.
std::uint32_t entier(const Ligne& l, std::size_t i, const LSysteme& ls, const char* quoi) {
  const double v = constante(l, i, ls);
  if (!(v >= 0 && v <= 4294967295.0) || v != std::floor(v))
    faute(l, lexeme(l, i, Mode::expression),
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
  // En mode modules (le plus court à lire) : ')' ou le module ','.
  const Lexeme x = lexeme(l, i);
  if (x.sorte == Lex::fin)
    faute(l, ouverte,
          "parenth\xE8se jamais ferm\xE9"
          "e");
  const bool virgule = x.sorte == Lex::module && x.texte == ",";
  if (x.sorte != Lex::par_fermante && !virgule) faute(l, x, "',' ou ')' attendue");
  i = apres(x);
  return !virgule;
}

// Les paramètres d'un module écrit, de la parenthèse ouverte en i :
// expressions de la portée donnée.
void parametres(const Ligne& l, std::size_t& i, const Portee& p, ModuleEcrit& m) {
  const std::size_t ouverte = i++;
  for (;;) {
    Expression e;
    try {
      i = e.lis(l.texte, i, p, l.numero);
    } catch (const Echec& f) {
      // Au bout de la ligne, c'est la parenthèse qui manque.
      if (f.sorte != Echec::arret && f.position.colonne >= l.texte.size())
        faute(l, ouverte,
              "parenth\xE8se jamais ferm\xE9"
              "e");
      throw;
    }
    m.parametres.push_back(std::move(e));
    if (fin_de_liste(l, i, ouverte)) break;
  }
  if (m.parametres.size() > 255) faute(l, ouverte, "255 param\xE8tres au plus");
}

// Les modules de i jusqu'à la fin de la ligne ou devant ":" : chacun son nom
// et, entre parenthèses collées au nom, ses paramètres.
std::vector<ModuleEcrit> modules(const Ligne& l, std::size_t& i, const Portee& p) {
  std::vector<ModuleEcrit> r;
  Lexeme x = lexeme(l, i);
  for (;;) {
    i = x.debut;
    if (x.sorte == Lex::fin || x.sorte == Lex::deux_points) return r;
    ModuleEcrit m{nom_module(l, i), {}};
    x = lexeme(l, i);  // après le nom : ses paramètres, ou le module suivant
    if (x.sorte == Lex::par_ouvrante && colle(x, i)) {
      parametres(l, i, p, m);
      x = lexeme(l, i);
    } else if (x.sorte == Lex::par_fermante && colle(x, i)) {
      faute(l, x, "')' sans '('");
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
  ModuleMotif m{nom_module(l, i), 0};
  const Lexeme y = lexeme(l, i);
  if (y.sorte != Lex::par_ouvrante || !colle(y, i)) return m;
  const std::size_t ouverte = i++;
  for (;;) {
    const Lexeme n = lexeme(l, i, Mode::expression);
    if (!nom_libre(n.sorte))
      faute(l, n,
            n.sorte == Lex::fin ? "parenth\xE8se jamais ferm\xE9"
                                  "e"
                                : "nom de param\xE8tre attendu");
    formels.emplace_back(n.texte);
    colonnes.push_back(n.debut);
    ++m.arite;
    i = apres(n);
    if (fin_de_liste(l, i, ouverte)) break;
  }
  return m;
}

bool fleche(Lex s) { return s == Lex::fleche || s == Lex::fleche_courte; }

// Un '*' seul est un contexte vide : suivi d'un blanc, de la fin, ou collé
// à ce qui finit le contexte ; "*(" ou "*F" sont des modules.
bool vide_seul(const Ligne& l, const Lexeme& etoile) {
  const Lexeme y = lexeme(l, apres(etoile));
  return y.sorte == Lex::fin || !colle(y, apres(etoile)) || y.sorte == Lex::inf ||
         y.sorte == Lex::sup || y.sorte == Lex::deux_points || fleche(y.sorte);
}

// Le côté gauche d'une production : [CG <] PRED [> CD], jusqu'à ":" ou la
// flèche ; chaque contexte est une suite de modules, ou "*" pour aucun.
// Rend les paramètres formels dans l'ordre : prédécesseur, gauche, droite.
std::vector<std::string> cote_gauche(const Ligne& l, std::size_t& i, Production& pr) {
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
    const Lexeme x = lexeme(l, i);
    i = x.debut;
    if (x.sorte == Lex::fin || x.sorte == Lex::deux_points || fleche(x.sorte)) break;
    if (x.sorte == Lex::inf && !vu_inf && k == 1 && m[2].modules.empty()) {
      // Ce qui précède était le contexte gauche.
      m[0] = std::move(m[1]);
      m[1] = {};
      vu_inf = true;
      i = apres(x);
    } else if (x.sorte == Lex::sup && k == 1) {
      k = 2;
      i = apres(x);
    } else if (x.sorte == Lex::vide && vide_seul(l, x)) {
      m[k].etoile = true;
      m[k].colonnes.push_back(x.debut);
      i = apres(x);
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

// Vrai si la ligne a une flèche : un lexème '->' ou '-->', ou un "->" dont
// le '-' suit un '@' ("@->" : le module @- puis '>'), qui a toujours compté.
bool a_une_fleche(const Ligne& l, std::size_t i) {
  Lexique lx(l.texte, i, l.numero);
  for (Lexeme x = lx.prend(Mode::modules); x.sorte != Lex::fin; x = lx.prend(Mode::modules)) {
    if (fleche(x.sorte)) return true;
    if (x.texte == "@-" && lx.voit(Mode::modules).sorte == Lex::sup &&
        colle(lx.voit(Mode::modules), apres(x)))
      return true;
  }
  return false;
}

// Le successeur : "*" seul (suivi d'un blanc, de la fin ou de ':') pour
// aucun module, ou des modules.
void successeur(const Ligne& l, std::size_t& i, const Portee& p, Production& pr) {
  const Lexeme x = lexeme(l, i);
  const Lexeme y = lexeme(l, apres(x));
  if (x.sorte == Lex::vide &&
      (y.sorte == Lex::fin || !colle(y, apres(x)) || y.sorte == Lex::deux_points)) {
    i = apres(x);  // rien : le module disparaît
  } else {
    pr.successeur = modules(l, i, p);
  }
}

void lis_production(const Ligne& l, std::size_t i, LSysteme& ls,
                    std::vector<Production>& productions) {
  // Sans flèche sur la ligne, ce n'est pas une production : un énoncé mal
  // écrit, ou que Brolix ne connaît pas, le dit à sa place.
  if (!a_une_fleche(l, i)) sans_fleche(l, i);
  Production pr;
  pr.ligne = l.numero;
  Portee p{cote_gauche(l, i, pr), &ls.constantes};
  Lexeme x = lexeme(l, i);
  if (x.sorte == Lex::deux_points) {
    const Lexeme y = lexeme(l, apres(x));
    if (y.sorte == Lex::vide) {
      i = apres(y);
    } else {
      Expression c;
      i = c.lis(l.texte, y.debut, p, l.numero);
      pr.condition = std::move(c);
    }
    x = lexeme(l, i);
  }
  if (!fleche(x.sorte)) faute(l, x, "'-->' attendue");
  i = apres(x);
  successeur(l, i, p, pr);
  x = lexeme(l, i);
  if (x.sorte == Lex::deux_points) {
    Expression q;
    i = q.lis(l.texte, apres(x), p, l.numero);
    pr.probabilite = std::move(q);
    x = lexeme(l, i);
  }
  if (x.sorte != Lex::fin) faute(l, x, "fin de ligne attendue");
  productions.push_back(std::move(pr));
}

}  // namespace livres
