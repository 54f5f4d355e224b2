/*
 * Collects a model as the separate parts of a binary glTF, written piece by piece to one stream
 * per part. Geometry goes down as binary data, then a view, then an accessor, then a primitive
 * that names accessors by rank; the counters of this class are those ranks, so each must advance
 * with its stream. Placed objects share meshes through nodes, at once or after a wait in a reserve
 * that groups repeated poses. Sizes are checked along the way against a limit. ecris empties the
 * reserve, then passes the totals to the final writer.
 */
#include "scene/glb.hpp"

#include <algorithm>
#include <cmath>

#include "base/erreur.hpp"
#include "definition/texture_cpfg.hpp"
#include "scene/formes.hpp"
#include "scene/glb_fichier.hpp"
#include "scene/glb_json.hpp"
#include "scene/texture_cpfg.hpp"

using json::chiffres;
using json::entier;
using json::liste;

// Copies the pointers, not the streams, which must therefore outlive this object.
Glb::Glb(Flux* const (&flux)[PARTIES_GLB], const Budget* budget, std::uint64_t limite)
    : budget_(budget), limite_(limite) {
  std::copy(flux, flux + PARTIES_GLB, flux_);
}

// Adds to what a stream holds the bytes that are counted here but kept elsewhere. The cast makes a
// negative ecart_ subtract, by unsigned wraparound.
std::uint64_t Glb::octets(PartieGlb p) const {
  std::uint64_t n = flux_[p]->octets();
  if (p == bin_glb) n += bin_ailleurs_;
  if (p == accesseurs_glb)
    n += accesseurs_ailleurs_ + static_cast<std::uint64_t>(ecart_.load(std::memory_order_relaxed));
  return n;
}

std::uint64_t Glb::au_moins() const {
  // Au moins : les en-têtes, les parties reçues, et pour chaque objet posé
  // le début de son nœud et son rang parmi les enfants d'Arbre.
  const std::uint64_t n = maillages_.size();
  // The file header takes 12 bytes and each chunk header 8. Binary data is rounded up to a
  // multiple of 4: 10 bytes count as 8 + 12 = 20, and no data counts as nothing.
  return 12 + 8 + (octets_bin_ ? 8 + (octets_bin_ + 3) / 4 * 4 : 0) + octets(noeuds_glb) +
         n * (9 + 2) + chiffres_maillages_ + octets(primitives_glb) + octets(accesseurs_glb) +
         octets(vues_glb);
}

// Fails only if the minimum still exceeds the limit once the waiting texts have been brought up to
// date; reaching the limit exactly is allowed.
void Glb::verifie_taille() const {
  if (au_moins() <= limite_) return;
  // Des textes placés ne sont comptés qu'à leur borne : les vrais d'abord.
  if (attente_) attente_->rattrape();
  if (au_moins() > limite_) echec(MESSAGE_GLB_TROP_GRAND);
}

// Appends a buffer view and returns its rank. Without data the range is still reserved, so later
// offsets stay right provided those bytes are put in at this point. It overwrites texte_, so a
// caller must not be halfway through composing a text there.
std::uint32_t Glb::vue(const void* donnees, std::uint64_t octets, bool indices, bool sans_cible) {
  // Sans données : elles viendront d'ailleurs (place).
  if (donnees)
    flux_[bin_glb]->texte(std::string_view(static_cast<const char*>(donnees), octets));
  else
    bin_ailleurs_ += octets;
  texte_.clear();
  if (vues_) texte_ += ',';
  texte_ += "{\"buffer\":0,\"byteOffset\":";
  entier(texte_, octets_bin_);
  texte_ += ",\"byteLength\":";
  entier(texte_, octets);
  texte_ += sans_cible ? "}" : indices ? ",\"target\":34963}" : ",\"target\":34962}";
  flux_[vues_glb]->texte(texte_);
  // Advanced only now, because the offset written above is where this view starts.
  octets_bin_ += octets;
  verifie_taille();
  return vues_++;
}

