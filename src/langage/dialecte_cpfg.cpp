// Le dialecte cpfg du compilateur (compilateur_interne) : ses noms créés à
// la première rencontre, ses tableaux à deux dimensions et bornés, ses
// affectations de paramètres formels, ses fonctions et le nombre de leurs
// arguments qui n'avertit que.
#include <cstring>

#include "langage/compilateur_interne.hpp"
#include "langage/format.hpp"

namespace langage_interne {

namespace {

// Les fonctions propres à cpfg : le nom, l'instruction, les arguments,
// l'opérande (l'axe d'une courbe).
struct FonctionCpfg {
  const char* nom;
  Op op;
  unsigned arite;
  std::uint32_t n;
};
constexpr FonctionCpfg FONCTIONS_CPFG[] = {
    {"srand", Op::SRAND, 1, 0},   {"bran", Op::BRAN, 2, 0},       {"biran", Op::BIRAN, 2, 0},
    {"func", Op::FUNC, 2, 0},     {"curveX", Op::COURBE, 2, 0},   {"curveY", Op::COURBE, 2, 1},
    {"curveZ", Op::COURBE, 2, 2}, {"curveGAL", Op::COURBE, 1, 3}, {"stop", Op::STOP, 1, 0},
};

const Globales::Nom* globale(const Noms& noms, std::string_view n) {
  if (noms.globales)
    for (const Globales::Nom& g : noms.globales->noms)
      if (g.nom == n) return &g;
  return nullptr;
}

std::uint32_t rang(const std::vector<std::string>* v, std::string_view n) {
  if (v)
    for (std::size_t k = 0; k < v->size(); ++k)
      if ((*v)[k] == n) return static_cast<std::uint32_t>(k);
  return AUCUN;
}

// Une taille de tableau : connue à la lecture, entière.
std::uint32_t taille_de(const Desc& d, const Lexeme& t) {
  if (d.genre != Desc::K || !(d.k >= 1 && d.k <= 1e6) || d.k != static_cast<std::uint32_t>(d.k))
    faute(t, "array : une taille enti\xE8re de 1 \xE0 1000000 est attendue");
  return static_cast<std::uint32_t>(d.k);
}

}  // namespace

void Lecteur::avertit(const Lexeme& l, const std::string& message) {
  if (noms_.avertissements) noms_.avertissements->emplace_back(message, position(l));
}

// Un nom que rien ne connaît : une globale (define:, blocs) ou une locale
// de la production ; lu avant d'être affecté, il vaut 0 et la lecture
// avertit.
void Lecteur::cree(const Lexeme& l, bool lu) {
  if (lu) avertit(l, "nom inconnu : " + std::string(l.texte) + " (vaut 0)");
  if (noms_.cree_globales && noms_.globales) {
    noms_.globales->noms.push_back({std::string(l.texte), noms_.globales->places, 0});
    ++noms_.globales->places;
    return;
  }
  if (locales_.size() >= LOCALES_MAX)
    faute(l, "plus de " + std::to_string(LOCALES_MAX) + " variables locales");
  locales_.emplace_back(l.texte);
}

// Les indices d'un élément : [i] ou [i][j], la place i * colonnes + j
// calculée avant d'être tronquée.
void Lecteur::indices(const Globales::Nom& g, const Lexeme& l) {
  entre(l);
  attend(Lex::cro_ouvrant);
  Desc i = ternaire();
  pousse(i);
  attend(Lex::cro_fermant);
  if (g.colonnes > 0) {
    empile_virtuel(position(l));
    emet(Op::CONST, position(l), 0, g.colonnes);
    emet(Op::MUL, position(l));
    --virtuel_;
    attend(Lex::cro_ouvrant);
    Desc j = ternaire();
    pousse(j);
    attend(Lex::cro_fermant);
    emet(Op::ADD, position(l));
    --virtuel_;
  }
  sort();
}

Desc Lecteur::nom_cpfg(const Lexeme& l) {
  const std::string_view n = l.texte;
  Desc d;
  d.ou = position(l);
  const Position apres = position(lx_.voit(Mode::expression));
  if (const std::uint32_t k = rang(noms_.formels, n); k != AUCUN) {
    empile_virtuel(apres);
    p_.lit = true;
    emet(Op::FORMEL, d.ou, k);
    return d;
  }
  if (const std::uint32_t k = rang(&locales_, n); k != AUCUN) {
    empile_virtuel(apres);
    emet(Op::LOCALE, d.ou, k);
    return d;
  }
  if (const Globales::Nom* g = globale(noms_, n)) {
    if (g->taille == 0) {
      empile_virtuel(apres);
      emet(Op::GLOBALE, d.ou, g->place);
      return d;
    }
    const Globales::Nom copie = *g;
    indices(copie, l);
    emet(Op::ELEMENT_B, d.ou, copie.place, copie.taille);
    return d;
  }
  if (constante_nommee(n, apres, d)) return d;
  cree(l, true);
  return nom_cpfg(l);
}

// nom = e; ou a[i][j] = e; : un paramètre formel, une locale, une globale,
// un élément, ou un nom nouveau créé avant sa valeur (x = x + 1 le lit).
void Lecteur::affectation_cpfg(const Lexeme& l) {
  lx_.prend(Mode::expression);
  const std::string_view n = l.texte;
  std::uint32_t formel = rang(noms_.formels, n), local = rang(&locales_, n);
  const Globales::Nom* g = formel == AUCUN && local == AUCUN ? globale(noms_, n) : nullptr;
  if (g && g->taille > 0) {
    const Globales::Nom copie = *g;
    indices(copie, l);
    const Lexeme egal = attend(Lex::egal);
    Desc v = ternaire();
    pousse(v);
    attend(Lex::point_virgule);
    emet(Op::RANGE_EB, position(egal), copie.place, copie.taille);
    return;
  }
  if (formel == AUCUN && local == AUCUN && !g) {
    if (lx_.sorte_suivante(Mode::expression) == Lex::cro_ouvrant)
      faute(l, "tableau inconnu : " + std::string(n));
    cree(l, false);
    local = rang(&locales_, n);
    g = globale(noms_, n);
  }
  const std::uint32_t place = g ? g->place : 0;
  const Lexeme egal = attend(Lex::egal);
  Desc v = ternaire();
  pousse(v);
  attend(Lex::point_virgule);
  if (formel != AUCUN)
    emet(Op::RANGE_F, position(egal), formel);
  else if (local != AUCUN)
    emet(Op::RANGE_L, position(egal), local);
  else
    emet(Op::RANGE_G, position(egal), place);
}

// array a[n]; array a[n][m]; array a[n] = { v, ... }; : des places globales,
// l'initialisation rangée dans l'ordre des lignes (les accolades
// intérieures ne comptent pas).
void Lecteur::tableau_cpfg(const Lexeme& mot) {
  lx_.prend(Mode::expression);
  if (!noms_.globales) faute(mot, "array : pas de variable globale ici");
  const Lexeme n = attend(Lex::nom);
  std::uint32_t dims[2] = {1, 0};
  for (int k = 0; k < 2 && lx_.sorte_suivante(Mode::expression) == Lex::cro_ouvrant; ++k) {
    attend(Lex::cro_ouvrant);
    const Lexeme t = lx_.voit(Mode::expression);
    dims[k] = taille_de(ternaire(), t);
    attend(Lex::cro_fermant);
  }
  if (globale(noms_, n.texte)) faute(n, "array : nom d\xE9j\xE0 pris : " + std::string(n.texte));
  const std::uint64_t taille = static_cast<std::uint64_t>(dims[0]) * (dims[1] ? dims[1] : 1);
  if (taille > 1000000) faute(n, "array : plus de 1000000 places");
  const Globales::Nom g{std::string(n.texte), noms_.globales->places,
                        static_cast<std::uint32_t>(taille), dims[1]};
  noms_.globales->noms.push_back(g);
  noms_.globales->places += g.taille;
  if (lx_.sorte_suivante(Mode::expression) == Lex::egal) {
    lx_.prend(Mode::expression);
    initialise(g);
  }
  attend(Lex::point_virgule);
}

// { v, v, { v, v }, ... } : chaque valeur rangée à la place suivante.
void Lecteur::initialise(const Globales::Nom& g) {
  const Lexeme ouvre = attend(Lex::acc_ouvrante);
  std::uint32_t place = 0;
  int profondeur = 1;
  while (profondeur > 0) {
    const Lexeme t = lx_.voit(Mode::expression);
    if (t.sorte == Lex::acc_ouvrante || t.sorte == Lex::acc_fermante || t.sorte == Lex::virgule) {
      lx_.prend(Mode::expression);
      profondeur += t.sorte == Lex::acc_ouvrante ? 1 : t.sorte == Lex::acc_fermante ? -1 : 0;
      continue;
    }
    if (t.sorte == Lex::fin)
      faute(ouvre,
            "accolade jamais ferm\xE9"
            "e");
    if (place >= g.taille) faute(t, "array : trop de valeurs pour " + g.nom);
    virtuel_ = 0;
    empile_virtuel(position(t));
    emet(Op::CONST, position(t), 0, place++);
    Desc v = ternaire();
    pousse(v);
    emet(Op::RANGE_E, position(t), g.place, g.taille);
  }
}

// Après if (c), else, while (c) et do : une accolade, en cpfg.
void Lecteur::accolade() {
  if (g_.cpfg && lx_.sorte_suivante(Mode::expression) != Lex::acc_ouvrante)
    faute(lx_.voit(Mode::expression), "'{' attendue");
}

bool Lecteur::appel_cpfg(const Lexeme& l, Appele& f) {
  for (const FonctionCpfg& c : FONCTIONS_CPFG)
    if (l.texte == c.nom) {
      f = {c.op, c.arite, c.n, c.nom};
      return true;
    }
  return false;
}

// Un appel au mauvais nombre d'arguments : averti ; les derniers servent
// (atan(1, 2) est atan(2)), les manquants valent 0.
void Lecteur::ajuste_arguments(const Lexeme& l, const Appele& f, unsigned& compte) {
  avertit(l, std::string(f.nom) + " prend " + std::to_string(f.arite) + " argument" +
                 (f.arite > 1 ? "s" : "") + ", " + std::to_string(compte) + " donn\xE9" +
                 (compte > 1 ? "s" : ""));
  for (; compte < f.arite; ++compte) {
    empile_virtuel(position(l));
    emet(Op::CONST, position(l));
  }
  for (; compte > f.arite; --compte) {
    emet(Op::ECARTE, position(l), f.arite);
    --virtuel_;
  }
}

bool Lecteur::est_fichier(const Lexeme& l) {
  return l.texte == "fopen" || l.texte == "fprintf" || l.texte == "fflush" || l.texte == "fclose";
}

// Une chaîne "..." gardée dans le programme (un format : vérifié) ; son rang.
std::uint32_t Lecteur::chaine_lue(bool format) {
  const Lexeme s = lx_.prend(Mode::expression);
  if (s.sorte == Lex::chaine_ouverte) faute(s, nom_lexeme(Lex::chaine_ouverte));
  if (s.sorte != Lex::chaine) faute(s, "une cha\xEEne est attendue");
  p_.chaines.push_back(chaine(s.texte));
  if (format) verifie_format(s, p_.chaines.back());
  return static_cast<std::uint32_t>(p_.chaines.size() - 1);
}

// Un format de printf ne prend que des nombres : %e %f %g %a (et %d, %i,
// la partie entière), drapeaux, largeur et précision écrits en chiffres.
// Une autre conversion lirait ce qui n'a pas été passé : refusée.
void verifie_format(const Lexeme& l, const std::string& f) {
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') continue;
    if (i + 1 < f.size() && f[i + 1] == '%') {
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    while (j < f.size() && std::strchr("-+ #0123456789.", f[j])) ++j;
    while (j < f.size() && f[j] == 'l') ++j;
    if (j >= f.size() || !std::strchr("eEfFgGaAdi", f[j]))
      faute(l, "conversion de format non prise en charge (seuls %e %f %g %a %d %i le sont)");
    i = j;
  }
}

// Les valeurs qui suivent un format, jusqu'à ')' ; celles qui manquent
// valent 0 (averti).
unsigned Lecteur::valeurs_du_format(const Lexeme& l) {
  unsigned compte = valeurs_suivantes();
  const unsigned voulues = conversions_printf(p_.chaines.back());
  if (voulues != compte)
    avertit(l, std::string(l.texte) + " : " + std::to_string(voulues) + " conversions pour " +
                   std::to_string(compte) + " valeurs");
  for (; compte < voulues; ++compte) {
    empile_virtuel(position(l));
    emet(Op::CONST, position(l));
  }
  return compte;
}

// fopen("nom", "mode"), fprintf(f, "format", v...), fflush(f), fclose(f) :
// des appels à l'hôte.
Desc Lecteur::fichier_cpfg(const Lexeme& l) {
  entre(l);
  lx_.prend(Mode::expression);  // '('
  Desc d;
  d.ou = position(l);
  if (l.texte == "fopen") {
    const std::uint32_t nom = chaine_lue(false);
    attend(Lex::virgule);
    chaine_lue(false);
    attend(Lex::par_fermante);
    empile_virtuel(position(l));
    emet(Op::FOPEN, d.ou, nom);
    sort();
    return d;
  }
  Desc f = ternaire();
  pousse(f);
  if (l.texte == "fprintf") {
    attend(Lex::virgule);
    const std::uint32_t format = chaine_lue(true);
    const unsigned compte = valeurs_du_format(l);
    virtuel_ -= static_cast<int>(compte);
    emet(Op::FPRINTF, d.ou, format, 0, static_cast<std::uint8_t>(compte + 1));
  } else {
    attend(Lex::par_fermante);
    emet(l.texte == "fflush" ? Op::FFLUSH : Op::FCLOSE, d.ou);
  }
  sort();
  return d;
}

}  // namespace langage_interne
