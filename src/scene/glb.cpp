#include "scene/glb.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/erreur.hpp"

namespace {

constexpr double PI = 3.14159265358979323846;
const char* const MESSAGE_TROP_GRAND = "Mod\xE8le trop grand pour un fichier glTF (4 Go au plus)\n";

std::uint64_t chiffres(std::uint64_t v) {
  std::uint64_t n = 1;
  for (; v >= 10; v /= 10) ++n;
  return n;
}

// Les chiffres de 1, 2, ..., n écrits à la suite.
std::uint64_t chiffres_jusqu_a(std::uint64_t n) {
  std::uint64_t t = 0, d = 1;
  for (std::uint64_t p = 1; p <= n; p *= 10, ++d) t += (std::min(n, p * 10 - 1) - p + 1) * d;
  return t;
}

void nombre(std::string& j, double v) {
  char t[32];
  const auto r = std::to_chars(t, t + sizeof t, v);
  j.append(t, r.ptr);
}
void nombre(std::string& j, float v) {
  char t[32];
  const auto r = std::to_chars(t, t + sizeof t, v);
  j.append(t, r.ptr);
}
void entier(std::string& j, std::uint64_t v) { j += std::to_string(v); }

// "[a,b,c...]" de n nombres.
template <class T>
void liste(std::string& j, const T* v, int n) {
  j += '[';
  for (int k = 0; k < n; ++k) {
    if (k) j += ',';
    nombre(j, v[k]);
  }
  j += ']';
}

// Une chaîne JSON : les noms sont des identifiants POV-Ray, sans rien à
// échapper ; un octet hors de l'ASCII serait du Latin-1, gardé en \u00XX.
void chaine(std::string& j, std::string_view s) {
  j += '"';
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x80 || c == '"' || c == '\\') {
      char t[8];
      std::snprintf(t, sizeof t, "\\u%04x", u);
      j += t;
    } else {
      j += c;
    }
  }
  j += '"';
}

// Les formes toutes faites, dans le repère de la tige unité : debout sur
// l'origine, de longueur 1 selon +y, sa face vers +z.
struct Forme {
  std::vector<Pos> s;
  std::vector<Dir> n;
  std::vector<std::uint32_t> i;
};

Forme sphere_unite(Pos c, double r, int cotes, int etages) {
  Forme f;
  for (int e = 0; e <= etages; ++e) {
    const double phi = PI * e / etages;
    for (int k = 0; k <= cotes; ++k) {
      const double th = 2 * PI * k / cotes;
      const Dir n{std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
      f.s.push_back({c.x + r * n.x, c.y + r * n.y, c.z + r * n.z});
      f.n.push_back(n);
    }
  }
  for (int e = 0; e < etages; ++e)
    for (int k = 0; k < cotes; ++k) {
      const auto a = static_cast<std::uint32_t>(e * (cotes + 1) + k), b = a + cotes + 1;
      if (e > 0) f.i.insert(f.i.end(), {a, b, a + 1});
      if (e + 1 < etages) f.i.insert(f.i.end(), {a + 1, b, b + 1});
    }
  return f;
}

Forme forme(const std::string& nom) {
  if (nom == "Feuille") {
    // Un limbe en losange, un peu creusé.
    return {{{0, 0, 0}, {0.22, 0.4, 0.03}, {0, 1, 0}, {-0.22, 0.4, 0.03}, {0, 0.45, -0.02}},
            {{0, 0, 1}, {0.1, 0, 0.995}, {0, 0, 1}, {-0.1, 0, 0.995}, {0, 0, 1}},
            {0, 1, 4, 4, 1, 2, 0, 4, 3, 4, 2, 3}};
  }
  if (nom == "Fleur") {
    // Cinq pétales en étoile autour du bout de la tige, face vers +y.
    Forme f;
    f.s.push_back({0, 0.85, 0});
    f.n.push_back({0, 1, 0});
    for (int k = 0; k < 10; ++k) {
      const double th = 2 * PI * k / 10, r = k % 2 ? 0.12 : 0.45;
      f.s.push_back({r * std::cos(th), 0.85 + (k % 2 ? 0 : 0.05), r * std::sin(th)});
      f.n.push_back({0, 1, 0});
    }
    for (std::uint32_t k = 0; k < 10; ++k) f.i.insert(f.i.end(), {0, 1 + k, 1 + (k + 1) % 10});
    return f;
  }
  if (nom == "Fruit") return sphere_unite({0, 0.55, 0}, 0.42, 12, 8);
  if (nom == "@O") return sphere_unite({0, 0, 0}, 1, 12, 8);
  // Tout autre objet : une petite pyramide qui porte son nom.
  const double c = 0.15;
  Forme f;
  const Pos p[4] = {{0, 0.3, 0}, {c, 0, c}, {-c, 0, c}, {0, 0, -c}};
  const int t[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}};
  for (const auto& tri : t) {
    const Pos a = p[tri[0]], b = p[tri[1]], d = p[tri[2]];
    const Dir u{b.x - a.x, b.y - a.y, b.z - a.z}, v{d.x - a.x, d.y - a.y, d.z - a.z};
    Dir n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const double l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    n = {n.x / l, n.y / l, n.z / l};
    for (int k = 0; k < 3; ++k) {
      f.i.push_back(static_cast<std::uint32_t>(f.s.size()));
      f.s.push_back(p[tri[k]]);
      f.n.push_back(n);
    }
  }
  return f;
}

