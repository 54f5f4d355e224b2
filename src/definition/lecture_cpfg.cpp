#include "definition/lecture_cpfg.hpp"

#include <charconv>
#include <cstdio>
#include <optional>

#include "definition/entete_cpfg.hpp"
#include "definition/productions_cpfg.hpp"
#include "definition/source_cpfg.hpp"
#include "langage/machine.hpp"

namespace {

[[noreturn]] void faute(const Lexeme& l, const std::string& message) {
  throw Echec(message, {l.ligne, l.colonne});
}

Position place(const Lexeme& l) { return {l.ligne, l.colonne}; }

// Le début du prochain article : blancs, sauts de ligne et commentaires
// sautés.
std::size_t saute_blancs(const SourceCpfg& s, std::size_t i) {
  return Lexique(s.texte, i, ligne_de(s, i), true).voit(Mode::modules).debut;
}

// Les articles dont les accolades sont un bloc d'énoncés (ailleurs, { et }
// sont des symboles : ignore: {}, un polygone de l'axiome).
bool a_un_bloc(Cle c) {
  return c == Cle::define || c == Cle::start || c == Cle::start_each || c == Cle::end_each ||
         c == Cle::end;
}

// Les appels ?(id, échelle) lus dans tout le fichier, à leur place
// physique : l'étiquette, si elle est une constante, se vérifie quand tous
// les L-systèmes sont lus ; les $ de l'axiome principal qui ne ferment aucun
// appel, pour l'avertir.
struct AppelsLus {
  struct Appel {
    std::optional<double> id;
    Position place;
  };
  std::vector<Appel> appels;
  std::vector<Position> retours_seuls;
  bool principal = true;  // le L-système en cours est le premier
};

// Où en est la lecture d'un L-système.
struct Unite {
  LSystemeCpfg& l;
  AppelsLus& appels;
  std::uint32_t ligne = 1;  // la ligne physique où l'article commence
  enum Etat : std::uint8_t { entete, productions } etat = entete;
  SectionCpfg* section = nullptr;
  std::vector<Echec> avertissements;
};

// Les appels d'une suite de modules lue dans l'article ; axiome : ses $
// sans appel aussi. Les places des modules sont déjà celles du fichier
// d'origine : les lignes d'un article se suivent dans un même fichier.
void note_appels(const SourceCpfg& s, const std::vector<ModuleEcritCpfg>& ms, Unite& u,
                 bool axiome) {
  if (axiome && !u.appels.principal) return;  // l'axiome d'un appelé ne sert pas
  const std::uint32_t premier = s.numero[u.ligne - 1];
  std::size_t ouverts = 0;
  for (const ModuleEcritCpfg& m : ms) {
    const Position place{u.ligne + (m.position.ligne - premier), m.position.colonne};
    if (m.symbole == '?' && !m.parametres.empty()) {
      const std::vector<Instruction>& code = m.parametres[0].code;
      std::optional<double> id;
      if (code.size() == 1 && code[0].op == Op::CONST) id = code[0].valeur;
      u.appels.appels.push_back({id, place});
      ++ouverts;
    } else if (m.symbole == '$' && axiome) {
      if (ouverts == 0)
        u.appels.retours_seuls.push_back(place);
      else
        --ouverts;
    }
  }
}

// Ce que fait un article reconnu par son mot-clé, ou une production.
void lis_article(CurseurCpfg& c, Cle cle, const Lexeme& mot, Unite& u) {
  const bool en_tete = cle == Cle::graine || cle == Cle::longueur || cle == Cle::anneau ||
                       cle == Cle::ignore || cle == Cle::consider || cle == Cle::define ||
                       cle == Cle::start || cle == Cle::start_each || cle == Cle::end_each ||
                       cle == Cle::end;
  if (u.etat == Unite::productions && en_tete &&
      !(cle == Cle::graine && u.section == &u.l.homomorphisme))
    faute(mot, "cet \xE9l\xE9ment d'en-t\xEAte vient apr\xE8s l'axiome");
  if (u.etat == Unite::entete && !en_tete && cle != Cle::axiome)
    faute(mot, cle == Cle::aucune ? "\xE9l\xE9ment d'en-t\xEAte inconnu (ou Axiom: manquant)"
                                  : "Axiom: attendu avant cet \xE9l\xE9ment");
  switch (cle) {
    case Cle::axiome:
      if (u.etat == Unite::productions) faute(mot, "Axiom: d\xE9j\xE0 lu");
      lis_axiome(c, u.l, u.avertissements);
      note_appels(c.source, u.l.axiome, u, true);
      u.etat = Unite::productions;
      u.section = &u.l.productions;
      return;
    case Cle::aucune:
      u.section->productions.push_back(lis_production_cpfg(c, u.l, u.avertissements));
      note_appels(c.source, u.section->productions.back().successeur, u, false);
      return;
    case Cle::decomposition:
    case Cle::homomorphisme:
      u.section = cle == Cle::decomposition ? &u.l.decomposition : &u.l.homomorphisme;
      lis_section(c, *u.section);
      return;
    case Cle::profondeur:
      if (u.section == &u.l.productions) faute(mot, "maximum depth: hors d'une section");
      u.section->profondeur = lis_profondeur(c, u.avertissements);
      return;
    case Cle::graine:
      if (u.etat == Unite::productions) {
        lis_constante(c, u.avertissements);  // celle de l'homomorphisme : acceptée
        return;
      }
      [[fallthrough]];
    default: lis_entete(c, cle, mot, u.l, u.avertissements);
  }
}

// Un L-système, de Lsystem: à endlsystem ; rend la position qui suit.
std::size_t lis_unite(const SourceCpfg& s, std::size_t i, LSystemeCpfg& l, AppelsLus& appels) {
  Unite u{l, appels, 1, Unite::entete, nullptr, {}};
  const Lexeme debut = Lexique(s.texte, i, ligne_de(s, i), true).voit(Mode::modules);
  for (bool premier = true;; premier = false) {
    i = saute_blancs(s, i);
    if (i >= s.texte.size())
      faute_cpfg(s, place(debut), "endlsystem attendu : ce L-syst\xE8me n'est jamais fini");
    const Reconnu r = reconnait(std::string_view(s.texte).substr(i));
    const Accolades a = r.cle == Cle::aucune ? Accolades::avant_fleche
                        : a_un_bloc(r.cle)   ? Accolades::partout
                                             : Accolades::jamais;
    const std::size_t fin = fin_article(s, i, a);
    CurseurCpfg c{s, std::string_view(s.texte).substr(0, fin), i};
    u.ligne = ligne_de(s, i);
    try {
      const Lexeme mot = c.voit(Mode::modules);
      c.i += r.longueur;
      if (r.cle == Cle::debut) {
        if (!premier) faute(mot, "endlsystem attendu avant un autre Lsystem:");
        l.etiquette = lis_etiquette(c, mot);
      } else if (r.cle == Cle::fin) {
        if (c.voit(Mode::modules).sorte != Lex::fin) faute(c.voit(Mode::modules), "fin attendue");
      } else {
        lis_article(c, r.cle, mot, u);
      }
    } catch (const Echec& f) {
      if (f.sorte == Echec::arret) throw;
      faute_cpfg(s, f.position, f.texte());
    }
    avertit_cpfg(s, u.avertissements);
    i = fin;
    if (r.cle == Cle::fin) return i;
  }
}

// Chaque appel d'étiquette constante nomme un L-système du fichier ; un $
// de l'axiome qui ne ferme rien est averti quand le fichier appelle.
void verifie_appels(const SourceCpfg& s, const LSystemeCpfg& l, const AppelsLus& a) {
  for (const AppelsLus::Appel& x : a.appels) {
    if (!x.id) continue;
    const float id = static_cast<float>(*x.id);
    bool connu = static_cast<float>(l.etiquette) == id;
    for (const LSystemeCpfg& autre : l.sous_lsystemes)
      connu = connu || static_cast<float>(autre.etiquette) == id;
    if (connu) continue;
    char texte[32];
    std::snprintf(texte, sizeof texte, "%g", *x.id);
    faute_cpfg(s, x.place,
               std::string("cet appel nomme le L-syst\xE8me ") + texte +
                   ", qu'aucun Lsystem: du fichier ne porte");
  }
  if (a.appels.empty()) return;
  for (const Position& p : a.retours_seuls)
    avertit_cpfg(s, p,
                 Texte("ce $ ne ferme aucun appel ?(id, \xE9"
                       "chelle) : c'est un module ordinaire"));
}

}  // namespace

void lis_lsysteme_cpfg(std::string_view texte, LSystemeCpfg& l, Flux* avertissements) {
  SourceCpfg s = source_cpfg(texte, l.fichier);
  s.avertissements = avertissements;
  bool principal = false;
  AppelsLus appels;
  for (std::size_t i = saute_blancs(s, 0); i < s.texte.size(); i = saute_blancs(s, i)) {
    if (reconnait(std::string_view(s.texte).substr(i)).cle != Cle::debut)
      faute_cpfg(s, {ligne_de(s, i), static_cast<std::uint32_t>(i - s.debuts[ligne_de(s, i) - 1])},
                 "Lsystem: attendu");
    LSystemeCpfg autre;
    // Un sous-L-système se nomme du fichier où il est écrit.
    autre.fichier = s.noms[s.fichier[ligne_de(s, i) - 1]];
    appels.principal = !principal;
    i = lis_unite(s, i, principal ? autre : l, appels);
    if (principal) l.sous_lsystemes.push_back(std::move(autre));
    principal = true;
  }
  if (!principal)
    faute_cpfg(s, {static_cast<std::uint32_t>(s.debuts.size()), 0},
               "aucun L-syst\xE8me : Lsystem: attendu");
  verifie_appels(s, l, appels);
}
