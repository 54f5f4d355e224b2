/*
 * Reads cpfg background scenes into primitives that each carry their matrix and their material.
 * mots cuts the source into located words; lis_fond_cpfg takes a keyword and the numbers after it,
 * verifie checks their count, and applique changes the state held in Lecture or adds to the scene.
 * charge_fonds_cpfg gathers several files into one scene, but matrix, stack and current material
 * start afresh with each file.
 */
#include "definition/fond_cpfg.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "base/texte.hpp"
#include "definition/source_cpfg.hpp"

namespace {

using Matrice = std::array<double, 16>;

// texte is a view into the source, which must outlive the words. In ou, lines count from 1 and
// columns from 0.
struct Mot {
  std::string_view texte;
  Position ou;
};

// Les mots du texte, ligne par ligne, commentaires /* */ et // sautés.
std::vector<Mot> mots(const SourceCpfg& s) {
  std::vector<Mot> r;
  // Declared outside the line loop, so a comment can span lines.
  bool commentaire = false;
  const std::string_view t = s.texte;
  for (std::size_t l = 0; l < s.debuts.size(); ++l) {
    const std::size_t debut = s.debuts[l];
    const std::size_t fin = l + 1 < s.debuts.size() ? s.debuts[l + 1] : t.size();
    for (std::size_t i = debut; i < fin;) {
      if (commentaire) {
        commentaire = t.compare(i, 2, "*/") != 0;
        i += commentaire ? 1 : 2;
      } else if (t.compare(i, 2, "/*") == 0) {
        commentaire = true;
        i += 2;
      } else if (t.compare(i, 2, "//") == 0) {
        break;
      } else if (std::strchr(" \t\r\n\f\v", t[i])) {
        ++i;
      } else {
        const std::size_t j = i;
        while (i < fin && !std::strchr(" \t\r\n\f\v", t[i]) && t.compare(i, 2, "/*") != 0) ++i;
        r.push_back({t.substr(j, i - j),
                     {static_cast<std::uint32_t>(l + 1), static_cast<std::uint32_t>(j - debut)}});
      }
    }
  }
  return r;
}

// Un nombre écrit en entier (les mots commencent par un chiffre, un point
// ou un signe : inf et nan restent des mots).
bool nombre(std::string_view m, double& v) {
  if (m.empty() || !std::strchr("0123456789.+-", m[0])) return false;
  // strtod needs a terminated string, hence the copy. The whole word must be consumed: "1.5x" is
  // refused. An overflow such as 1e999 still passes here as infinity and is stopped in
  // lis_fond_cpfg.
  const std::string t(m);
  char* fin = nullptr;
  v = std::strtod(t.c_str(), &fin);
  return fin == t.c_str() + t.size();
}

// Ce qu'un mot-clé prend : exactement n nombres, ou un multiple de pas
// d'au moins n.
struct Arite {
  const char* nom;
  unsigned n, pas;
};
// A pas of 0 means an exact count. applique indexes the numbers without checking, so it relies on
// these counts. A keyword added here needs its branch there too, or it would fall into the
// multmatrix case.
constexpr Arite ARITES[] = {
    {"polygon", 9, 3},   {"polygonuv", 18, 6}, {"rectangle", 2, 0},  {"mesh", 12, 6},
    {"box", 3, 0},       {"prism", 3, 0},      {"cone", 3, 0},       {"cylinder", 2, 0},
    {"sphere", 1, 0},    {"material", 17, 0},  {"pushmatrix", 0, 0}, {"popmatrix", 0, 0},
    {"translate", 3, 0}, {"rotate", 4, 0},     {"scale", 3, 0},      {"multmatrix", 16, 0},
};

// Product a times b, stored by columns as in OpenGL: element j * 4 + i is row i of column j.
Matrice fois(const Matrice& a, const Matrice& b) {
  Matrice r{};
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 4; ++k) r[j * 4 + i] += a[k * 4 + i] * b[j * 4 + k];
  return r;
}

