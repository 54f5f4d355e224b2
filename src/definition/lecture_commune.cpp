#include "definition/lecture_commune.hpp"

#include "definition/lecteurs.hpp"

namespace livres {

std::string sans_fin(const std::string& s) {
  std::size_t n = s.size();
  while (n > 0 && (s[n - 1] == '\n' || s[n - 1] == '\r')) --n;
  return s.substr(0, n);
}

Lexeme lexeme(const Ligne& l, std::size_t i, Mode mode) {
  return Lexique(l.texte, i, l.numero).voit(mode);
}

bool blanc(char c) { return c == ' ' || c == '\t'; }

void faute(const Ligne& l, std::size_t colonne, const std::string& message) {
  throw Echec(message, {l.numero, static_cast<std::uint32_t>(colonne)});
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
void deux_points_attendus(std::uint32_t numero, const std::string& t, std::size_t fin,
                          const std::string& mot) {
  const std::size_t k = saute_blancs(t, fin);
  if (k < t.size() && (t[k] == ';' || t[k] == '='))
    throw Echec("':' attendu apr\xE8s " + mot + ", pas '" + t[k] + "'",
                {numero, static_cast<std::uint32_t>(k)});
  throw Echec("':' attendu apr\xE8s " + mot, {numero, static_cast<std::uint32_t>(fin)});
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

}  // namespace livres
