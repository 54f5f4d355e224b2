/*
 * Turns a Forme into mesh2 text, either declared under a name and placed later by a matrix, or
 * written on the spot with its texture. Both ways share listes, which leaves the closing brace to
 * its caller so that a texture can go in before it. Numbers are checked one by one as they are
 * written, so a refused value stops the program in the middle of a mesh.
 */
#include "scene/pov_surface_cpfg.hpp"

#include <cmath>
#include <string>

#include "base/erreur.hpp"
#include "base/nombre.hpp"

namespace {

constexpr std::size_t CHIFFRES_MAX_POVRAY = 255;

// Un nombre "%f" ; arrêt s'il n'est pas fini ou trop long pour POV-Ray.
void nombre(Flux& out, double v) {
  if (!std::isfinite(v)) echec(MESSAGE_NON_FINI);
  char t[TAILLE_MAX_F];
  const std::size_t n = static_cast<std::size_t>(ecris_f(t, v) - t);
  if (n - (t[0] == '-') > CHIFFRES_MAX_POVRAY)
    echec("Valeur trop grande pour POV-Ray dans la scene : arret du programme\n");
  out.texte(std::string_view(t, n));
}

void vecteur(Flux& out, double x, double y, double z) {
  out.car('<');
  nombre(out, x);
  out.car(',');
  nombre(out, y);
  out.car(',');
  nombre(out, z);
  out.car('>');
}

void entete_liste(Flux& out, const char* nom, std::size_t n) {
  out.texte("\t");
  out.texte(nom);
  out.texte(" { ");
  out.texte(std::to_string(n));
  out.texte(",\n");
}

// Les listes d'un mesh2, sans l'accolade qui le ferme.
void listes(Flux& out, const Forme& f) {
  entete_liste(out, "vertex_vectors", f.s.size());
  for (std::size_t k = 0; k < f.s.size(); ++k) {
    out.texte(k ? ",\n\t\t" : "\t\t");
    vecteur(out, f.s[k].x, f.s[k].y, f.s[k].z);
  }
  out.texte("\n\t}\n");
  entete_liste(out, "normal_vectors", f.n.size());
  for (std::size_t k = 0; k < f.n.size(); ++k) {
    out.texte(k ? ",\n\t\t" : "\t\t");
    vecteur(out, f.n[k].x, f.n[k].y, f.n[k].z);
  }
  out.texte("\n\t}\n");
  // No separate index list is written for normals or uv, so POV-Ray looks them up with
  // face_indices: both must follow the order of the vertices.
  if (!f.uv.empty()) {
    entete_liste(out, "uv_vectors", f.uv.size());
    for (std::size_t k = 0; k < f.uv.size(); ++k) {
      out.texte(k ? ",\n\t\t<" : "\t\t<");
      nombre(out, f.uv[k][0]);
      out.car(',');
      nombre(out, f.uv[k][1]);
      out.car('>');
    }
    out.texte("\n\t}\n");
  }
  entete_liste(out, "face_indices", f.i.size() / 3);
  // Writing the bound as k + 2 keeps it in step with the count above and avoids unsigned underflow
  // on an empty list: 7 indices announce 2 triangles, and the loop stops after k = 3.
  for (std::size_t k = 0; k + 2 < f.i.size(); k += 3) {
    out.texte(k ? ",\n\t\t<" : "\t\t<");
    out.texte(std::to_string(f.i[k]) + "," + std::to_string(f.i[k + 1]) + "," +
              std::to_string(f.i[k + 2]) + ">");
  }
  out.texte("\n\t}\n");
}

}  // namespace

void declare_surface_pov(Flux& out, std::string_view nom, const Forme& f) {
  out.texte("#declare ");
  out.texte(nom);
  out.texte(" = mesh2 {\n");
  listes(out, f);
  out.texte("}\n");
}

void trace_carreau_pov(Flux& out, const Forme& f, std::string_view texture) {
  if (f.i.empty()) return;
  out.texte("\tmesh2 {\n");
  listes(out, f);
  out.texte("\t");
  out.texte(texture);
  out.texte(" }\n");
}

void pose_surface_pov(Flux& out, std::string_view nom, Pos o, const Dir (&a)[3],
                      std::string_view texture) {
  out.texte("\tobject { ");
  out.texte(nom);
  out.texte(" matrix <");
  // Each axis ends with a comma, so the origin follows directly as the last three of the twelve
  // numbers. A model point (0,1,0) lands on o + a[1].
  for (const Dir& d : a) {
    nombre(out, d.x);
    out.car(',');
    nombre(out, d.y);
    out.car(',');
    nombre(out, d.z);
    out.car(',');
  }
  nombre(out, o.x);
  out.car(',');
  nombre(out, o.y);
  out.car(',');
  nombre(out, o.z);
  out.texte(">");
  out.texte(texture);
  out.texte(" double_illuminate }\n");
}
