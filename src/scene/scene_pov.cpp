#include "scene/scene_pov.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/flux.hpp"

namespace {

// Un nombre en dix chiffres significatifs (1e-05, 0.5, -3, 1.16) : la caméra
// d'un modèle minuscule ou immense garde ses chiffres.
void nb(Flux& out, double v) {
  char t[32];
  if (v == 0) v = 0;  // jamais -0
  const auto r = std::to_chars(t, t + sizeof t, v, std::chars_format::general, 10);
  out.texte(std::string_view(t, static_cast<std::size_t>(r.ptr - t)));
}
void vect(Flux& out, double x, double y, double z) {
  out.car('<');
  nb(out, x);
  out.texte(", ");
  nb(out, y);
  out.texte(", ");
  nb(out, z);
  out.car('>');
}
void vect(Flux& out, Dir d) { vect(out, d.x, d.y, d.z); }
void vect(Flux& out, Pos p) { vect(out, p.x, p.y, p.z); }
void couleur(Flux& out, Couleur c) {
  out.texte("color rgb ");
  vect(out, c.r, c.g, c.b);
}

Dir unitaire(Dir v) {
  const double n = std::sqrt(prodScal(v, v));
  return {v.x / n, v.y / n, v.z / n};
}
Dir fois(Dir v, double k) { return {v.x * k, v.y * k, v.z * k}; }
// Les restes d'arrondi d'un vecteur unitaire (cos 90° = 6e-17) à zéro.
Dir net(Dir v) {
  auto z = [](double x) { return std::fabs(x) < 1e-12 ? 0.0 : x; };
  return {z(v.x), z(v.y), z(v.z)};
}

// Le cadre de la caméra : la visée (vers le modèle), la droite et le haut de
// l'image, unitaires et orthogonaux ; le centre de la boîte cadrée, ses
// demi-étendues le long de la droite, du haut et de la visée, et la taille
// de l'image (hauteur et largeur à couvrir, zoom compris).
struct Cadre {
  Dir visee, droite, haut;
  Pos centre;
  double demi_largeur, demi_hauteur, demi_profondeur, diagonale;
  double hauteur, largeur;
};

// Le haut : y, comme cpfg ; une visée le long de y prend -z (le loin en
// haut de l'image quand on regarde d'en haut).
void oriente(const VueCpfg& vue, Cadre& c) {
  const Dir v{vue.point_vise.x - vue.point_de_vue.x, vue.point_vise.y - vue.point_de_vue.y,
              vue.point_vise.z - vue.point_de_vue.z};
  c.visee = prodScal(v, v) == 0 ? Dir{0, 0, -1} : unitaire(v);
  Dir d = prodVect(c.visee, {0, 1, 0});
  if (prodScal(d, d) < 1e-12) d = prodVect(c.visee, {0, 0, -1});
  const Dir droite = unitaire(d), haut = prodVect(droite, c.visee);
  // twist : la caméra tourne dans le sens direct autour de la visée, vue
  // de qui regarde (le haut va vers la gauche).
  const double t = vue.torsion / 10.0 * 3.141592653589793 / 180;
  const double co = vue.torsion == 0 ? 1 : std::cos(t), si = vue.torsion == 0 ? 0 : std::sin(t);
  c.droite = net(addDirDir(fois(droite, co), fois(haut, si)));
  c.haut = net(addDirDir(fois(haut, co), fois(droite, -si)));
}

Cadre cadre(const VueCpfg& vue, Pos bas, Pos haut) {
  Cadre c{};
  oriente(vue, c);
  if (vue.boite) bas = (*vue.boite)[0], haut = (*vue.boite)[1];
  // Une boîte vide (rien de tracé) : l'origine.
  if (!(bas.x <= haut.x && bas.y <= haut.y && bas.z <= haut.z) && !vue.boite)
    bas = haut = {0, 0, 0};
  const Pos lo{std::min(bas.x, haut.x), std::min(bas.y, haut.y), std::min(bas.z, haut.z)};
  const Dir s{std::fabs(haut.x - bas.x), std::fabs(haut.y - bas.y), std::fabs(haut.z - bas.z)};
  c.centre = addPosDir(lo, fois(s, 0.5));
  auto demi = [&](Dir a) {
    return (std::fabs(a.x) * s.x + std::fabs(a.y) * s.y + std::fabs(a.z) * s.z) / 2;
  };
  c.demi_largeur = demi(c.droite), c.demi_hauteur = demi(c.haut);
  c.demi_profondeur = demi(c.visee);
  c.diagonale = std::sqrt(prodScal(s, s));
  const double zoom = vue.facteur_echelle == 0 ? 1 : std::fabs(vue.facteur_echelle);
  c.hauteur = 2 * c.demi_hauteur / zoom, c.largeur = 2 * c.demi_largeur / zoom;
  if (c.hauteur == 0 && c.largeur == 0) c.hauteur = c.largeur = 1 / zoom;
  return c;
}

void ecris_camera(Flux& out, const VueCpfg& vue, const Cadre& c) {
  // La hauteur de l'image couvre la boîte en hauteur et en largeur, quelles
  // que soient les proportions du rendu.
  out.texte("#declare Vue_rapport = image_width / image_height;\n#declare Vue_hauteur = max(");
  nb(out, c.hauteur);
  out.texte(", ");
  nb(out, c.largeur);
  out.texte(" / Vue_rapport);\n\ncamera {\n");
  if (vue.perspective) {
    // Reculée jusqu'à ce que la face avant de la boîte tienne dans l'angle.
    const double tg = std::tan(vue.angle_de_vue / 2 * 3.141592653589793 / 180);
    out.texte("\tperspective\n\tlocation ");
    vect(out, c.centre);
    out.texte(" - ");
    vect(out, c.visee);
    out.texte(" * (Vue_hauteur / ");
    nb(out, 2 * tg);
    out.texte(" + ");
    nb(out, c.demi_profondeur);
    out.texte(")\n\tdirection ");
    vect(out, fois(c.visee, 0.5 / tg));
    out.texte("\n\tright ");
    vect(out, c.droite);
    out.texte(" * Vue_rapport\n\tup ");
    vect(out, c.haut);
    out.texte("\n}\n");
    return;
  }
  out.texte("\torthographic\n\tlocation ");
  vect(out, addPosDir(c.centre, fois(c.visee, -(2 * c.demi_profondeur + 1))));
  out.texte("\n\tdirection ");
  vect(out, c.visee);
  out.texte("\n\tright ");
  vect(out, c.droite);
  out.texte(" * Vue_hauteur * Vue_rapport\n\tup ");
  vect(out, c.haut);
  out.texte(" * Vue_hauteur\n}\n");
}

// Une lumière parallèle venant de la direction v, posée loin hors de la
// boîte, qui vise son centre.
void parallele(Flux& out, const Cadre& c, Dir v, Couleur d, const char* ombre) {
  out.texte("light_source { ");
  vect(out, addPosDir(c.centre, fois(unitaire(v), 2 * c.diagonale + 1)));
  out.car(' ');
  couleur(out, d);
  out.texte(" parallel");
  out.texte(ombre);
  out.texte(" point_at ");
  vect(out, c.centre);
  out.texte(" }\n");
}

void ecris_lumieres(Flux& out, const VueCpfg& vue, const Cadre& c) {
  // Les lignes en pixels sont des traits de l'écran, que cpfg n'ombre pas ;
  // leurs tubes se recouvrent bout à bout, et leurs ombres l'un sur l'autre
  // noirciraient le tracé (une fougère aux pas courts presque toute noire).
  const char* ombre = vue.style == StyleLigne::pixel ? " shadowless" : "";
  if (vue.lumieres.empty()) return parallele(out, c, fois(c.visee, -1), {1, 1, 1}, ombre);
  for (const LumiereCpfg& l : vue.lumieres) {
    const Dir p{l.position.x, l.position.y, l.position.z};
    if (l.directionnelle) {
      parallele(out, c, prodScal(p, p) == 0 ? fois(c.visee, -1) : p, l.diffus, ombre);
      continue;
    }
    out.texte("light_source { ");
    vect(out, l.position);
    out.car(' ');
    couleur(out, l.diffus);
    out.texte(ombre);
    if (l.coupure < 90 && prodScal(l.spot, l.spot) > 0) {
      out.texte(" spotlight point_at ");
      vect(out, addPosDir(l.position, l.spot));
      out.texte(" radius ");
      nb(out, std::max(l.coupure, 0.0));
      out.texte(" falloff ");
      nb(out, std::max(l.coupure, 0.0));
      out.texte(" tightness ");
      nb(out, std::clamp(l.exposant, 0.0, 100.0));
    }
    out.texte(" }\n");
  }
}

}  // namespace

void ecris_scene_pov(Flux& out, const VueCpfg& vue, const std::string& include, Pos bas, Pos haut,
                     Couleur fond, double echelle) {
  const Cadre c = cadre(vue, bas, haut);
  out.texte(
      "// Scene POV-Ray ecrite par Brolix : le modele cadre comme cpfg le montre.\n"
      "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\n\n#include \"");
  out.texte(include);
  out.texte("\"\n\nbackground { ");
  couleur(out, fond);
  out.texte(" }\n\n");
  ecris_camera(out, vue, c);
  out.car('\n');
  ecris_lumieres(out, vue, c);
  if (echelle == 1) {
    out.texte("\nobject { Arbre }\n");
    return;
  }
  // L'include ramène le modèle à la taille 1 : on lui rend ses unités.
  out.texte("\nobject { Arbre scale ");
  out.nombre(echelle);
  out.texte(" }\n");
}
