/*
 * Wraps the parameter readers so that each directive's value comes back as a return value. The
 * numeric ones with limits take the word as text and check its range, and a refused value goes to
 * valeur_refusee, which never returns.
 */
#include "definition/valeurs.hpp"

#include "base/erreur.hpp"
#include "base/texte.hpp"
#include "definition/lecteurs.hpp"

[[noreturn]] void valeur_refusee(const char* quoi, const char* ligne) {
  echec(std::string(quoi) + "\nzone fautive : " + Saisie{ligne} + "\n");
}

double lis_nombre(const char* ligne) {
  double v;
  lis_param_float(ligne, v);
  return v;
}

Pos lis_point(const char* ligne) {
  Pos p;
  lis_param_pos(ligne, p);
  return p;
}

Dir lis_vecteur(const char* ligne) {
  Dir d;
  // 77 chiffres au plus par composante : toujours fini.
  lis_param_dir(ligne, d);
  return d;
}

std::string lis_texte(const char* ligne) {
  char t[LONGUEUR_MAX + 1];
  lis_param_chaine(ligne, t);
  return t;
}

std::uint32_t lis_graine(const char* ligne) {
  char t[LONGUEUR_MAX + 1];
  lis_param_chaine(ligne, t);
  std::uint64_t v;
  if (!lis_entier_borne(t, 4294967295u, v))
    valeur_refusee("Graine incorrecte : un entier de 0 \xE0 4294967295 est attendu", ligne);
  return static_cast<std::uint32_t>(v);
}

std::uint32_t lis_maillage(const char* ligne) {
  char t[LONGUEUR_MAX + 1];
  lis_param_chaine(ligne, t);
  std::uint64_t v;
  // lis_entier_borne caps v at 64; 1 and 2 pass that bound but make no polygon, so they are
  // refused here.
  if (!lis_entier_borne(t, 64, v) || v == 1 || v == 2)
    valeur_refusee(
        "Maillage incorrect : 0 (des cylindres) ou un nombre de c\xF4t\xE9s de 3 \xE0 "
        "64 est attendu",
        ligne);
  return static_cast<std::uint32_t>(v);
}

double lis_pourcentage(const char* ligne) {
  char t[LONGUEUR_MAX + 1];
  lis_param_chaine(ligne, t);
  // Rounded to float before the range check, so 100.000001 becomes 100 and is accepted. The
  // negated test below also refuses NaN.
  double v = static_cast<float>(conversion_decimale(t));
  if (!est_nombre(t) || !(v >= 0 && v <= 100))
    valeur_refusee("Pourcentage incorrect : un nombre de 0 \xE0 100 est attendu", ligne);
  return v;
}
