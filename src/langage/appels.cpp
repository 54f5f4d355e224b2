// appels : les appels de fonction d'une expression (la table des fonctions,
// les tirages, printf), une partie du compilateur (compilateur_interne).
#include <charconv>

#include "langage/compilateur_interne.hpp"
#include "langage/format.hpp"

namespace langage_interne {

namespace {

[[noreturn, gnu::cold, gnu::noinline]] void faute_arite(const Lexeme& l, const char* nom,
                                                        unsigned arite) {
  faute(l, std::string(nom) + " prend " + std::to_string(arite) + " argument" +
               (arite > 1 ? "s" : ""));
}

}  // namespace

// Un appel : une fonction de la table (pliée si ses arguments sont connus),
// un tirage, ou printf.
Appele Lecteur::fonction_de(const Lexeme& l) {
  const std::string_view n = l.texte;
  if (n == "ran") return {Op::RAN, 1, 0, "ran"};
  if (n == "nran") return {Op::NRAN, 2, 0, "nran"};
  Appele f{};
  if (g_.cpfg && appel_cpfg(l, f)) return f;
  const std::uint8_t d = g_.cpfg ? CPFG : LIVRES;
  for (std::uint32_t k = 0; k < NOMBRE_FONCTIONS; ++k)
    if (n == FONCTIONS[k].nom && (FONCTIONS[k].dialectes & d))
      return {Op::APPEL, FONCTIONS[k].arite, k, FONCTIONS[k].nom};
  faute_nom(l, "fonction inconnue : ");
}

Desc Lecteur::appel(const Lexeme& l) {
  if (l.texte == "printf") return printf_(l);
  if (g_.cpfg && est_fichier(l)) return fichier_cpfg(l);
  const Appele f = fonction_de(l);
  entre(l);
  lx_.prend(Mode::expression);  // '('
  const std::uint32_t debut = pc();
  unsigned compte = 0;
  bool connus = true;
  if (lx_.sorte_suivante(Mode::expression) == Lex::par_fermante) {
    if (g_.cpfg) faute(lx_.voit(Mode::expression), "argument attendu");
    lx_.prend(Mode::expression);
  } else {
    for (;;) {
      Desc a = ternaire();
      connus = connus && a.genre == Desc::K && a.vrai == AUCUN && a.faux == AUCUN;
      pousse(a);
      ++compte;
      const Lex s = lx_.sorte_suivante(Mode::expression);
      if (s != Lex::par_fermante && s != Lex::virgule)
        faute(lx_.voit(Mode::expression), "',' ou ')' attendue");
      lx_.prend(Mode::expression);
      if (s == Lex::par_fermante) break;
    }
  }
  sort();
  return appelle(l, f, compte, connus, debut);
}

// L'appel lu : le nombre d'arguments vérifié, plié si ses arguments sont
// connus (jamais un tirage).
Desc Lecteur::appelle(const Lexeme& l, const Appele& f, unsigned compte, bool connus,
                      std::uint32_t debut) {
  if (compte != f.arite && g_.cpfg) ajuste_arguments(l, f, compte);
  if (compte != f.arite) faute_arite(l, f.nom, f.arite);
  virtuel_ -= static_cast<int>(compte) - 1;
  Desc d;
  d.ou = position(l);
  if (decrit(f.op).drapeaux & TIRE) {
    p_.tire = true;
  } else if (f.op == Op::APPEL && connus && pc() == debut + compte &&
             derniere_cible_ < static_cast<int>(debut)) {
    double v[2];
    for (unsigned k = 0; k < compte; ++k) v[k] = p_.code[debut + k].valeur;
    tronque(debut);
    d.genre = Desc::K;
    d.k = FONCTIONS[f.n].calcule(v);
    return d;
  }
  emet(f.op, d.ou, f.n, 0, static_cast<std::uint8_t>(compte));
  return d;
}

// Le texte d'une chaîne, ses échappements lus.
std::string chaine(std::string_view t) {
  std::string r;
  for (std::size_t i = 1; i + 1 < t.size(); ++i) {
    if (t[i] != '\\') {
      r += t[i];
      continue;
    }
    const char c = t[++i];
    r += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
  }
  return r;
}

unsigned Lecteur::valeurs_suivantes() {
  unsigned compte = 0;
  for (;;) {
    const Lexeme x = lx_.prend(Mode::expression);
    if (x.sorte == Lex::par_fermante) break;
    if (x.sorte != Lex::virgule) faute(x, "',' ou ')' attendue");
    Desc a = ternaire();
    pousse(a);
    ++compte;
  }
  return compte;
}

// printf("format", v...) : un appel à l'hôte, qui écrit à la sortie que
// donne la course ; vaut 0.
Desc Lecteur::printf_(const Lexeme& l) {
  entre(l);
  lx_.prend(Mode::expression);  // '('
  const Lexeme s = lx_.prend(Mode::expression);
  if (s.sorte == Lex::chaine_ouverte) faute(s, nom_lexeme(Lex::chaine_ouverte));
  if (s.sorte != Lex::chaine) faute(s, "printf : une cha\xEEne est attendue");
  p_.chaines.push_back(chaine(s.texte));
  // Une conversion qui ne prend pas un nombre (%s, %n, %*d...) lirait ce
  // qui n'a pas été passé : refusée dans les deux dialectes.
  verifie_format(s, p_.chaines.back());
  unsigned compte = valeurs_suivantes();
  sort();
  const unsigned voulues = conversions_printf(p_.chaines.back());
  if (g_.cpfg && voulues != compte) {
    // cpfg : averti ; les valeurs manquantes valent 0, celles de trop restent.
    avertit(l, "printf : " + std::to_string(voulues) + " conversions pour " +
                   std::to_string(compte) + " valeurs");
    for (; compte < voulues; ++compte) {
      empile_virtuel(position(l));
      emet(Op::CONST, position(l));
    }
  }
  if (!g_.cpfg && voulues != compte)
    faute(l, "printf : " + std::to_string(conversions_printf(p_.chaines.back())) +
                 " conversions pour " + std::to_string(compte) + " valeurs");
  virtuel_ -= static_cast<int>(compte) - 1;
  Desc d;
  d.ou = position(l);
  emet(Op::PRINTF, d.ou, static_cast<std::uint32_t>(p_.chaines.size() - 1), 0,
       static_cast<std::uint8_t>(compte));
  return d;
}
}  // namespace langage_interne
