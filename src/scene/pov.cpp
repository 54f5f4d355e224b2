#include "scene/pov.hpp"

#include "base/erreur.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// POV-Ray refuse un nombre de plus de 255 caractères (signe non compté).
constexpr std::size_t CHIFFRES_MAX_POVRAY = 255;

// Vrai si les deux points pourraient s'écrire pareil : un écart d'une
// composante au-delà de 1e-5 (relatif aux grands nombres) sépare sûrement
// les textes à six décimales, sans les comparer.
bool proches(Pos a, Pos b) {
  auto loin = [](double u, double v) { return std::fabs(u - v) > 1e-5 * (1 + std::fabs(u)); };
  return !(loin(a.x, b.x) || loin(a.y, b.y) || loin(a.z, b.z));
}

}  // namespace

bool meme_point_ecrit(std::string_view a, std::string_view b) {
  if (a == b) return true;
  std::size_t i = 1, j = 1;  // après '<'
  for (int k = 0; k < 3; ++k) {
    std::size_t fa = a.find_first_of(",>", i), fb = b.find_first_of(",>", j);
    std::string_view ca = a.substr(i, fa - i), cb = b.substr(j, fb - j);
    if (ca != cb) {
      if (!ca.empty() && ca[0] == '-') ca.remove_prefix(1);
      if (!cb.empty() && cb[0] == '-') cb.remove_prefix(1);
      if (ca != "0.000000" || cb != "0.000000") return false;
    }
    i = fa + 1;
    j = fb + 1;
  }
  return true;
}