std::uint32_t Glb::accesseur(const Accesseur& a) {
  texte_.clear();
  texte_accesseur(texte_, accesseurs_ != 0, a.vue, a.vec3, a.nombre, a.bornes, a.min, a.max);
  flux_[accesseurs_glb]->texte(texte_);
  verifie_taille();
  return accesseurs_++;
}

std::uint32_t Glb::matiere(const Matiere& m, std::string_view defaut) {
  // Une matière se reconnaît à son nom, celui de sa texture.
  const Matiere& nommee = m.texture.empty() ? matiere_texture(defaut) : m;
  // The rank is taken before the push below, so it equals the index of the new entry. With two
  // materials of the same name, the first one's contents are kept.
  const auto [it, neuf] =
      rang_matiere_.try_emplace(nommee.texture, static_cast<std::uint32_t>(matieres_.size()));
  if (neuf) {
    matieres_.push_back(nommee);
    // Kept parallel to matieres_, with -1 for a material without an image.
    textures_matieres_.push_back(nommee.image ? std::int64_t{image(*nommee.image)} : -1);
    // E: d et E: b : l'image seule, la couleur n'y entre pas.
    if (nommee.image && nommee.image->mode != ModeTextureCpfg::module)
      matieres_.back().couleur = Couleur{1, 1, 1};
  }
  return it->second;
}

// Images are recognised by address, not by content, so a texture must stay where it is while the
// model is being written.
std::uint32_t Glb::image(const TextureCpfg& t) {
  const auto [it, neuf] = rang_image_.try_emplace(&t, static_cast<std::uint32_t>(images_.size()));
  if (!neuf) return it->second;
  // Une vue sans cible ; le tampon repris au multiple de 4 qui suit, où
  // commencent les vues des nombres.
  flux_[bin_glb]->texte(t.png);
  texte_.clear();
  if (vues_) texte_ += ',';
  texte_ += "{\"buffer\":0,\"byteOffset\":";
  entier(texte_, octets_bin_);
  texte_ += ",\"byteLength\":";
  entier(texte_, t.png.size());
  texte_ += '}';
  flux_[vues_glb]->texte(texte_);
  octets_bin_ += t.png.size();
  // The padding belongs to no view, yet it must advance the counter: an end at 10 receives two
  // zeros and the next view starts at 12.
  for (; octets_bin_ % 4; ++octets_bin_) flux_[bin_glb]->car('\0');
  images_.push_back({vues_++, t.agrandissement, t.reduction});
  verifie_taille();
  return it->second;
}

// Writes one accessor of texture coordinates and returns its rank, or -1 when there are none.
std::int64_t Glb::coordonnees(const std::vector<std::array<float, 2>>& uv) {
  if (uv.empty()) return -1;
  std::vector<float> c(2 * uv.size());
  for (std::size_t k = 0; k < uv.size(); ++k) {
    if (!std::isfinite(uv[k][0]) || !std::isfinite(uv[k][1])) echec(MESSAGE_NON_FINI);
    c[2 * k] = uv[k][0];
    // glTF measures v from the top of the image, so 0.25 is stored as 0.75.
    c[2 * k + 1] = 1 - uv[k][1];
  }
  // Called before texte_ is composed, since vue uses the same buffer.
  const std::uint32_t v = vue(c.data(), 4 * c.size(), false);
  texte_.clear();
  if (accesseurs_) texte_ += ',';
  texte_ += "{\"bufferView\":";
  entier(texte_, v);
  texte_ += ",\"componentType\":5126,\"type\":\"VEC2\",\"count\":";
  entier(texte_, uv.size());
  texte_ += '}';
  flux_[accesseurs_glb]->texte(texte_);
  verifie_taille();
  return accesseurs_++;
}

