/*
 * Builds the image axes of a view, quotes text for POV-Ray and writes a label as a text object
 * that faces that view. trace_etiquette_cpfg scales the letters to the height it receives, then
 * applies a matrix whose rows are the axes from repere_vue_cpfg and the position.
 * hauteur_etiquette_cpfg derives such a height from the model's box, so that box must be complete
 * first.
 */
#include "scene/etiquette_cpfg.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "scene/primitives_cpfg.hpp"

namespace {

Dir unitaire(Dir v) {
  const double n = std::sqrt(prodScal(v, v));
  return {v.x / n, v.y / n, v.z / n};
}
Dir fois(Dir v, double k) { return {v.x * k, v.y * k, v.z * k}; }

}  // namespace

RepereVueCpfg repere_vue_cpfg(const VueCpfg& vue) {
  // Comme la caméra : le haut est y, une visée le long de y prend -z.
  const Dir v{vue.point_vise.x - vue.point_de_vue.x, vue.point_vise.y - vue.point_de_vue.y,
              vue.point_vise.z - vue.point_de_vue.z};
  RepereVueCpfg r;
  r.visee = prodScal(v, v) == 0 ? Dir{0, 0, -1} : unitaire(v);
  Dir d = prodVect(r.visee, {0, 1, 0});
  // A sight line along y makes the first product vanish, and unitaire would then divide by zero.
  if (prodScal(d, d) < 1e-12) d = prodVect(r.visee, {0, 0, -1});
  const Dir droite = unitaire(d), haut = prodVect(droite, r.visee);
  // torsion counts tenths of a degree: 900 gives 90°, which turns droite onto the old haut and
  // haut onto the opposite of the old droite.
  const double t = vue.torsion / 10.0 * 3.141592653589793 / 180;
  const double co = vue.torsion == 0 ? 1 : std::cos(t), si = vue.torsion == 0 ? 0 : std::sin(t);
  r.droite = addDirDir(fois(droite, co), fois(haut, si));
  r.haut = addDirDir(fois(haut, co), fois(droite, -si));
  return r;
}

std::string chaine_pov_cpfg(std::string_view texte) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  // POV-Ray refuse un littéral de plus de 255 caractères (« String too
  // long ») : au-delà, des morceaux que concat met bout à bout, aucun
  // échappement coupé.
  constexpr std::size_t LITTERAL_MAX = 255;
  std::vector<std::string> morceaux(1);
  for (const char c : texte) {
    // Taken as unsigned, a byte from 0x80 up stays positive, so both indices into HEX remain
    // within 0 to 15.
    const auto o = static_cast<unsigned char>(c);
    std::string e;
    if (c == '"' || c == '\\') {
      e = {'\\', c};
    } else if (o >= 0x20 && o < 0x7F) {
      e = c;
    } else {
      e = {'\\', 'u', '0', '0', HEX[o >> 4], HEX[o & 15]};
    }
    // Tested before appending, with e counted whole: after 250 characters, a six-character escape
    // would reach 256 and so opens a new piece.
    if (morceaux.back().size() + e.size() > LITTERAL_MAX) morceaux.emplace_back();
    morceaux.back() += e;
  }
  if (morceaux.size() == 1) return "\"" + morceaux[0] + "\"";
  std::string r = "concat(";
  for (std::size_t k = 0; k < morceaux.size(); ++k) r += (k ? ", \"" : "\"") + morceaux[k] + "\"";
  return r + ")";
}

void trace_etiquette_cpfg(Flux& out, const RepereVueCpfg& repere, Pos position, double h,
                          std::string_view texte, std::string_view texture) {
  const std::string hauteur = nombre_pov_cpfg(std::fabs(h));
  // Compared as written, so a tiny h that rounds to zero is dropped too.
  if (texte.empty() || hauteur == "0.000000") return;
  const Dir& a = repere.droite;
  const Dir& b = repere.haut;
  const Dir& c = repere.visee;
  const double m[12] = {a.x, a.y, a.z, b.x,        b.y,        b.z,
                        c.x, c.y, c.z, position.x, position.y, position.z};
  out.texte("\ttext { ttf \"timrom.ttf\" ");
  out.texte(chaine_pov_cpfg(texte));
  out.texte(" 0.02, 0 scale ");
  out.texte(hauteur);
  out.texte(matrice_pov_cpfg(m));
  out.texte(texture);
  out.texte(" }\n");
}

double hauteur_etiquette_cpfg(Pos bas, Pos haut) {
  const double e = std::max({haut.x - bas.x, haut.y - bas.y, haut.z - bas.z});
  // An inverted or infinite box also falls back to 1.
  return e > 0 && std::isfinite(e) ? e / 30 : 1;
}
