#include "definition/valeur_lue.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "definition/config.hpp"
#include "definition/lecteurs.hpp"

namespace {

// Le mot en majuscules, comme nettoie le rend aux lecteurs.
std::string majuscules(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

// Un entier écrit en entier : un signe au plus, des chiffres, rien d'autre.
bool est_entier(const std::string& s) {
  std::size_t i = s[0] == '+' || s[0] == '-' ? 1 : 0;
  if (i >= s.size()) return false;
  for (; i < s.size(); ++i)
    if (!est_chiffre(s[i])) return false;
  return true;
}

bool a_chiffre(std::string_view s) {
  for (char c : s)
    if (est_chiffre(c)) return true;
  return false;
}

std::string remplace(std::string s, const char* quoi, char par) {
  for (char& c : s)
    if (std::strchr(quoi, c)) c = par;
  return s;
}

std::string format_g(double v) {
  char t[32];
  std::snprintf(t, sizeof t, "%g", v);
  return t;
}

// Ce que voulait peut-être l'auteur d'un nombre (entier si entier) que le
// lecteur n'a pas lu en entier ; le texte est tel qu'écrit.
std::string conseil_nombre(const std::string& ecrit, bool entier) {
  const std::string m = majuscules(ecrit);
  auto valide = [&](const std::string& t) {
    return entier ? est_entier(t) : est_nombre(t.c_str());
  };
  if (std::count(ecrit.begin(), ecrit.end(), ',') == 1 && !entier && valide(remplace(m, ",", '.')))
    return "virgule d\xE9"
           "cimale ? \xE9"
           "crire " +
           remplace(ecrit, ",", '.');
  if (m.find('O') != std::string::npos && valide(remplace(m, "O", '0')))
    return "lettre O ? \xE9"
           "crire " +
           remplace(ecrit, "Oo", '0');
  if (entier && (est_nombre(m.c_str()) || est_nombre(remplace(m, ",", '.').c_str())))
    return "un entier est attendu";
  if (!a_chiffre(ecrit)) return "pas un nombre";
  if (std::count(ecrit.begin(), ecrit.end(), '.') > 1)
    return "un seul point d\xE9"
           "cimal";
  return "";
}

// Une composante de vecteur coupée : ce qui cloche.
std::string conseil_composante(std::string_view c) {
  if (!a_chiffre(c)) return "composante sans chiffre";
  if (std::count(c.begin(), c.end(), '.') > 1)
    return "un seul point d\xE9"
           "cimal";
  return "un seul signe, devant";
}

}  // namespace

Lecture lecture(Sorte s, std::string_view parametre) {
  Lecture r;
  // Ce que lis_param_chaine donne au lecteur : le mot, en majuscules, borné.
  const std::string t = majuscules(parametre.substr(0, LONGUEUR_MAX));
  if (s == Sorte::autre || t.empty()) return r;
  if (s == Sorte::nombre) {
    const double v = static_cast<float>(conversion_decimale(t.c_str()));
    r.valeur = format_g(v);
    r.infinie = !std::isfinite(v);
    r.coupee = t.size() < parametre.size() || !est_nombre(t.c_str());
    if (r.coupee) r.conseil = conseil_nombre(std::string(parametre), false);
    return r;
  }
  if (s == Sorte::entier) {
    r.valeur = std::to_string(static_cast<std::uint32_t>(conversion_entiere(t.c_str())));
    r.coupee = t.size() < parametre.size() || !est_entier(t);
    if (r.coupee) r.conseil = conseil_nombre(std::string(parametre), true);
    return r;
  }
  // Un vecteur : le chemin d'analyse_vect ; hors de sa forme, rien à dire
  // (il la refuse).
  if (t[0] != '<') return r;
  std::size_t i = 1;
  std::string valeur = "<";
  bool premiere = true;
  for (int k = 0; k < 3; ++k) {
    const std::size_t debut = i;
    while (i < t.size() && (est_chiffre(t[i]) || t[i] == '.' || t[i] == '-')) ++i;
    const std::string c = t.substr(debut, i - debut);
    const double v = conversion_decimale(c.c_str());
    const char separateur = i < t.size() ? t[i] : '\0';
    if (k < 2 ? separateur != ',' && separateur != ';' : separateur != '>') return {};
    ++i;
    valeur += format_g(v) + (k < 2 ? "," : ">");
    r.infinie = r.infinie || !std::isfinite(v);
    if (!est_nombre(c.c_str()) && premiere) {
      premiere = false;
      r.coupee = true;
      r.place = debut;
      r.conseil = conseil_composante(c);
    }
  }
  if (premiere && (i < t.size() || t.size() < parametre.size())) {
    r.coupee = true;
    r.place = i;
    r.conseil = "rien apr\xE8s >";
  }
  r.valeur = valeur;
  return r;
}
