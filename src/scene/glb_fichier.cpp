#include "scene/glb_fichier.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "base/erreur.hpp"
#include "scene/instances_glb.hpp"
#include "scene/meshopt_glb.hpp"

using json::chaine;
using json::chiffres;
using json::chiffres_jusqu_a;
using json::entier;
using json::nombre;

namespace {

// Le JSON, hors des parties reprises de leurs flux : les textes qui les
// entourent, et la longueur de ce qui s'écrit à la fin sans être gardé
// (les enfants d'Arbre, les nœuds des objets avec leurs rangs).
struct TextesJson {
  std::string tete, milieu, avant_primitives, apres_primitives, entre_listes, fin;
  std::uint32_t tiges;     // 1 s'il y a le nœud des tiges
  std::uint64_t enfants;   // les enfants d'Arbre, 1 à enfants
  std::uint64_t longueur;  // le JSON entier
};

// Le début : l'asset, la scène, le nœud Arbre mis à la taille 1 de
// l'include POV-Ray (la plus grande étendue, en simple précision) et
// translaté de l'origine.
std::string tete(Pos coin_max, Pos coin_min, Pos origine) {
  const float ex = static_cast<float>(coin_max.x - coin_min.x),
              ey = static_cast<float>(coin_max.y - coin_min.y),
              ez = static_cast<float>(coin_max.z - coin_min.z);
  float e = std::max(ex, std::max(ey, ez));
  if (!std::isfinite(e) || !std::isfinite(origine.x) || !std::isfinite(origine.y) ||
      !std::isfinite(origine.z))
    echec(MESSAGE_NON_FINI);
  const double echelle = e > 0 ? 1.0 / e : 1.0;
  std::string t =
      "{\"asset\":{\"version\":\"2.0\",\"generator\":\"Brolix\"},\"scene\":0,"
      "\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"name\":\"Arbre\",\"scale\":";
  const double echelles[3] = {echelle, echelle, echelle};
  const double translation[3] = {origine.x, origine.y, origine.z};
  json::liste(t, echelles, 3);
  t += ",\"translation\":";
  json::liste(t, translation, 3);
  return t;
}

// Les maillages des objets, après les primitives des tiges.
void maillages_objets(std::string& j, const BilanGlb& b, std::uint32_t tiges) {
  for (std::size_t k = 0; k < b.objets.size(); ++k) {
    if (k || tiges) j += ',';
    j += "{\"name\":";
    chaine(j, b.noms_objets[k]);
    j += ",\"primitives\":[";
    for (std::size_t i = 0; i < b.objets[k].size(); ++i) {
      if (i) j += ',';
      ecris_primitive(j, b.objets[k][i]);
    }
    j += "]}";
  }
}

// Les textures, leurs images (au tampon) et leurs échantillonneurs, une
// de chaque par image.
void images(std::string& j, const std::vector<ImageGlb>* im) {
  if (!im || im->empty()) return;
  std::string t = ",\"textures\":[", i = "],\"images\":[", e = "],\"samplers\":[";
  for (std::size_t k = 0; k < im->size(); ++k) {
    const char* virgule = k ? "," : "";
    t += virgule + std::string("{\"sampler\":");
    entier(t, k);
    t += ",\"source\":";
    entier(t, k);
    t += '}';
    i += virgule + std::string("{\"bufferView\":");
    entier(i, (*im)[k].vue);
    i += ",\"mimeType\":\"image/png\"}";
    e += virgule + std::string("{\"magFilter\":");
    entier(e, (*im)[k].agrandissement);
    e += ",\"minFilter\":";
    entier(e, (*im)[k].reduction);
    e += '}';
  }
  j += t + i + e + ']';
}

// Les matières : la couleur et la transparence de leur record, l'image de
// leur texture qu'elle multiplie.
void matieres(std::string& j, const std::vector<Matiere>& m,
              const std::vector<std::int64_t>* textures) {
  if (m.empty()) return;
  j += ",\"materials\":[";
  for (std::size_t k = 0; k < m.size(); ++k) {
    if (k) j += ',';
    const Couleur co = m[k].couleur.value_or(Couleur{0.5f, 0.5f, 0.5f});
    j += "{\"name\":";
    chaine(j, m[k].texture);
    j += ",\"pbrMetallicRoughness\":{\"baseColorFactor\":[";
    for (float v : {co.r, co.g, co.b, 1 - m[k].transparence}) {
      nombre(j, v);
      j += ',';
    }
    j.back() = ']';
    if (textures && (*textures)[k] >= 0) {
      j += ",\"baseColorTexture\":{\"index\":";
      entier(j, static_cast<std::uint64_t>((*textures)[k]));
      j += '}';
    }
    j += ",\"metallicFactor\":0,\"roughnessFactor\":0.8},\"doubleSided\":true}";
  }
  j += ']';
}

TextesJson textes(const BilanGlb& b, Pos coin_max, Pos coin_min, Pos origine) {
  TextesJson t;
  t.tete = tete(coin_max, coin_min, origine);
  t.tiges = b.primitives_arbre ? 1 : 0;
  t.enfants = t.tiges + b.maillages.size();
  const std::uint64_t long_enfants =
      t.enfants ? 13 + chiffres_jusqu_a(t.enfants) + (t.enfants - 1) + 1 : 0;
  t.milieu = "}";
  if (t.tiges) t.milieu += ",{\"name\":\"Tiges\",\"mesh\":0}";
  // Chaque objet posé : ,{"mesh":rang puis son texte reçu.
  std::uint64_t long_noeuds = b.octets[noeuds_glb] + 9 * b.maillages.size();
  for (const std::uint32_t k : b.maillages) long_noeuds += chiffres(k + t.tiges);
  t.avant_primitives = "]";
  if (t.tiges || !b.objets.empty()) {
    t.avant_primitives += ",\"meshes\":[";
    if (t.tiges) {
      t.avant_primitives += "{\"name\":\"Arbre\",\"primitives\":[";
      t.apres_primitives += "]}";
    }
    maillages_objets(t.apres_primitives, b, t.tiges);
    t.apres_primitives += ']';
  }
  matieres(t.apres_primitives, b.matieres, b.textures_matieres);
  images(t.apres_primitives, b.images);
  t.fin = "}";
  if (b.accesseurs) {
    t.apres_primitives += ",\"accessors\":[";
    t.entre_listes = "],\"bufferViews\":[";
    t.fin = "],\"buffers\":[{\"byteLength\":";
    entier(t.fin, b.octets_bin);
    t.fin += '}';
    if (b.octets_repli) {
      t.fin += ',';
      ecris_tampon_repli(t.fin, b.octets_repli);
    }
    t.fin += "]}";
  }
  // Sans l'extension, un lecteur ne poserait qu'une fois chaque maillage
  // instancié : il doit la connaître ou refuser le fichier. Le glTF compact
  // exige aussi la compression (son tampon de repli est vide) et la
  // quantification.
  if (b.instances) {
    std::string e = std::string("[\"") + EXTENSION_INSTANCES + "\"]";
    if (b.octets_repli)
      e.insert(e.size() - 1,
               std::string(",\"") + EXTENSION_MESHOPT + "\",\"" + EXTENSION_QUANTIFICATION + "\"");
    t.fin.insert(t.fin.size() - 1, ",\"extensionsUsed\":" + e + ",\"extensionsRequired\":" + e);
  }
  t.longueur = t.tete.size() + long_enfants + t.milieu.size() + long_noeuds +
               t.avant_primitives.size() + b.octets[primitives_glb] + t.apres_primitives.size() +
               b.octets[accesseurs_glb] + t.entre_listes.size() + b.octets[vues_glb] + t.fin.size();
  return t;
}

void mot(Flux& out, std::uint32_t v) {
  char t[4];
  std::memcpy(t, &v, 4);
  out.texte(std::string_view(t, 4));
}

void nombre_entier(Flux& out, std::uint64_t v) {
  char t[24];
  out.texte(
      std::string_view(t, static_cast<std::size_t>(std::to_chars(t, t + sizeof t, v).ptr - t)));
}

// Les nœuds des objets : le rang de chaque maillage avant le texte reçu du
// nœud, qui finit au "}" de même profondeur (un nœud instancié a ses
// accolades).
void noeuds(Flux& out, const BilanGlb& b, std::uint32_t tiges, const LisGlb& lis) {
  std::size_t rang = 0;
  bool debut = true;
  int profondeur = 0;
  lis(noeuds_glb, [&](std::string_view c) {
    while (!c.empty()) {
      if (debut) {
        out.texte(",{\"mesh\":");
        nombre_entier(out, b.maillages[rang++] + tiges);
        debut = false;
      }
      std::size_t f = 0;
      for (; f < c.size(); ++f) {
        if (c[f] == '{') ++profondeur;
        if (c[f] == '}' && profondeur-- == 0) break;
      }
      if (f == c.size()) {
        out.texte(c);
        return;
      }
      profondeur = 0;
      out.texte(c.substr(0, f + 1));
      c.remove_prefix(f + 1);
      debut = true;
    }
  });
}

// Le JSON, dans l'ordre, les parties longues reprises de leurs flux.
void ecris_json(Flux& out, const BilanGlb& b, const TextesJson& t, const LisGlb& lis) {
  auto recopie = [&](PartieGlb p) { lis(p, [&](std::string_view c) { out.texte(c); }); };
  out.texte(t.tete);
  if (t.enfants) {
    out.texte(",\"children\":[");
    for (std::uint64_t k = 1; k <= t.enfants; ++k) {
      if (k > 1) out.car(',');
      nombre_entier(out, k);
    }
    out.car(']');
  }
  out.texte(t.milieu);
  noeuds(out, b, t.tiges, lis);
  out.texte(t.avant_primitives);
  recopie(primitives_glb);
  out.texte(t.apres_primitives);
  recopie(accesseurs_glb);
  out.texte(t.entre_listes);
  recopie(vues_glb);
  out.texte(t.fin);
}

}  // namespace

