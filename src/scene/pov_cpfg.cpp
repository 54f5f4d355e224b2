/*
 * Writes cones, discs and colour textures as POV-Ray text into a Flux. Numbers pass through Nombre
 * and points through Point, whose constructors format into a local buffer and stop the program on
 * a value that cannot be written. trace_cone and trace_disque build these before their first
 * output, then decide on the formatted text whether a shape is degenerate, since POV-Ray reads
 * only those six decimals.
 */
#include "scene/pov_cpfg.hpp"

#include <cmath>

#include "base/erreur.hpp"
#include "base/nombre.hpp"
#include "scene/pov.hpp"

namespace {

constexpr std::size_t CHIFFRES_MAX_POVRAY = 255;

[[noreturn]] void trop_grand() {
  echec("Valeur trop grande pour POV-Ray dans la scene : arret du programme\n");
}

bool fini(Pos p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Un nombre "%f" de POV-Ray ; arrêt s'il n'est pas fini ou trop long.
struct Nombre {
  char t[TAILLE_MAX_F];
  std::size_t n;
  explicit Nombre(double v) {
    if (!std::isfinite(v)) echec(MESSAGE_NON_FINI);
    n = static_cast<std::size_t>(ecris_f(t, v) - t);
    // The sign is not counted: -12.500000 has 10 characters but is measured as 9.
    if (n - (t[0] == '-') > CHIFFRES_MAX_POVRAY) trop_grand();
  }
  std::string_view texte() const { return {t, n}; }
};

// Un point "<x,y,z>" ; arrêt comme Nombre.
struct Point {
  char t[3 * TAILLE_MAX_F + 4];
  std::size_t n;
  explicit Point(Pos p) {
    if (!fini(p)) echec(MESSAGE_NON_FINI);
    n = formate_Pos(t, p);
    // Each coordinate is measured at the ',' or '>' that ends it. In <1.000000,-2.000000,0.000000>
    // the second starts at 10 and ends at 19: 9 characters, 8 without the sign.
    for (std::size_t i = 1, debut = 1; i < n; ++i)
      if (t[i] == ',' || t[i] == '>') {
        if (i - debut - (t[debut] == '-') > CHIFFRES_MAX_POVRAY) trop_grand();
        debut = i + 1;
      }
  }
  std::string_view texte() const { return {t, n}; }
};

void sphere(Flux& out, const Point& c, const Nombre& r, std::string_view texture) {
  out.texte("\tsphere { ");
  out.texte(c.texte());
  out.texte(" , ");
  out.texte(r.texte());
  out.texte(texture);
  out.texte(" }\n");
}

// Leaves the vector open, without '>', so that the caller can add the transparency as a fourth
// component.
void couleur(Flux& out, Couleur c) {
  out.car('<');
  out.texte(Nombre(c.r).texte());
  out.car(',');
  out.texte(Nombre(c.g).texte());
  out.car(',');
  out.texte(Nombre(c.b).texte());
}

}  // namespace

std::string nom_texture_cpfg(const Matiere& m, std::uint8_t i) {
  return m.texture.empty() ? "Cpfg_" + std::to_string(i) : m.texture;
}

void declare_texture_cpfg(Flux& out, std::string_view nom, const Matiere& m, bool plate) {
  out.texte("#declare ");
  out.texte(nom);
  out.texte(" = texture { pigment { ");
  const Couleur c = m.couleur.value_or(Couleur{0.5f, 0.5f, 0.5f});
  if (m.transparence > 0) {
    out.texte("rgbt ");
    couleur(out, c);
    out.car(',');
    out.texte(Nombre(m.transparence).texte());
  } else {
    out.texte("rgb ");
    couleur(out, c);
  }
  if (plate) {
    out.texte("> } finish { ambient 0 emission 1 diffuse 0 } }\n");
    return;
  }
  out.texte("> } finish { ambient rgb ");
  couleur(out, m.ambiant);
  out.texte("> diffuse 0.75");
  // One number is written for the highlight, the mean of the three channels: 0.2, 0.4 and 0.6 give
  // 0.4. A zero mean writes no specular at all.
  const float s = (m.speculaire.r + m.speculaire.g + m.speculaire.b) / 3;
  if (s > 0) {
    out.texte(" specular ");
    out.texte(Nombre(s).texte());
  }
  out.texte(" } }\n");
}

void trace_cone(Flux& out, std::uint32_t qualite, Pos a, double ra, Pos b, double rb,
                std::string_view texture) {
  const Point pa(a), pb(b);
  const Nombre na(ra), nb(rb);
  if (qualite == 3) sphere(out, pa, na, texture);
  if (qualite == 2 || qualite == 3) sphere(out, pb, nb, texture);
  // The spheres are already out, so a segment too short for a cone still shows its joints. Ends at
  // x = 1.0000001 and 1.0000002 both print 1.000000 and count as one point.
  if (meme_point_ecrit(pa.texte(), pb.texte())) return;
  out.texte("\tcone { ");
  out.texte(pa.texte());
  out.texte(" , ");
  out.texte(na.texte());
  out.texte(" , ");
  out.texte(pb.texte());
  out.texte(" , ");
  out.texte(nb.texte());
  out.texte(texture);
  out.texte(" }\n");
}

void trace_disque(Flux& out, Pos centre, Dir normale, double rayon, std::string_view texture) {
  const Point c(centre), n(Pos{normale.x, normale.y, normale.z});
  const Nombre r(std::fabs(rayon));
  // fabs has removed the sign of the radius, so one string comparison is enough; the normal can
  // still print -0.000000 and needs meme_point_ecrit.
  if (r.texte() == "0.000000" || meme_point_ecrit(n.texte(), "<0.000000,0.000000,0.000000>"))
    return;
  out.texte("\tdisc { ");
  out.texte(c.texte());
  out.texte(" , ");
  out.texte(n.texte());
  out.texte(" , ");
  out.texte(r.texte());
  out.texte(texture);
  out.texte(" }\n");
}