// La matière par défaut d'un objet sans texture.
std::string_view matiere_de_forme(const std::string& nom) {
  if (nom == "Feuille") return "Texture_feuille";
  if (nom == "Fleur") return "Texture_fleur";
  if (nom == "Fruit") return "Texture_fruit";
  return "Ecorce";
}

bool repere(const Tige& t, Dir& x, Dir& y, Dir& z) {
  y = {t.fin.x - t.debut.x, t.fin.y - t.debut.y, t.fin.z - t.debut.z};
  const double l = std::sqrt(y.x * y.x + y.y * y.y + y.z * y.z);
  if (!(l > 1e-9) || !std::isfinite(l)) return false;
  const Dir u{y.x / l, y.y / l, y.z / l};
  Dir n = t.normale;
  double k = n.x * u.x + n.y * u.y + n.z * u.z;
  z = {n.x - k * u.x, n.y - k * u.y, n.z - k * u.z};
  double lz = std::sqrt(z.x * z.x + z.y * z.y + z.z * z.z);
  if (!(lz > 1e-9)) {
    n = std::fabs(u.x) < 0.9 ? Dir{1, 0, 0} : Dir{0, 1, 0};
    k = n.x * u.x + n.y * u.y + n.z * u.z;
    z = {n.x - k * u.x, n.y - k * u.y, n.z - k * u.z};
    lz = std::sqrt(z.x * z.x + z.y * z.y + z.z * z.z);
  }
  z = {z.x / lz * l, z.y / lz * l, z.z / lz * l};
  x = {(u.y * z.z - u.z * z.y), (u.z * z.x - u.x * z.z), (u.x * z.y - u.y * z.x)};
  return true;
}

}  // namespace

Glb::Glb(Flux* const (&flux)[PARTIES_GLB], const Budget* budget, std::uint64_t limite)
    : budget_(budget), limite_(limite) {
  std::copy(flux, flux + PARTIES_GLB, flux_);
}

void Glb::verifie_taille() const {
  // Au moins : les en-têtes, les parties reçues, et pour chaque objet posé
  // le début de son nœud et son rang parmi les enfants d'Arbre.
  const std::uint64_t n = maillages_.size();
  const std::uint64_t au_moins = 12 + 8 + (octets_bin_ ? 8 + (octets_bin_ + 3) / 4 * 4 : 0) +
                                 octets(noeuds_glb) + n * (9 + 2) + chiffres_maillages_ +
                                 octets(primitives_glb) + octets(accesseurs_glb) + octets(vues_glb);
  if (au_moins > limite_) echec(MESSAGE_TROP_GRAND);
}