void ecris_glb(Flux& out, const BilanGlb& b, Pos coin_max, Pos coin_min, Pos origine,
               const LisGlb& lis) {
  const TextesJson t = textes(b, coin_max, coin_min, origine);
  const std::uint64_t blancs = (4 - t.longueur % 4) % 4;
  const std::uint64_t bin = (b.octets_bin + 3) / 4 * 4;
  const std::uint64_t total = 12 + 8 + t.longueur + blancs + (b.octets_bin ? 8 + bin : 0);
  if (total > b.limite) echec(MESSAGE_GLB_TROP_GRAND);
  mot(out, 0x46546C67);  // "glTF"
  mot(out, 2);
  mot(out, static_cast<std::uint32_t>(total));
  mot(out, static_cast<std::uint32_t>(t.longueur + blancs));
  mot(out, 0x4E4F534A);  // "JSON"
  ecris_json(out, b, t, lis);
  for (std::uint64_t k = 0; k < blancs; ++k) out.car(' ');
  if (b.octets_bin) {
    mot(out, static_cast<std::uint32_t>(bin));
    mot(out, 0x004E4942);  // "BIN\0"
    // Le tampon tel quel, sans copie par celui du flux.
    lis(bin_glb, [&](std::string_view c) { out.direct(&c, 1); });
    for (std::uint64_t k = b.octets_bin; k % 4; ++k) out.car('\0');
  }
}