// Sommets et normales au tampon, en simple précision ; rend l'accesseur des
// positions (celui des normales le suit).
std::uint32_t Glb::sommets(const std::vector<Pos>& s, const std::vector<Dir>& n) {
  std::vector<float> p(3 * s.size()), q(3 * s.size());
  // The view rank 0 is provisional; the real one is set after the loop, which also gathers the
  // bounds.
  Accesseur a{0, s.size(), true, {0, 0, 0}, {0, 0, 0}, true};
  for (std::size_t k = 0; k < s.size(); ++k) {
    const float v[3] = {static_cast<float>(s[k].x), static_cast<float>(s[k].y),
                        static_cast<float>(s[k].z)};
    if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]))
      echec(MESSAGE_NON_FINI);
    for (int c = 0; c < 3; ++c) {
      p[3 * k + c] = v[c];
      // Bounds come from the rounded floats, not the doubles, so they match the stored values
      // exactly. The first vertex starts them.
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
  // Must come right after the positions: indices finds the normals at position + 1.
  accesseur({vue(q.data(), 4 * q.size(), false), s.size(), true, {}, {}, false});
  return position;
}

// Stores a list of triangle indices and ties it to vertices written earlier, so several primitives
// can share one set of vertices.
PrimitiveGlb Glb::indices(std::uint32_t position, const std::vector<std::uint32_t>& i,
                          std::uint32_t mat) {
  const std::uint32_t k =
      accesseur({vue(i.data(), 4 * i.size(), true), i.size(), false, {}, {}, false});
  return {position, position + 1, k, mat};
}

void Glb::ajoute(const std::vector<Pos>& s, const std::vector<Dir>& n,
                 const std::vector<std::uint32_t>& t, std::uint32_t mat) {
  // A true answer means the compact writer has taken the polygon, and nothing more is written
  // here.
  if (compact_glb_ && compact_glb_->polygone(s, n, t, mat)) return;
  primitive_arbre(indices(sommets(s, n), t, mat));
}

void Glb::primitive_arbre(const PrimitiveGlb& p) {
  texte_.clear();
  if (primitives_arbre_) texte_ += ',';
  ecris_primitive(texte_, p);
  flux_[primitives_glb]->texte(texte_);
  ++primitives_arbre_;
  verifie_taille();
}

void Glb::morceau(const MorceauMaillage& m, const std::vector<Matiere>& matieres, bool) {
  // Les sommets du morceau une fois, puis un jeu d'indices par matière.
  const std::uint32_t position = sommets(m.sommets, m.normales);
  // Les uv d'un morceau texturé seulement : sans texture, les octets d'avant.
  const std::int64_t uv = a_une_image(matieres) ? coordonnees(m.uv) : -1;
  // Groups the triangles by texture, in increasing order, so each material yields a single
  // primitive.
  std::map<std::uint32_t, std::vector<std::uint32_t>> par_texture;
  for (const FaceMaillage& f : m.faces)
    par_texture[f.texture].insert(par_texture[f.texture].end(), {f.a, f.b, f.c});
  for (const auto& [t, i] : par_texture) {
    // Texture numbers start at 1: 3 selects matieres[2], while 0 passes a default material with
    // Ecorce as its fallback name.
    PrimitiveGlb p = indices(position, i, matiere(t ? matieres[t - 1] : Matiere{}, "Ecorce"));
    p.uv = uv;
    primitive_arbre(p);
  }
}

std::uint32_t Glb::maillage_objet(const std::string& nom, std::uint32_t mat) {
  // The key joins name and material, because a primitive carries its material: the same shape in
  // two materials is stored as two meshes.
  const auto [it, neuf] =
      rang_objet_.try_emplace({nom, mat}, static_cast<std::uint32_t>(objets_.size()));
  if (neuf) {
    const Forme f = forme_objet(nom);
    noms_objets_.push_back(nom == "@O" ? "Sphere" : nom);
    objets_.emplace_back();
    const std::uint32_t position = sommets(f.s, f.n);
    const std::int64_t uv = matieres_[mat].image ? coordonnees(f.uv) : -1;
    objets_.back().push_back(indices(position, f.i, mat));
    objets_.back().back().uv = uv;
  }
  return it->second;
}