std::uint32_t Glb::vue(const void* donnees, std::uint64_t octets, bool indices) {
  flux_[bin_glb]->texte(std::string_view(static_cast<const char*>(donnees), octets));
  texte_.clear();
  if (vues_) texte_ += ',';
  texte_ += "{\"buffer\":0,\"byteOffset\":";
  entier(texte_, octets_bin_);
  texte_ += ",\"byteLength\":";
  entier(texte_, octets);
  texte_ += indices ? ",\"target\":34963}" : ",\"target\":34962}";
  flux_[vues_glb]->texte(texte_);
  octets_bin_ += octets;
  verifie_taille();
  return vues_++;
}

std::uint32_t Glb::accesseur(const Accesseur& a) {
  texte_.clear();
  if (accesseurs_) texte_ += ',';
  texte_ += "{\"bufferView\":";
  entier(texte_, a.vue);
  texte_ += a.vec3 ? ",\"componentType\":5126,\"type\":\"VEC3\""
                   : ",\"componentType\":5125,\"type\":\"SCALAR\"";
  texte_ += ",\"count\":";
  entier(texte_, a.nombre);
  if (a.bornes) {
    texte_ += ",\"min\":";
    liste(texte_, a.min, 3);
    texte_ += ",\"max\":";
    liste(texte_, a.max, 3);
  }
  texte_ += '}';
  flux_[accesseurs_glb]->texte(texte_);
  verifie_taille();
  return accesseurs_++;
}

std::uint32_t Glb::matiere(const Matiere& m, std::string_view defaut) {
  // Une matière se reconnaît à son nom, celui de sa texture.
  const Matiere& nommee = m.texture.empty() ? matiere_texture(defaut) : m;
  const auto [it, neuf] =
      rang_matiere_.try_emplace(nommee.texture, static_cast<std::uint32_t>(matieres_.size()));
  if (neuf) matieres_.push_back(nommee);
  return it->second;
}

// Sommets et normales au tampon, en simple précision ; rend l'accesseur des
// positions (celui des normales le suit).
std::uint32_t Glb::sommets(const std::vector<Pos>& s, const std::vector<Dir>& n) {
  std::vector<float> p(3 * s.size()), q(3 * s.size());
  Accesseur a{0, s.size(), true, {0, 0, 0}, {0, 0, 0}, true};
  for (std::size_t k = 0; k < s.size(); ++k) {
    const float v[3] = {static_cast<float>(s[k].x), static_cast<float>(s[k].y),
                        static_cast<float>(s[k].z)};
    if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]))
      echec(MESSAGE_NON_FINI);
    for (int c = 0; c < 3; ++c) {
      p[3 * k + c] = v[c];
      a.min[c] = k ? std::min(a.min[c], v[c]) : v[c];
      a.max[c] = k ? std::max(a.max[c], v[c]) : v[c];
    }
    const double l = std::sqrt(n[k].x * n[k].x + n[k].y * n[k].y + n[k].z * n[k].z);
    q[3 * k] = static_cast<float>(n[k].x / l);
    q[3 * k + 1] = static_cast<float>(n[k].y / l);
    q[3 * k + 2] = static_cast<float>(n[k].z / l);
  }
  a.vue = vue(p.data(), 4 * p.size(), false);
  const std::uint32_t position = accesseur(a);
  accesseur({vue(q.data(), 4 * q.size(), false), s.size(), true, {}, {}, false});
  return position;
}

Glb::Primitive Glb::indices(std::uint32_t position, const std::vector<std::uint32_t>& i,
                            std::uint32_t mat) {
  const std::uint32_t k =
      accesseur({vue(i.data(), 4 * i.size(), true), i.size(), false, {}, {}, false});
  return {position, position + 1, k, mat};
}

