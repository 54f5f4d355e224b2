/*
 * Handles a chunk of stems in two steps joined by MorceauGlb. Glb::place works from ring and face
 * group counts alone: it takes the next view, accessor and primitive numbers and sets aside a
 * length for the position text. convertit_morceau_glb then needs that result, plus the same chunk
 * developed with the same number of sides, and touches nothing but its two arguments.
 */
#include "scene/glb_morceau.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "base/erreur.hpp"
#include "scene/glb.hpp"
#include "scene/glb_json.hpp"

void texte_accesseur(std::string& t, bool virgule, std::uint32_t vue, bool vec3,
                     std::uint64_t nombre, bool bornes, const float* min, const float* max) {
  if (virgule) t += ',';
  t += "{\"bufferView\":";
  json::entier(t, vue);
  t += vec3 ? ",\"componentType\":5126,\"type\":\"VEC3\""
            : ",\"componentType\":5125,\"type\":\"SCALAR\"";
  t += ",\"count\":";
  json::entier(t, nombre);
  if (bornes) {
    t += ",\"min\":";
    json::liste(t, min, 3);
    t += ",\"max\":";
    json::liste(t, max, 3);
  }
  t += '}';
}

void convertit_morceau_glb(const MorceauMaillage& d, MorceauGlb& m) {
  const std::vector<Pos>& s = d.sommets;
  const std::vector<Dir>& n = d.normales;
  m.p.resize(3 * s.size());
  m.q.resize(3 * s.size());
  float min[3] = {0, 0, 0}, max[3] = {0, 0, 0};
  // La boucle de Glb::sommets, mot pour mot : les mêmes bits.
  for (std::size_t k = 0; k < s.size(); ++k) {
    const float v[3] = {static_cast<float>(s[k].x), static_cast<float>(s[k].y),
                        static_cast<float>(s[k].z)};
    // Tested after the conversion, since a double such as 1e39 is finite but too large for a
    // float.
    if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]))
      echec(MESSAGE_NON_FINI);
    for (int c = 0; c < 3; ++c) {
      m.p[3 * k + c] = v[c];
      // The first vertex sets both bounds; starting from 0 would leave a false min of 0 when every
      // coordinate is positive.
      min[c] = k ? std::min(min[c], v[c]) : v[c];
      max[c] = k ? std::max(max[c], v[c]) : v[c];
    }
    const double l = std::sqrt(n[k].x * n[k].x + n[k].y * n[k].y + n[k].z * n[k].z);
    m.q[3 * k] = static_cast<float>(n[k].x / l);
    m.q[3 * k + 1] = static_cast<float>(n[k].y / l);
    m.q[3 * k + 2] = static_cast<float>(n[k].z / l);
  }
  m.jeux.resize(m.textures.size());
  for (std::size_t j = 0; j < m.textures.size(); ++j) {
    m.jeux[j].clear();
    m.jeux[j].reserve(m.indices[j]);
  }
  // Les faces dans leur ordre, chacune au jeu de sa texture.
  std::size_t j = 0;
  for (const FaceMaillage& f : d.faces) {
    // The search runs only when the texture differs from the previous face's. It relies on place
    // having left textures sorted.
    if (m.textures[j] != f.texture)
      j = static_cast<std::size_t>(
          std::lower_bound(m.textures.begin(), m.textures.end(), f.texture) - m.textures.begin());
    m.jeux[j].insert(m.jeux[j].end(), {f.a, f.b, f.c});
  }
  m.position.clear();
  texte_accesseur(m.position, m.virgule, m.vue_position, true, s.size(), true, min, max);
}

namespace {

// These counts must agree with the triangles ajoute_faces produces, or the index views would have
// the wrong length. With 12 sides, a tube gives 24, a disc 10 and a tip 12.
std::uint64_t faces_du_groupe(const FacesAFaire& f, std::uint32_t cotes) {
  switch (f.genre) {
    case FacesAFaire::tube: return 2 * std::uint64_t{cotes};
    case FacesAFaire::disque: return cotes - 2;
    case FacesAFaire::pointe: return cotes;
  }
  return 0;
}

}  // namespace

// Les mêmes vues, accesseurs, matières et primitives que Glb::morceau, dans
// le même ordre, les octets du tampon et l'accesseur des positions comptés
// sans être écrits.
void Glb::place(const MorceauMaillage& d, const std::vector<Matiere>& matieres, std::uint32_t cotes,
                MorceauGlb& m) {
  std::uint64_t n = 0;
  // A ring with n == 1 is the lone vertex of a rounded tip; developpe_anneau makes the same
  // distinction.
  for (const AnneauAFaire& a : d.anneaux) n += a.n == 1 ? 1 : cotes;
  std::map<std::uint32_t, std::uint64_t> par_texture;
  // The map merges groups of one texture and yields textures in increasing order; each triangle
  // counts three indices.
  for (const FacesAFaire& f : d.groupes) par_texture[f.texture] += 3 * faces_du_groupe(f, cotes);
  m.textures.clear();
  m.indices.clear();
  for (const auto& [t, k] : par_texture) {
    m.textures.push_back(t);
    m.indices.push_back(k);
  }
  m.vue_position = vue(nullptr, 12 * n, false);
  m.virgule = accesseurs_ != 0;
  texte_.clear();
  texte_accesseur(texte_, m.virgule, m.vue_position, true, n, false, nullptr, nullptr);
  // The bounds are not known yet, so their largest length, 118 bytes, is added to the text
  // measured without them.
  m.borne = texte_.size() + BORNES_AU_PLUS;
  accesseurs_ailleurs_ += m.borne;
  // Numbered by hand because its text comes later. The normals' accessor must be the very next
  // one, as the primitives refer to it as position + 1.
  const std::uint32_t position = accesseurs_++;
  verifie_taille();
  accesseur({vue(nullptr, 12 * n, false), n, true, {}, {}, false});
  for (std::size_t j = 0; j < m.textures.size(); ++j) {
    const std::uint32_t t = m.textures[j];
    // Texture 0 means no material; the others are ranks plus one, hence t - 1.
    const std::uint32_t mat = matiere(t ? matieres[t - 1] : Matiere{}, "Ecorce");
    const std::uint32_t k =
        accesseur({vue(nullptr, 4 * m.indices[j], true), m.indices[j], false, {}, {}, false});
    primitive_arbre({position, position + 1, k, mat});
  }
}