void Glb::noeud(std::uint32_t maillage) {
  // The budget is consulted before the vector grows, so a refusal comes with a message instead of
  // a failed allocation.
  if (budget_)
    demande_place(budget_, maillages_, 1, [&](std::size_t octets) {
      // The literal is cut after \xE9 because a hexadecimal escape would otherwise swallow the c
      // that follows.
      memoire_insuffisante(
          "\xE9"
          "crire ce mod\xE8le en glTF : " +
              std::to_string(maillages_.size()) + " objets pos\xE9s",
          octets, budget_->permis);
    });
  maillages_.push_back(maillage);
  // Keeps a running total for au_moins, which avoids going through every node at each size check.
  chiffres_maillages_ += chiffres(maillage);
}

// Places a mesh with a node of its own. noeud records the mesh rank in the same order as the
// texts, so the two can be joined at the end.
void Glb::instance(std::uint32_t maillage, const double* m) {
  noeud(maillage);
  // Le nœud sans son maillage, que la fin seule connaît (il suit les tiges
  // s'il y en a) : ,"matrix":[...]} ; seul "}" le termine.
  texte_.assign(",\"matrix\":");
  liste(texte_, m, 16);
  texte_ += '}';
  flux_[noeuds_glb]->texte(texte_);
  verifie_taille();
}

// Places one mesh many times with a single node. The three accessors must be consecutive, in the
// order t, r, s, because the node text is given only the rank of the first.
void Glb::instances(std::uint32_t maillage, const AttenteInstances& a) {
  const std::uint32_t premier = accesseurs_;
  for (const std::vector<float>* v : {&a.t, &a.r, &a.s}) {
    // Each pose has four numbers in r and three in t and s.
    const int composantes = v == &a.r ? 4 : 3;
    const std::uint32_t k = compact_glb_ ? compact_glb_->vue_poses(*v, composantes)
                                         : vue(v->data(), 4 * v->size(), false, true);
    texte_.clear();
    if (accesseurs_) texte_ += ',';
    accesseur_instances(texte_, k, a.nombre(), composantes);
    flux_[accesseurs_glb]->texte(texte_);
    ++accesseurs_;
  }
  noeud(maillage);
  texte_.clear();
  fin_noeud_instancie(texte_, premier);
  flux_[noeuds_glb]->texte(texte_);
  instancie_ = true;
  verifie_taille();
}

void Glb::vide_reserve() {
  // Poses that get their own matrix go first, in order of use; the meshes with at least
  // SEUIL_INSTANCES poses follow as groups.
  for (const UsageEnAttente& u : reserve_.ordre)
    if (noeud_a_matrice(reserve_, u)) instance(u.maillage, u.m.data());
  for (const auto& [k, a] : reserve_.maillages)
    if (a.nombre() >= SEUIL_INSTANCES) instances(k, a);
  // Starting afresh means the threshold applies to each emptying, not to the whole model.
  reserve_ = ReserveInstances{};
}

void Glb::objet(std::string_view nom, const Matiere& mat, const Tige& t) {
  // When a relay is set, it receives the call and this object writes nothing.
  if (relais_) return relais_->objet(nom, mat, t);
  Dir x, y, z;
  // A null or non-finite step leaves before any mesh or material is created.
  if (!repere_tige(t, x, y, z)) return;
  const std::string n(nom);
  const std::uint32_t k = maillage_objet(n, matiere(mat, matiere_de_forme(n)));
  // Stored column by column, as glTF expects: the three axes, then the base of the stem.
  const double m[16] = {x.x, x.y, x.z, 0, y.x,       y.y,       y.z,       0,
                        z.x, z.y, z.z, 0, t.debut.x, t.debut.y, t.debut.z, 1};
  for (double v : m)
    if (!std::isfinite(v)) echec(MESSAGE_NON_FINI);
  compact_glb_ ? reserve(k, m) : instance(k, m);
}