// La rotation d'OpenGL (glRotate) ; un axe nul ne tourne pas.
Matrice rotation(const double* v) {
  Matrice r = identite_fond_cpfg();
  const double l = std::sqrt(v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
  if (!(l > 0)) return r;
  const double x = v[1] / l, y = v[2] / l, z = v[3] / l;
  const double a = v[0] * 3.141592653589793 / 180, c = std::cos(a), s = std::sin(a), k = 1 - c;
  r[0] = x * x * k + c, r[1] = y * x * k + z * s, r[2] = x * z * k - y * s;
  r[4] = x * y * k - z * s, r[5] = y * y * k + c, r[6] = y * z * k + x * s;
  r[8] = x * z * k + y * s, r[9] = y * z * k - x * s, r[10] = z * z * k + c;
  return r;
}

// Decodes an sRGB component into linear light after clamping it to [0, 1]; 0.5 gives about 0.214.
float lineaire(double v) {
  v = std::clamp(v, 0.0, 1.0);
  return static_cast<float>(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
}
Couleur couleur(const double* v) { return {lineaire(v[0]), lineaire(v[1]), lineaire(v[2])}; }

// Reads groups of four numbers, taking three as a colour. The fourth of the second group, v[7], is
// an opacity, so 1 there gives a transparency of 0.
Matiere matiere(const double* v, std::size_t rang) {
  Matiere m;
  m.texture = "Fond_" + std::to_string(rang);
  m.ambiant = couleur(v);
  m.couleur = couleur(v + 4);
  m.speculaire = couleur(v + 8);
  m.emission = couleur(v + 12);
  m.transparence = static_cast<float>(1 - std::clamp(v[7], 0.0, 1.0));
  return m;
}

// L'état de la lecture : la matrice courante, sa pile, la matière.
struct Lecture {
  const SourceCpfg& s;
  SceneFondCpfg& scene;
  Matrice m = identite_fond_cpfg();
  std::vector<Matrice> pile;
  // Index into scene.matieres; 0 is the scene's first material, in force until a material keyword
  // is read.
  std::uint32_t matiere = 0;
};

void applique(Lecture& l, const Mot& mot, std::string_view nom, const std::vector<double>& v) {
  using P = PrimitiveFondCpfg;
  static constexpr std::pair<const char*, P::Genre> PRIMITIVES[] = {
      {"polygon", P::polygone}, {"polygonuv", P::polygone}, {"rectangle", P::rectangle},
      {"mesh", P::maillage},    {"box", P::boite},          {"prism", P::boite},
      {"cone", P::cone},        {"cylinder", P::cylindre},  {"sphere", P::sphere}};
  for (const auto& [n, g] : PRIMITIVES)
    if (nom == n) {
      // Copies the current matrix and material index, so later transformations leave primitives
      // already placed unchanged.
      P p{g, v, l.m, l.matiere};
      if (nom == "polygonuv") {  // les sommets seuls, sans leurs normales
        p.nombres.clear();
        // verifie has ensured a multiple of 6, so each step has its three coordinates: 18 numbers
        // leave 9.
        for (std::size_t i = 0; i < v.size(); i += 6)
          p.nombres.insert(p.nombres.end(), &v[i], &v[i + 3]);
      }
      l.scene.primitives.push_back(std::move(p));
      return;
    }
  Matrice t = identite_fond_cpfg();
  if (nom == "material") {
    // The size before the push is the index of the material about to be added.
    l.matiere = static_cast<std::uint32_t>(l.scene.matieres.size());
    l.scene.matieres.push_back(matiere(v.data(), l.matiere));
    return;
  } else if (nom == "pushmatrix") {
    l.pile.push_back(l.m);
    return;
  } else if (nom == "popmatrix") {
    if (l.pile.empty()) faute_cpfg(l.s, mot.ou, "popmatrix sans pushmatrix");
    l.m = l.pile.back();
    l.pile.pop_back();
    return;
  } else if (nom == "translate") {
    t[12] = v[0], t[13] = v[1], t[14] = v[2];
  } else if (nom == "scale") {
    t[0] = v[0], t[5] = v[1], t[10] = v[2];
  } else if (nom == "rotate") {
    t = rotation(v.data());
  } else {  // multmatrix
    std::copy(v.begin(), v.end(), t.begin());
  }
  // The new transformation goes on the right, so the last one written acts first on the points:
  // after translate 1 0 0 then scale 2 2 2, the point x = 1 lands on 3.
  l.m = fois(l.m, t);
}

// Le nombre de nombres lus va-t-il au mot-clé ? Sinon, arrêt.
void verifie(const Lecture& l, const Mot& mot, const Arite& a, std::size_t lus) {
  // For polygon, 6 numbers fail on the minimum and 10 on the multiple. Testing a.pas first also
  // avoids a modulo by zero.
  const bool va = a.pas ? lus >= a.n && lus % a.pas == 0 : lus == a.n;
  if (va) return;
  Texte t = Texte(a.nom) + " attend ";
  if (a.pas)
    t += "un multiple de " + std::to_string(a.pas) + " nombres (au moins " + std::to_string(a.n) +
         ")";
  else
    t += a.n == 0 ? std::string("aucun nombre")
                  : std::to_string(a.n) + (a.n > 1 ? " nombres" : " nombre");
  t += ", en a " + std::to_string(lus);
  faute_cpfg(l.s, mot.ou, t);
}

}  // namespace

std::array<double, 16> identite_fond_cpfg() {
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

void lis_fond_cpfg(std::string_view texte, const std::string& fichier, SceneFondCpfg& scene) {
  const SourceCpfg s = source_cpfg(texte, fichier);
  // Added once per scene: a later file finds the list filled and keeps the earlier materials and
  // their indices.
  if (scene.matieres.empty()) {
    const double defaut[17] = {0.2, 0.2, 0.2, 1, 0.8, 0.8, 0.8, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
    scene.matieres.push_back(matiere(defaut, 0));
  }
  Lecture l{s, scene, identite_fond_cpfg(), {}, 0};
  const std::vector<Mot> m = mots(s);
  for (std::size_t i = 0; i < m.size();) {
    const Mot& mot = m[i++];
    double x;
    const Arite* a = nullptr;
    for (const Arite& b : ARITES)
      if (mot.texte == b.nom) a = &b;
    // A number here is one that no keyword claimed, hence its own message. faute_cpfg must not
    // return, as a is dereferenced below.
    if (!a)
      faute_cpfg(s, mot.ou,
                 Texte(nombre(mot.texte, x) ? "mot-cl\xE9 attendu, lu \xAB "
                                            : "mot-cl\xE9 inconnu \xAB ") +
                     Saisie{mot.texte} + " \xBB");
    std::vector<double> v;
    // Takes numbers up to the next word that is not one; the count is judged afterwards, so the
    // message can say how many were read.
    for (; i < m.size() && nombre(m[i].texte, x); ++i) {
      if (!std::isfinite(x)) faute_cpfg(s, m[i].ou, "nombre trop grand");
      v.push_back(x);
    }
    verifie(l, mot, *a, v.size());
    applique(l, mot, mot.texte, v);
  }
}

SceneFondCpfg charge_fonds_cpfg(const std::vector<std::string>& noms, const LitFondCpfg& lit,
                                Flux* avertissements) {
  SceneFondCpfg scene;
  for (const std::string& nom : noms) {
    const std::optional<std::string> texte = lit(nom);
    // A file that cannot be read costs at most a warning, and the others are still loaded. A
    // syntax fault in a file that was read is not caught here.
    if (!texte) {
      if (avertissements)
        avertissements->message(Texte("avertissement : ") + Saisie{nom} +
                                " est absent ou illisible ; la sc\xE8ne de fond est ignor\xE9"
                                "e\n");
      continue;
    }
    lis_fond_cpfg(*texte, nom, scene);
  }
  return scene;
}
