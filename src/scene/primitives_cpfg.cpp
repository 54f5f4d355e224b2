/*
 * Builds checked numbers, points and matrices as strings, and writes a ring as a disc with a hole.
 * trace_anneau_cpfg has all its texts ready before its first output, so a refused value leaves no
 * half-written disc.
 */
#include "scene/primitives_cpfg.hpp"

#include <cmath>

#include "base/erreur.hpp"
#include "base/nombre.hpp"
#include "scene/pov.hpp"

namespace {

constexpr std::size_t CHIFFRES_MAX_POVRAY = 255;

}  // namespace

std::string nombre_pov_cpfg(double v) {
  if (!std::isfinite(v)) echec(MESSAGE_NON_FINI);
  char t[TAILLE_MAX_F];
  const auto n = static_cast<std::size_t>(ecris_f(t, v) - t);
  if (n - (t[0] == '-') > CHIFFRES_MAX_POVRAY)
    echec("Valeur trop grande pour POV-Ray dans la scene : arret du programme\n");
  return std::string(t, n);
}

std::string point_pov_cpfg(Pos p) {
  return "<" + nombre_pov_cpfg(p.x) + "," + nombre_pov_cpfg(p.y) + "," + nombre_pov_cpfg(p.z) + ">";
}

std::string matrice_pov_cpfg(const double (&m)[12]) {
  std::string t = " matrix <";
  for (int i = 0; i < 12; ++i) {
    if (i) t += ',';
    t += nombre_pov_cpfg(m[i]);
  }
  return t + ">";
}

void trace_anneau_cpfg(Flux& out, Pos centre, Dir normale, double rayon, double trou,
                       std::string_view texture) {
  const std::string c = point_pov_cpfg(centre);
  const std::string n = point_pov_cpfg({normale.x, normale.y, normale.z});
  // fabs comes before formatting so that -0.0000001 prints 0.000000 and not -0.000000; the plain
  // string comparisons on r and h below depend on it.
  const std::string r = nombre_pov_cpfg(std::fabs(rayon));
  const std::string h = nombre_pov_cpfg(std::fabs(trou));
  if (r == "0.000000" || meme_point_ecrit(n, "<0.000000,0.000000,0.000000>")) return;
  out.texte("\tdisc { ");
  out.texte(c);
  out.texte(" , ");
  out.texte(n);
  out.texte(" , ");
  out.texte(r);
  if (h != "0.000000") {
    out.texte(" , ");
    out.texte(h);
  }
  out.texte(texture);
  out.texte(" }\n");
}