namespace {

bool fini(Pos p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

void header_pov(Flux& out) {
  out.texte(
      "// ****************************************************\n"
      "// * Fichier include cree par Brolix                  *\n"
      "// * disponible en open-source sur                    *\n"
      "// * https://brolix.example.org                       *\n"
      "// * Programmation les contributeurs de Brolix        *\n"
      "// * Contact : brolix@example.org                     *\n"
      "// ****************************************************\n\n"
      "#declare Arbre=union {\n");
}

namespace {

// Cherche p dans le mémo ; sinon l'écrit dans la case qui n'est pas garde.
int texte_point(TextePoint (&memo)[2], int garde, Pos p) {
  for (int i = 0; i < 2; ++i)
    if (memo[i].valide && memes_bits(memo[i].p, p)) return i;
  int i = garde == 0 ? 1 : 0;
  TextePoint& m = memo[i];
  m.p = p;
  m.valide = true;
  m.n = formate_Pos(m.texte, p);
  return i;
}

void sphere(Flux& out, std::string_view point, std::string_view rayon, std::string_view texture) {
  out.texte("\tsphere { ");
  out.texte(point);
  out.texte(" , ");
  out.texte(rayon);
  if (!texture.empty()) out.texte(texture);
  out.texte(" }\n");
}

[[noreturn]] void trop_grand() {
  echec("Valeur trop grande pour POV-Ray dans la scene : arret du programme\n");
}

// La tige ; texture est vide, ou " texture { Nom }" glissé dans chaque primitive.
void ecris_tige(Flux& out, MemoTiges& memo, std::uint32_t qualite, const Tige& tige,
                std::string_view texture) {
  const Pos debut = tige.debut, fin = tige.fin;
  if (!fini(debut) || !fini(fin) || !std::isfinite(tige.rayon)) echec(MESSAGE_NON_FINI);
  if (memo.n_rayon == 0 || !memes_bits(tige.rayon, memo.rayon)) {
    memo.rayon = tige.rayon;
    memo.n_rayon =
        static_cast<std::size_t>(ecris_f(memo.texte_rayon, tige.rayon) - memo.texte_rayon);
  }
  if (memo.n_rayon - (memo.texte_rayon[0] == '-') > CHIFFRES_MAX_POVRAY) trop_grand();
  // Le début garde le bout de la tige précédente ; le bout garde le début.
  int ia = texte_point(memo.points, memo.dernier_bout, debut);
  int ib = texte_point(memo.points, ia, fin);
  memo.dernier_bout = ib;
  std::string_view va(memo.points[ia].texte, memo.points[ia].n);
  std::string_view vb(memo.points[ib].texte, memo.points[ib].n);
  std::string_view vr(memo.texte_rayon, memo.n_rayon);
  if (qualite == 3) sphere(out, va, vr, texture);
  if (qualite == 2 || qualite == 3) sphere(out, vb, vr, texture);
  // Deux bouts identiques à six décimales : POV-Ray refuserait tout le fichier.
  if (proches(debut, fin) && meme_point_ecrit(va, vb)) return;
  out.texte("\tcylinder { ");
  out.texte(va);
  out.texte(" , ");
  out.texte(vb);
  out.texte(" , ");
  out.texte(vr);
  if (!texture.empty()) out.texte(texture);
  out.texte(" }\n");
}

Dir moins(Pos a, Pos b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Dir fois(Dir v, double k) { return {v.x * k, v.y * k, v.z * k}; }

// Le repère de l'objet posé sur la tige : y le long du pas, z la part de la
// normale orthogonale au pas, x = y × z, tous de la longueur du pas. Faux si
// le pas est nul. Normale nulle ou parallèle au pas : un z orthogonal
// quelconque, pris sur l'axe le plus éloigné du pas.
bool repere_objet(const Tige& t, Dir& x, Dir& y, Dir& z) {
  const Dir d = moins(t.fin, t.debut);
  const double l = std::sqrt(prodScal(d, d));
  if (!(l > 0)) return false;
  const Dir u = fois(d, 1 / l);
  Dir w = addDirDir(t.normale, fois(u, -prodScal(t.normale, u)));
  double lw = std::sqrt(prodScal(w, w));
  if (!(lw > 1e-9 * std::sqrt(prodScal(t.normale, t.normale)))) {
    const Dir axe = std::fabs(u.x) <= std::fabs(u.y) && std::fabs(u.x) <= std::fabs(u.z)
                        ? Dir{1, 0, 0}
                    : std::fabs(u.y) <= std::fabs(u.z) ? Dir{0, 1, 0}
                                                       : Dir{0, 0, 1};
    w = prodVect(u, axe);
    lw = std::sqrt(prodScal(w, w));
  }
  const Dir v = fois(w, 1 / lw);
  y = d;
  z = fois(v, l);
  x = fois(prodVect(u, v), l);
  return true;
}

// L'objet posé sur la tige, ou rien si sa matrice, telle qu'elle s'écrit,
// serait singulière (POV-Ray la refuserait, et tout le fichier avec).
void ecris_objet(Flux& out, std::string_view nom, std::string_view texture, const Tige& t) {
  Dir x, y, z;
  if (!repere_objet(t, x, y, z)) return;
  const double m[12] = {x.x, x.y, x.z, y.x,       y.y,       y.z,
                        z.x, z.y, z.z, t.debut.x, t.debut.y, t.debut.z};
  char texte[12 * (TAILLE_MAX_F + 1)];
  char* p = texte;
  double lu[12];
  for (int i = 0; i < 12; ++i) {
    if (!std::isfinite(m[i])) echec(MESSAGE_NON_FINI);
    char* debut = p;
    p = ecris_f(p, m[i]);
    if (static_cast<std::size_t>(p - debut) - (*debut == '-') > CHIFFRES_MAX_POVRAY) trop_grand();
    *p = 0;
    lu[i] = std::strtod(debut, nullptr);
    *p++ = i < 11 ? ',' : '>';
  }
  const double det = lu[0] * (lu[4] * lu[8] - lu[5] * lu[7]) -
                     lu[1] * (lu[3] * lu[8] - lu[5] * lu[6]) +
                     lu[2] * (lu[3] * lu[7] - lu[4] * lu[6]);
  // POV-Ray refuse une matrice de déterminant nul. Ses nombres, à six
  // décimales, sont des multiples du millionième : un déterminant non nul en
  // vaut au moins le cube, 1e-18, bien au-dessus des erreurs d'arrondi.
  if (!(std::fabs(det) >= 5e-19)) return;
  out.texte("\tobject { ");
  out.texte(nom);
  out.texte(" matrix <");
  out.texte(std::string_view(texte, static_cast<std::size_t>(p - texte)));
  out.texte(texture);
  out.texte(" }\n");
}

}  // namespace

void trace_tige(Flux& out, MemoTiges& memo, std::uint32_t qualite, const Tige& tige) {
  ecris_tige(out, memo, qualite, tige, {});
}

std::string texte_texture(const Matiere& m) {
  return m.texture.empty() ? std::string() : " texture { " + m.texture + " }";
}

Habillage prepare_habillage(const Aspect& a) {
  Habillage h;
  const std::array<std::uint8_t, 256> rangs = rangs_lettres(a);
  for (int i = 0; i < 26; ++i) {
    const std::uint8_t k = rangs[static_cast<unsigned char>('A' + i)];
    if (!k) continue;
    if (!a.texture[i].empty()) h.matiere[k] = matiere_texture(a.texture[i]);
    h.texture[k] = texte_texture(h.matiere[k]);
    h.objet[k] = a.objet[i];
  }
  return h;
}

Habillage prepare_habillage(const AspectLSysteme& a) {
  Habillage h;
  for (const auto& [i, nom] : a.textures) {
    h.matiere[i] = matiere_texture(nom);
    h.texture[i] = texte_texture(h.matiere[i]);
  }
  return h;
}

void trace_objet(Flux& out, std::string_view nom, std::string_view texture, const Tige& t) {
  if (!fini(t.debut) || !fini(t.fin)) echec(MESSAGE_NON_FINI);
  ecris_objet(out, nom, texture, t);
}

namespace {

// Arrêt si une composante du point écrit est trop longue pour POV-Ray.
void verifie_point(const char* point, std::size_t np) {
  for (std::size_t i = 1, debut = 1; i < np; ++i)
    if (point[i] == ',' || point[i] == '>') {
      if (i - debut - (point[debut] == '-') > CHIFFRES_MAX_POVRAY) trop_grand();
      debut = i + 1;
    }
}

// Un sommet de polygone : son texte et ce que POV-Ray en lira.
struct SommetEcrit {
  Pos lu;
  std::string texte;
};

Dir ecart(Pos a, Pos b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Deux fois l'aire orientée (la normale de Newell) du contour.
Dir newell(const std::vector<SommetEcrit>& s) {
  Dir n{0, 0, 0};
  for (std::size_t i = 0; i < s.size(); ++i) {
    const Pos a = s[i].lu, b = s[(i + 1) % s.size()].lu;
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}

bool nul(Dir d) { return d.x == 0 && d.y == 0 && d.z == 0; }

}  // namespace

void trace_sphere(Flux& out, Pos centre, double r, std::string_view texture) {
  if (!fini(centre) || !std::isfinite(r)) echec(MESSAGE_NON_FINI);
  char point[3 * TAILLE_MAX_F + 4], rayon[TAILLE_MAX_F];
  const std::size_t np = formate_Pos(point, centre);
  const std::size_t nr = static_cast<std::size_t>(ecris_f(rayon, r) - rayon);
  if (nr - (rayon[0] == '-') > CHIFFRES_MAX_POVRAY) trop_grand();
  verifie_point(point, np);
  sphere(out, std::string_view(point, np), std::string_view(rayon, nr), texture);
}

void trace_polygone(Flux& out, const std::vector<Pos>& sommets, std::string_view texture) {
  std::vector<SommetEcrit> s;
  char t[3 * TAILLE_MAX_F + 4];
  for (const Pos& p : sommets) {
    if (!fini(p)) echec(MESSAGE_NON_FINI);
    const std::size_t n = formate_Pos(t, p);
    verifie_point(t, n);
    // Deux sommets de suite qui s'écrivent pareil n'en font qu'un.
    if (!s.empty() && meme_point_ecrit(s.back().texte, std::string_view(t, n))) continue;
    // Relu comme POV-Ray le lira ; from_chars, exact, va bien plus vite
    // que sscanf.
    Pos lu{};
    const char* c = t + 1;
    for (double* v : {&lu.x, &lu.y, &lu.z}) c = std::from_chars(c, t + n, *v).ptr + 1;
    s.push_back({lu, std::string(t, n)});
  }
  // Le contour se ferme de lui-même : un dernier sommet sur le premier part.
  while (s.size() > 1 && meme_point_ecrit(s.back().texte, s.front().texte)) s.pop_back();
  // Moins de trois sommets, ou tous alignés tels qu'écrits : POV-Ray n'en
  // ferait rien de visible (ou le refuserait).
  if (s.size() < 3 || nul(newell(s))) return;
  // POV-Ray laisse tomber sans un mot un polygon dont les sommets lus ne
  // sont pas dans un plan à 1e-10 près : à six décimales, seul un plan des
  // axes (une même coordonnée écrite partout) le garantit.
  auto meme = [&](double Pos::*c) {
    for (const SommetEcrit& v : s)
      if (v.lu.*c != s[0].lu.*c) return false;
    return true;
  };
  if (meme(&Pos::x) || meme(&Pos::y) || meme(&Pos::z)) {
    out.texte("\tpolygon { ");
    out.entier(static_cast<std::uint32_t>(s.size() + 1));
    for (const SommetEcrit& v : s) {
      out.texte(" , ");
      out.texte(v.texte);
    }
    out.texte(" , ");
    out.texte(s[0].texte);
    if (!texture.empty()) out.texte(texture);
    out.texte(" }\n");
    return;
  }
  // Sinon un éventail de triangles depuis le premier sommet, sans ceux
  // que POV-Ray dirait dégénérés.
  for (std::size_t i = 1; i + 1 < s.size(); ++i) {
    const Dir a = ecart(s[i].lu, s[0].lu), b = ecart(s[i + 1].lu, s[0].lu);
    if (nul(prodVect(a, b))) continue;
    out.texte("\ttriangle { ");
    out.texte(s[0].texte);
    out.texte(" , ");
    out.texte(s[i].texte);
    out.texte(" , ");
    out.texte(s[i + 1].texte);
    if (!texture.empty()) out.texte(texture);
    out.texte(" }\n");
  }
}

void trace_tige(Flux& out, MemoTiges& memo, std::uint32_t qualite, const Habillage& h,
                const Tige& tige) {
  const std::uint8_t c = tige.matiere;
  if (!h.objet[c].empty()) {
    if (!fini(tige.debut) || !fini(tige.fin)) echec(MESSAGE_NON_FINI);
    ecris_objet(out, h.objet[c], h.texture[c], tige);
  } else {
    ecris_tige(out, memo, qualite, tige, h.texture[c]);
  }
}

void resize(Flux& out, Pos coin_max, Pos coin_min) {
  float ex = static_cast<float>(coin_max.x - coin_min.x);
  float ey = static_cast<float>(coin_max.y - coin_min.y);
  float ez = static_cast<float>(coin_max.z - coin_min.z);
  float m = ex > ey ? ex : ey;
  m = m > ez ? m : ez;
  if (!std::isfinite(m)) echec(MESSAGE_NON_FINI);
  out.texte("\tscale 1/");
  out.nombre(m);
  out.car('\n');
}

void translation(Flux& out, Pos origine) {
  if (!fini(origine)) echec(MESSAGE_NON_FINI);
  out.texte("\ttranslate ");
  affiche_Pos(out, origine);
  out.car('\n');
}

void fin_pov(Flux& out) { out.texte("}\n// fin de la definition de l'arbre "); }
