/*
 * Turns one mesh chunk into POV-Ray mesh2 text without touching an output stream. texte_mesh2
 * first builds each list as a whole string inside the TexteMesh2, then un_mesh2 lines up views of
 * those strings and of literals, so that two mesh2 can share one vertex text uncopied. The views
 * hold only while the strings stay untouched, hence the lists are finished before the first slice
 * is taken. verifie_mesh2 raises the same stops ahead of time, formatting only coordinates that
 * are huge or not finite.
 */
#include "scene/mesh2.hpp"

#include <algorithm>
#include <cmath>

#include "base/erreur.hpp"
#include "base/nombre.hpp"
#include "scene/pov.hpp"
#include "scene/texture_cpfg.hpp"

namespace {

constexpr std::size_t CHIFFRES_MAX_POVRAY = 255;

// En deçà, "%f" a au plus 241 chiffres avant la virgule : jamais trop long.
constexpr double SANS_DANGER = 1e240;

// "%f" sans les zéros de fin (POV-Ray lit la même valeur) : 1.5, 2, 0.
char* court(char* p, double v) {
  if (!std::isfinite(v)) echec(MESSAGE_NON_FINI);
  char* debut = p;
  char* fin = ecris_f(p, v);
  // The length is measured before the zeros are cut: 248 digits, the point and six decimals make
  // 255 and pass, one digit more stops.
  if (static_cast<std::size_t>(fin - debut) - (*debut == '-') > CHIFFRES_MAX_POVRAY)
    echec("Valeur trop grande pour POV-Ray dans la scene : arret du programme\n");
  while (fin[-1] == '0') --fin;
  if (fin[-1] == '.') --fin;
  // A tiny negative such as -0.0000001 is written -0.000000 and trimmed to -0; its sign goes too.
  if (fin - debut == 2 && debut[0] == '-' && debut[1] == '0') {
    debut[0] = '0';
    fin = debut + 1;
  }
  return fin;
}

char* entier(char* p, std::uint64_t v) {
  char t[24];
  int n = 0;
  do {
    t[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  while (n) *p++ = t[--n];
  return p;
}

// Une composante de normale, à trois décimales : assez pour l'ombrage.
// Arrondie au plus près (la moitié loin de zéro), sans appel de libm.
char* normale_courte(char* p, double v) {
  const bool negatif = v < 0;
  // NOLINTNEXTLINE(bugprone-incorrect-roundings) : positif, la moitié vers le haut voulue
  const auto n = static_cast<std::uint64_t>((negatif ? -v : v) * 1000 + 0.5);
  // A value such as -0.0004 rounds to n = 0 and must not come out as -0.
  if (negatif && n) *p++ = '-';
  p = n < 1000 ? (*p = '0', p + 1) : entier(p, n / 1000);
  if (const std::uint64_t f = n % 1000) {
    *p++ = '.';
    *p++ = static_cast<char>('0' + f / 100);
    if (f % 100) {
      *p++ = static_cast<char>('0' + f / 10 % 10);
      if (f % 10) *p++ = static_cast<char>('0' + f % 10);
    }
  }
  return p;
}

// ",\n" devant tout élément d'une liste sauf le premier.
char* separe(char* q, std::size_t i) {
  if (i) {
    *q++ = ',';
    *q++ = '\n';
  }
  return q;
}

// Puts one element on each line, which texte_mesh2 relies on to cut the faces in two. normales
// must be as long as sommets, since one index reads both.
void listes(const MorceauMaillage& m, TexteMesh2& t) {
  char b[3 * (TAILLE_MAX_F + 1) + 8];
  for (std::size_t i = 0; i < m.sommets.size(); ++i) {
    char* q = separe(b, i);
    *q++ = '<';
    q = court(q, m.sommets[i].x);
    *q++ = ',';
    q = court(q, m.sommets[i].y);
    *q++ = ',';
    q = court(q, m.sommets[i].z);
    *q++ = '>';
    t.sommets.append(b, static_cast<std::size_t>(q - b));
    q = separe(b, i);
    *q++ = '<';
    q = normale_courte(q, m.normales[i].x);
    *q++ = ',';
    q = normale_courte(q, m.normales[i].y);
    *q++ = ',';
    q = normale_courte(q, m.normales[i].z);
    *q++ = '>';
    t.normales.append(b, static_cast<std::size_t>(q - b));
  }
  for (std::size_t i = 0; i < m.faces.size(); ++i) {
    const FaceMaillage& f = m.faces[i];
    char* q = separe(b, i);
    *q++ = '<';
    q = entier(q, f.a);
    *q++ = ',';
    q = entier(q, f.b);
    *q++ = ',';
    q = entier(q, f.c);
    *q++ = '>';
    // Stored as rank + 1, while texture_list counts from 0: 3 is written as 2, and 0 writes
    // nothing.
    if (f.texture) {
      *q++ = ',';
      q = entier(q, f.texture - 1);
    }
    t.faces.append(b, static_cast<std::size_t>(q - b));
  }
}

void tranche(TexteMesh2& t, std::string_view s) {
  t.tranches.push_back(s);
  t.octets += s.size();
}

// Un mesh2 : les listes communes, et les n faces de faces.
void un_mesh2(TexteMesh2& t, std::string_view faces, std::size_t n, std::string& compte) {
  tranche(t, "\tmesh2 {\n\t\tvertex_vectors { ");
  tranche(t, t.comptes[0]);
  tranche(t, ",\n");
  tranche(t, t.sommets);
  tranche(t, "\n\t\t}\n\t\tnormal_vectors { ");
  tranche(t, t.comptes[0]);
  tranche(t, ",\n");
  tranche(t, t.normales);
  tranche(t, "\n\t\t}\n");
  if (!t.uv.empty()) {
    tranche(t, "\t\tuv_vectors { ");
    tranche(t, t.comptes[1]);  // les uv d'un morceau texturé seulement
    tranche(t, ",\n");
    tranche(t, t.uv);
    tranche(t, "\n\t\t}\n");
  }
  if (!t.textures.empty()) {
    tranche(t, "\t\ttexture_list { ");
    for (const std::string& x : t.textures) tranche(t, x);
    tranche(t, " }\n");
  }
  tranche(t, "\t\tface_indices { ");
  // The slice pushed next points into compte, so two calls for one chunk need two different
  // strings of t.
  compte = std::to_string(n);
  tranche(t, compte);
  tranche(t, ",\n");
  tranche(t, faces);
  tranche(t, "\n\t\t}\n\t}\n");
  ++t.mesh2;
}

}  // namespace

void texte_mesh2(const MorceauMaillage& m, const std::vector<Matiere>& matieres, bool unique,
                 TexteMesh2& t) {
  t.tranches.clear();
  t.octets = 0;
  t.mesh2 = 0;
  t.sommets.clear();
  t.normales.clear();
  t.faces.clear();
  t.uv.clear();
  t.textures.clear();
  if (a_une_image(matieres)) texte_uv(t.uv, m.uv);
  listes(m, t);
  t.comptes[0] = std::to_string(m.sommets.size());
  t.comptes[1] = std::to_string(m.uv.size());
  if (!matieres.empty()) {
    // Every texture string is in place before un_mesh2 slices them: a later push_back could move
    // them and leave views dangling.
    t.textures.push_back(std::to_string(matieres.size()));
    for (const Matiere& x : matieres) t.textures.push_back(',' + texte_texture(x));
  }
  if (!unique || m.faces.size() < 2) {
    un_mesh2(t, t.faces, m.faces.size(), t.comptes[2]);
    return;
  }
  // Seul dans l'union : deux mesh2, les mêmes sommets, les faces partagées.
  std::size_t milieu = t.faces.find('\n', t.faces.size() / 2);
  if (milieu == std::string::npos) milieu = t.faces.rfind('\n');
  const std::string_view f(t.faces);
  // The comma before the line break is dropped with it. For faces 0,1,2 then 0,2,3 then 0,3,4 the
  // text has 25 characters, the search from 12 finds the break at 17, a keeps 16 characters (two
  // faces) and b the last face.
  const std::string_view a = f.substr(0, milieu - 1), b = f.substr(milieu + 1);
  const auto n = static_cast<std::size_t>(std::count(a.begin(), a.end(), '\n')) + 1;
  un_mesh2(t, a, n, t.comptes[2]);
  un_mesh2(t, b, m.faces.size() - n, t.comptes[3]);
}

void verifie_mesh2(const MorceauMaillage& m, const std::vector<Matiere>& matieres) {
  if (!m.uv.empty() && a_une_image(matieres)) {
    std::string uv;
    texte_uv(uv, m.uv);
  }
  char b[TAILLE_MAX_F + 1];
  // The negated comparison also holds for NaN, so court sees it and stops; a finite value past the
  // bound is formatted to learn its real length.
  for (const Pos& p : m.sommets)
    for (const double v : {p.x, p.y, p.z})
      if (!(std::fabs(v) < SANS_DANGER)) court(b, v);
}

void verifie_mesh2(const MorceauMaillage& m, const std::vector<Matiere>& matieres,
                   const Cercle& c) {
  verifie_mesh2(m, matieres);
  MorceauMaillage essai;
  for (const AnneauAFaire& a : m.anneaux) {
    if (anneau_borne(a, SANS_DANGER)) continue;
    // developpe_anneau appends, so the lists are emptied for each ring; clearing keeps their
    // memory.
    essai.sommets.clear();
    essai.normales.clear();
    developpe_anneau(a, c, essai);
    verifie_mesh2(essai, {});
  }
}