namespace {

void ecris_primitive(std::string& j, std::uint32_t position, std::uint32_t normale,
                     std::uint32_t indices, std::uint32_t matiere) {
  j += "{\"attributes\":{\"POSITION\":";
  entier(j, position);
  j += ",\"NORMAL\":";
  entier(j, normale);
  j += "},\"indices\":";
  entier(j, indices);
  j += ",\"material\":";
  entier(j, matiere);
  j += '}';
}

}  // namespace

void Glb::primitive_arbre(const Primitive& p) {
  texte_.clear();
  if (primitives_arbre_) texte_ += ',';
  ecris_primitive(texte_, p.position, p.normale, p.indices, p.matiere);
  flux_[primitives_glb]->texte(texte_);
  ++primitives_arbre_;
  verifie_taille();
}

void Glb::morceau(const MorceauMaillage& m, const std::vector<Matiere>& matieres, bool) {
  // Les sommets du morceau une fois, puis un jeu d'indices par matière.
  const std::uint32_t position = sommets(m.sommets, m.normales);
  std::map<std::uint32_t, std::vector<std::uint32_t>> par_texture;
  for (const FaceMaillage& f : m.faces)
    par_texture[f.texture].insert(par_texture[f.texture].end(), {f.a, f.b, f.c});
  for (const auto& [t, i] : par_texture)
    primitive_arbre(indices(position, i, matiere(t ? matieres[t - 1] : Matiere{}, "Ecorce")));
}

std::uint32_t Glb::maillage_objet(const std::string& nom, std::uint32_t mat) {
  const auto [it, neuf] =
      rang_objet_.try_emplace({nom, mat}, static_cast<std::uint32_t>(objets_.size()));
  if (neuf) {
    const Forme f = forme(nom);
    noms_objets_.push_back(nom == "@O" ? "Sphere" : nom);
    objets_.emplace_back();
    const std::uint32_t position = sommets(f.s, f.n);
    objets_.back().push_back(indices(position, f.i, mat));
  }
  return it->second;
}

void Glb::instance(std::uint32_t maillage, const double (&m)[16]) {
  if (budget_)
    demande_place(budget_, maillages_, 1, [&](std::size_t octets) {
      memoire_insuffisante(
          "\xE9"
          "crire ce mod\xE8le en glTF : " +
              std::to_string(maillages_.size()) + " objets pos\xE9s",
          octets, budget_->permis);
    });
  maillages_.push_back(maillage);
  // Le nœud sans son maillage, que la fin seule connaît (il suit les tiges
  // s'il y en a) : ,"matrix":[...]} ; seul "}" le termine.
  texte_.assign(",\"matrix\":");
  liste(texte_, m, 16);
  texte_ += '}';
  flux_[noeuds_glb]->texte(texte_);
  chiffres_maillages_ += chiffres(maillage);
  verifie_taille();
}

void Glb::objet(std::string_view nom, const Matiere& mat, const Tige& t) {
  Dir x, y, z;
  if (!repere(t, x, y, z)) return;
  const std::string n(nom);
  const std::uint32_t k = maillage_objet(n, matiere(mat, matiere_de_forme(n)));
  const double m[16] = {x.x, x.y, x.z, 0, y.x,       y.y,       y.z,       0,
                        z.x, z.y, z.z, 0, t.debut.x, t.debut.y, t.debut.z, 1};
  for (double v : m)
    if (!std::isfinite(v)) echec(MESSAGE_NON_FINI);
  instance(k, m);
}

void Glb::sphere(Pos c, double r, const Matiere& mat) {
  if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z) || !std::isfinite(r))
    echec(MESSAGE_NON_FINI);
  if (!(std::fabs(r) > 0)) return;
  const std::uint32_t k = maillage_objet("@O", matiere(mat, "Ecorce"));
  const double a = std::fabs(r);
  const double m[16] = {a, 0, 0, 0, 0, a, 0, 0, 0, 0, a, 0, c.x, c.y, c.z, 1};
  instance(k, m);
}

