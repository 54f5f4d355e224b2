/*
 * Produces the POV-Ray text for textured cpfg materials. chemins_images_pov settles one image name
 * per texture, writing converted PNGs beside the include when needed; an empty name stands for a
 * texture drawn without its image. DeclareesImagesCpfg tells whether a pair still has to be
 * declared, declare_texture_image_cpfg writes the declaration around the name, and texte_uv writes
 * coordinates for the mesh.
 */
#include "scene/texture_cpfg.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/erreur.hpp"
#include "base/nombre.hpp"
#include "definition/image_cpfg.hpp"

namespace {

void nombre(Flux& out, double v) {
  if (!std::isfinite(v)) echec(MESSAGE_NON_FINI);
  char t[TAILLE_MAX_F];
  out.texte(std::string_view(t, static_cast<std::size_t>(ecris_f(t, v) - t)));
}

void couleur(Flux& out, Couleur c) {
  out.car('<');
  nombre(out, c.r);
  out.car(',');
  nombre(out, c.g);
  out.car(',');
  nombre(out, c.b);
  out.car('>');
}

std::string lis(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void avertit(Flux* a, const Texte& t) {
  if (a) a->message(t);
}

}  // namespace

std::string chemin_image_pov(const TextureCpfg& t, std::int32_t k, const std::string& dossier,
                             const std::string& include, Flux* avertissements) {
  namespace fs = std::filesystem;
  const fs::path inc(include);
  // A bare include name has no parent, so the current folder stands in for it.
  const fs::path ici = inc.parent_path().empty() ? fs::path(".") : inc.parent_path();
  std::string chemin;
  if (!t.convertie) {
    const fs::path image = fs::path(dossier.empty() ? "." : dossier) / t.fichier;
    std::error_code e;
    // No relative path may exist, for instance between two Windows drives; the absolute one then
    // serves. Folder modeles, file bois.png and include sortie/arbre.inc give ../modeles/bois.png.
    fs::path r = fs::relative(image, ici, e);
    if (e || r.empty()) r = fs::absolute(image, e);
    chemin = r.generic_string();
  } else {
    // Include sortie/arbre.inc and k = 2 give arbre.texture2.png, written in sortie but returned
    // without the folder.
    const fs::path nom = inc.stem().string() + ".texture" + std::to_string(k) + ".png";
    const std::string complet = (ici / nom).string();
    std::error_code e;
    if (fs::exists(complet, e)) {
      const std::string avant = lis(complet);
      if (!png_de_brolix(avant)) {
        avertit(avertissements, Texte("L'image ") + Saisie{complet} +
                                    " n'a pas \xE9t\xE9 \xE9"
                                    "crite par Brolix : elle est gard\xE9"
                                    "e, la texture " +
                                    std::to_string(k) +
                                    " est trac\xE9"
                                    "e sans image\n");
        return {};
      }
      // Identical bytes are not written again, which also keeps the file's date.
      if (avant == t.png) return nom.string();
    }
    std::ofstream f(complet, std::ios::binary | std::ios::trunc);
    f.write(t.png.data(), static_cast<std::streamsize>(t.png.size()));
    // The flush pushes buffered bytes out, so this one test catches a failed open, write or flush.
    if (!f.flush()) {
      avertit(avertissements, Texte("Impossible d'\xE9"
                                    "crire l'image ") +
                                  Saisie{complet} + " : la texture " + std::to_string(k) +
                                  " est trac\xE9"
                                  "e sans image\n");
      return {};
    }
    chemin = nom.string();
  }
  // A quote would close the string literal that the name is placed in.
  if (chemin.find('"') != std::string::npos) {
    avertit(avertissements, Texte("Le nom de l'image ") + Saisie{chemin} +
                                " ne s'\xE9"
                                "crit pas dans une sc\xE8ne POV-Ray : la texture " +
                                std::to_string(k) +
                                " est trac\xE9"
                                "e sans image\n");
    return {};
  }
  return chemin;
}

std::vector<std::string> chemins_images_pov(const TexturesCpfg& textures,
                                            const std::string& dossier, const std::string& include,
                                            Flux* avertissements) {
  // Ignored textures keep an empty slot, so texture number k is found at k - 1.
  std::vector<std::string> chemins(textures.size());
  for (std::size_t k = 0; k < textures.size(); ++k)
    if (textures[k])
      chemins[k] = chemin_image_pov(*textures[k], static_cast<std::int32_t>(k + 1), dossier,
                                    include, avertissements);
  return chemins;
}

void declare_texture_image_cpfg(Flux& out, const Matiere& m, std::string_view chemin, bool plate) {
  out.texte("#declare ");
  out.texte(m.texture);
  out.texte(" = texture { pigment { uv_mapping image_map { png \"");
  out.texte(chemin);
  out.car('"');
  if (m.image && m.image->agrandissement == FILTRE_LINEAIRE) out.texte(" interpolate 2");
  if (m.transparence > 0) {
    out.texte(" transmit all ");
    nombre(out, m.transparence);
  }
  // A flat material shows the image's own colours whatever the lights, since emission is 1 and the
  // lit terms are 0.
  if (plate) {
    out.texte(" } } finish { ambient 0 emission 1 diffuse 0 } }");
  } else {
    out.texte(" } } finish { ambient rgb ");
    couleur(out, m.ambiant);
    out.texte(" diffuse 0.75");
    // The finish takes a single specular amount, hence the mean: 0.3, 0.6 and 0.9 give 0.6.
    const float s = (m.speculaire.r + m.speculaire.g + m.speculaire.b) / 3;
    if (s > 0) {
      out.texte(" specular ");
      nombre(out, s);
    }
    out.texte(" } }");
  }
  // E: m : une couche qui filtre tout ce qui est dessous par la couleur.
  const Couleur c = m.couleur.value_or(Couleur{1, 1, 1});
  // The layer lies over the image with filter 1, so an image value of 0.8 under a colour of 0.5
  // shows as 0.4. Its zero finish adds no light of its own. White would change nothing and is left
  // out.
  if (m.image && m.image->mode == ModeTextureCpfg::module && !(c == Couleur{1, 1, 1})) {
    out.texte("\n\ttexture { pigment { rgbf <");
    nombre(out, c.r);
    out.car(',');
    nombre(out, c.g);
    out.car(',');
    nombre(out, c.b);
    out.texte(",1> } finish { ambient 0 diffuse 0 } }");
  }
  out.car('\n');
}

bool DeclareesImagesCpfg::premiere(std::uint8_t couleur, std::int32_t texture) {
  // The colour fills the low 8 bits and the texture the bits above: texture 2 with colour 5 gives
  // 517.
  const std::uint64_t cle =
      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(texture)) << 8) | couleur;
  for (const std::uint64_t v : vus)
    if (v == cle) return false;
  vus.push_back(cle);
  return true;
}

bool a_une_image(const std::vector<Matiere>& matieres) {
  for (const Matiere& m : matieres)
    if (m.image) return true;
  return false;
}

void texte_uv(std::string& out, const std::vector<std::array<float, 2>>& uv) {
  // Room for two numbers and the five punctuation characters a pair can need.
  char t[2 * TAILLE_MAX_F + 8];
  for (std::size_t i = 0; i < uv.size(); ++i) {
    if (!std::isfinite(uv[i][0]) || !std::isfinite(uv[i][1])) echec(MESSAGE_NON_FINI);
    char* q = t;
    // The separator goes before a pair, except the first, so the list ends without a comma.
    if (i) {
      *q++ = ',';
      *q++ = '\n';
    }
    *q++ = '<';
    q = ecris_f(q, uv[i][0]);
    *q++ = ',';
    q = ecris_f(q, uv[i][1]);
    *q++ = '>';
    out.append(t, static_cast<std::size_t>(q - t));
  }
}