void Glb::sphere(Pos c, double r, const Matiere& mat) {
  if (relais_) return relais_->sphere(c, r, mat);
  if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z) || !std::isfinite(r))
    echec(MESSAGE_NON_FINI);
  // The sign of the radius is dropped: -2 draws the same sphere as 2, and 0 draws nothing.
  if (!(std::fabs(r) > 0)) return;
  const std::uint32_t k = maillage_objet("@O", matiere(mat, "Ecorce"));
  const double a = std::fabs(r);
  const double m[16] = {a, 0, 0, 0, 0, a, 0, 0, 0, 0, a, 0, c.x, c.y, c.z, 1};
  compact_glb_ ? reserve(k, m) : instance(k, m);
}

void Glb::polygone(const std::vector<Pos>& s, const Matiere& matiere_polygone) {
  if (relais_) return relais_->polygone(s, matiere_polygone);
  if (s.size() < 3) return;
  // Sums a term for each edge, so the normal does not depend on the first three vertices, which
  // may be aligned. For the unit square (0,0), (1,0), (1,1), (0,1) in z = 0 the sum is (0,0,2),
  // twice the area along the normal.
  Dir n{0, 0, 0};
  for (std::size_t i = 0; i < s.size(); ++i) {
    const Pos a = s[i], b = s[(i + 1) % s.size()];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  const double l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // Aligned or coincident vertices give no direction, and the polygon is skipped without stopping
  // the run.
  if (!(l > 0) || !std::isfinite(l)) return;
  std::vector<Dir> normales(s.size(), Dir{n.x / l, n.y / l, n.z / l});
  std::vector<std::uint32_t> triangles;
  // A fan around vertex 0, which suits a convex outline: four vertices give 0, 1, 2 and 0, 2, 3.
  for (std::uint32_t k = 1; k + 1 < s.size(); ++k) triangles.insert(triangles.end(), {0, k, k + 1});
  const std::uint32_t mat = matiere(matiere_polygone, "Texture_feuille");
  ajoute(s, normales, triangles, mat);
}

void Glb::disque(Pos c, Dir n, double r, std::uint32_t cotes, const Matiere& matiere_disque) {
  Dir k, a, b;
  if (!repere_disque(c, n, r, k, a, b)) return;
  const double pi = 3.14159265358979323846, ra = std::fabs(r);
  // Fewer than three sides would enclose no area.
  cotes = std::max<std::uint32_t>(cotes, 3);
  std::vector<Pos> s{c};
  std::vector<std::uint32_t> triangles;
  for (std::uint32_t i = 0; i < cotes; ++i) {
    const double t = 2 * pi * i / cotes, ca = std::cos(t) * ra, sa = std::sin(t) * ra;
    s.push_back({c.x + a.x * ca + b.x * sa, c.y + a.y * ca + b.y * sa, c.z + a.z * ca + b.z * sa});
    // Vertex 0 is the centre and the rim starts at 1; with four sides the last triangle is 0, 4,
    // 1.
    triangles.insert(triangles.end(), {0, i + 1, (i + 1) % cotes + 1});
  }
  const std::vector<Dir> normales(s.size(), k);
  const std::uint32_t mat = matiere(matiere_disque, "Ecorce");
  ajoute(s, normales, triangles, mat);
}

void Glb::anneau(Pos c, Dir n, double r, double trou, std::uint32_t cotes,
                 const Matiere& matiere_anneau) {
  if (!std::isfinite(trou)) echec(MESSAGE_NON_FINI);
  // Without a hole the two rims would not both exist, so the plain disc takes over.
  if (!(std::fabs(trou) > 0)) return disque(c, n, r, cotes, matiere_anneau);
  // Les mêmes rayons que le disque : bord extérieur et bord intérieur
  // alternés, 2i dehors, 2i + 1 dedans.
  Dir k, a, b;
  if (!repere_disque(c, n, r, k, a, b)) return;
  const double pi = 3.14159265358979323846;
  cotes = std::max<std::uint32_t>(cotes, 3);
  std::vector<Pos> s;
  std::vector<std::uint32_t> triangles;
  for (std::uint32_t i = 0; i < cotes; ++i) {
    const double t = 2 * pi * i / cotes, ct = std::cos(t), st = std::sin(t);
    for (const double ra : {std::fabs(r), std::fabs(trou)})
      s.push_back({c.x + (a.x * ct + b.x * st) * ra, c.y + (a.y * ct + b.y * st) * ra,
                   c.z + (a.z * ct + b.z * st) * ra});
    // The modulo joins the last side to the first: with three sides, i = 2 gives 4, 5, 0, 1.
    const std::uint32_t o = 2 * i, oi = o + 1, p = 2 * ((i + 1) % cotes), pi_ = p + 1;
    triangles.insert(triangles.end(), {o, p, oi, oi, p, pi_});
  }
  const std::vector<Dir> normales(s.size(), k);
  const std::uint32_t mat = matiere(matiere_anneau, "Ecorce");
  ajoute(s, normales, triangles, mat);
}

void Glb::triangles(const std::vector<Pos>& s, const std::vector<Dir>& n,
                    const std::vector<std::uint32_t>& t, const Matiere& m) {
  if (t.empty() || s.empty()) return;
  const std::uint32_t mat = matiere(m, "Ecorce");
  // Goes straight to a primitive, without offering the triangles to the compact writer as ajoute
  // does.
  primitive_arbre(indices(sommets(s, n), t, mat));
}

void Glb::ecris(Flux& out, Pos coin_max, Pos coin_min, Pos origine, const Lis& lis) {
  // Must come first: it can still add nodes, views and accessors, and the totals below are copied
  // from the counters.
  vide_reserve();
  BilanGlb b{
      {},           octets_bin_, primitives_arbre_, accesseurs_, maillages_,          noms_objets_,
      objets_,      matieres_,   limite_,           &images_,    &textures_matieres_, instancie_,
      octets_repli_};
  for (int p = 0; p < PARTIES_GLB; ++p) b.octets[p] = octets(static_cast<PartieGlb>(p));
  ecris_glb(out, b, coin_max, coin_min, origine, lis);
}

// Places a surface made of several shapes, each with the material of the same rank, so matieres
// needs at least as many entries as formes.
void Glb::surface(const std::string& nom, const std::vector<const Forme*>& formes,
                  const std::vector<Matiere>& matieres, const double (&m)[16]) {
  for (double v : m)
    if (!std::isfinite(v)) echec(MESSAGE_NON_FINI);
  if (formes.empty()) return;
  std::vector<std::uint32_t> rangs;
  rangs.reserve(matieres.size());
  for (const Matiere& x : matieres) rangs.push_back(matiere(x, "Texture_feuille"));
  // Only the name and the first material identify the mesh; a later call with the same pair reuses
  // the shapes and materials stored the first time.
  const auto [it, neuf] =
      rang_objet_.try_emplace({nom, rangs[0]}, static_cast<std::uint32_t>(objets_.size()));
  if (neuf) {
    noms_objets_.push_back(nom);
    objets_.emplace_back();
    for (std::size_t k = 0; k < formes.size(); ++k) {
      const std::uint32_t position = sommets(formes[k]->s, formes[k]->n);
      const std::int64_t uv = matieres_[rangs[k]].image ? coordonnees(formes[k]->uv) : -1;
      objets_.back().push_back(indices(position, formes[k]->i, rangs[k]));
      objets_.back().back().uv = uv;
    }
  }
  // Surfaces go through the reserve in either mode, whereas objects and spheres do so only in
  // compact mode.
  reserve(it->second, m);
}

void Glb::reserve(std::uint32_t maillage, const double (&m)[16]) {
  reserve_instance(reserve_, maillage, m);
  // Emptying at this count bounds the memory held by waiting poses.
  if (reserve_.usages >= RESERVE_INSTANCES) vide_reserve();
}

// Writes a shape as it stands, with no node or matrix, so its vertices must already be placed in
// the model.
void Glb::forme(const Forme& f, const Matiere& m) {
  if (f.i.empty()) return;
  primitive_arbre(indices(sommets(f.s, f.n), f.i, matiere(m, "Texture_feuille")));
}