void Glb::polygone(const std::vector<Pos>& s, const Matiere& matiere_polygone) {
  if (s.size() < 3) return;
  Dir n{0, 0, 0};
  for (std::size_t i = 0; i < s.size(); ++i) {
    const Pos a = s[i], b = s[(i + 1) % s.size()];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  const double l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (!(l > 0) || !std::isfinite(l)) return;
  std::vector<Dir> normales(s.size(), Dir{n.x / l, n.y / l, n.z / l});
  std::vector<std::uint32_t> triangles;
  for (std::uint32_t k = 1; k + 1 < s.size(); ++k) triangles.insert(triangles.end(), {0, k, k + 1});
  const std::uint32_t mat = matiere(matiere_polygone, "Texture_feuille");
  primitive_arbre(indices(sommets(s, normales), triangles, mat));
}

void Glb::ecris(Flux& out, Pos coin_max, Pos coin_min, Pos origine, const Lis& lis) {
  // La mise à la taille 1 de l'include POV-Ray : la plus grande étendue, en
  // simple précision.
  const float ex = static_cast<float>(coin_max.x - coin_min.x),
              ey = static_cast<float>(coin_max.y - coin_min.y),
              ez = static_cast<float>(coin_max.z - coin_min.z);
  float e = std::max(ex, std::max(ey, ez));
  if (!std::isfinite(e) || !std::isfinite(origine.x) || !std::isfinite(origine.y) ||
      !std::isfinite(origine.z))
    echec(MESSAGE_NON_FINI);
  const double echelle = e > 0 ? 1.0 / e : 1.0;
  std::string tete =
      "{\"asset\":{\"version\":\"2.0\",\"generator\":\"Brolix\"},\"scene\":0,"
      "\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"name\":\"Arbre\",\"scale\":[";
  for (int c = 0; c < 3; ++c) {
    if (c) tete += ',';
    nombre(tete, echelle);
  }
  tete += "],\"translation\":[";
  nombre(tete, origine.x);
  tete += ',';
  nombre(tete, origine.y);
  tete += ',';
  nombre(tete, origine.z);
  tete += ']';
  // Les enfants d'Arbre, 1 à n : écrits à la fin, comptés d'ici.
  const std::uint32_t tiges = primitives_arbre_ ? 1 : 0;
  const std::uint64_t enfants = tiges + maillages_.size();
  const std::uint64_t long_enfants =
      enfants ? 13 + chiffres_jusqu_a(enfants) + (enfants - 1) + 1 : 0;
  std::string milieu = "}";
  if (tiges) milieu += ",{\"name\":\"Tiges\",\"mesh\":0}";
  // Chaque objet posé : ,{"mesh":rang puis son texte reçu.
  std::uint64_t long_noeuds = octets(noeuds_glb) + 9 * maillages_.size();
  for (const std::uint32_t k : maillages_) long_noeuds += chiffres(k + tiges);
  std::string avant_primitives = "]";
  std::string apres_primitives;
  if (tiges || !objets_.empty()) {
    avant_primitives += ",\"meshes\":[";
    if (tiges) {
      avant_primitives += "{\"name\":\"Arbre\",\"primitives\":[";
      apres_primitives += "]}";
    }
    for (std::size_t k = 0; k < objets_.size(); ++k) {
      if (k || tiges) apres_primitives += ',';
      apres_primitives += "{\"name\":";
      chaine(apres_primitives, noms_objets_[k]);
      apres_primitives += ",\"primitives\":[";
      for (std::size_t i = 0; i < objets_[k].size(); ++i) {
        const Primitive& p = objets_[k][i];
        if (i) apres_primitives += ',';
        ecris_primitive(apres_primitives, p.position, p.normale, p.indices, p.matiere);
      }
      apres_primitives += "]}";
    }
    apres_primitives += ']';
  }
  if (!matieres_.empty()) {
    apres_primitives += ",\"materials\":[";
    for (std::size_t k = 0; k < matieres_.size(); ++k) {
      if (k) apres_primitives += ',';
      const Matiere& m = matieres_[k];
      const Couleur co = m.couleur.value_or(Couleur{0.5f, 0.5f, 0.5f});
      apres_primitives += "{\"name\":";
      chaine(apres_primitives, m.texture);
      apres_primitives += ",\"pbrMetallicRoughness\":{\"baseColorFactor\":[";
      for (float v : {co.r, co.g, co.b, 1 - m.transparence}) {
        nombre(apres_primitives, v);
        apres_primitives += ',';
      }
      apres_primitives.back() = ']';
      apres_primitives += ",\"metallicFactor\":0,\"roughnessFactor\":0.8},\"doubleSided\":true}";
    }
    apres_primitives += ']';
  }
  std::string entre_listes, fin = "}";
  if (accesseurs_) {
    apres_primitives += ",\"accessors\":[";
    entre_listes = "],\"bufferViews\":[";
    fin = "],\"buffers\":[{\"byteLength\":";
    entier(fin, octets_bin_);
    fin += "}]}";
  }
  const std::uint64_t json = tete.size() + long_enfants + milieu.size() + long_noeuds +
                             avant_primitives.size() + octets(primitives_glb) +
                             apres_primitives.size() + octets(accesseurs_glb) +
                             entre_listes.size() + octets(vues_glb) + fin.size();
  const std::uint64_t blancs = (4 - json % 4) % 4;
  const std::uint64_t bin = (octets_bin_ + 3) / 4 * 4;
  const std::uint64_t total = 12 + 8 + json + blancs + (octets_bin_ ? 8 + bin : 0);
  if (total > limite_) echec(MESSAGE_TROP_GRAND);
  auto mot = [&](std::uint32_t v) {
    char t[4];
    std::memcpy(t, &v, 4);
    out.texte(std::string_view(t, 4));
  };
  auto nombre_entier = [&](std::uint64_t v) {
    char t[24];
    out.texte(
        std::string_view(t, static_cast<std::size_t>(std::to_chars(t, t + sizeof t, v).ptr - t)));
  };
  auto recopie = [&](PartieGlb p) { lis(p, [&](std::string_view c) { out.texte(c); }); };
  mot(0x46546C67);  // "glTF"
  mot(2);
  mot(static_cast<std::uint32_t>(total));
  mot(static_cast<std::uint32_t>(json + blancs));
  mot(0x4E4F534A);  // "JSON"
  out.texte(tete);
  if (enfants) {
    out.texte(",\"children\":[");
    for (std::uint64_t k = 1; k <= enfants; ++k) {
      if (k > 1) out.car(',');
      nombre_entier(k);
    }
    out.car(']');
  }
  out.texte(milieu);
  // Le rang de chaque nœud avant son texte, qui finit au "}".
  std::size_t rang = 0;
  bool debut = true;
  lis(noeuds_glb, [&](std::string_view c) {
    while (!c.empty()) {
      if (debut) {
        out.texte(",{\"mesh\":");
        nombre_entier(maillages_[rang++] + tiges);
        debut = false;
      }
      const std::size_t f = c.find('}');
      if (f == std::string_view::npos) {
        out.texte(c);
        return;
      }
      out.texte(c.substr(0, f + 1));
      c.remove_prefix(f + 1);
      debut = true;
    }
  });
  out.texte(avant_primitives);
  recopie(primitives_glb);
  out.texte(apres_primitives);
  recopie(accesseurs_glb);
  out.texte(entre_listes);
  recopie(vues_glb);
  out.texte(fin);
  for (std::uint64_t k = 0; k < blancs; ++k) out.car(' ');
  if (octets_bin_) {
    mot(static_cast<std::uint32_t>(bin));
    mot(0x004E4942);  // "BIN\0"
    recopie(bin_glb);
    for (std::uint64_t k = octets_bin_; k % 4; ++k) out.car('\0');
  }
}
