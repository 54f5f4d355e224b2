/*
 * Reads the texture lines of a view, loads their images and hands them out by number.
 * charge_textures_cpfg parses each line with lis_texture_cpfg, then has charge_image_cpfg fill in
 * the PNG bytes and size; a failure at either step leaves a null slot and, if a stream is given, a
 * warning. The remaining functions look textures up by 1-based number and fall back when the slot
 * is null or out of range.
 */
#include "definition/texture_cpfg.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "definition/faute_ligne.hpp"
#include "definition/image_cpfg.hpp"

namespace {

bool blanc(char c) { return c == ' ' || c == '\t'; }

// Le mot qui commence à p (jusqu'au prochain blanc).
std::string_view mot(std::string_view l, std::size_t& p) {
  while (p < l.size() && blanc(l[p])) ++p;
  const std::size_t debut = p;
  while (p < l.size() && !blanc(l[p])) ++p;
  return l.substr(debut, p - debut);
}

// Le filtre de réduction de L: ; 0 s'il est inconnu.
std::uint16_t reduction(std::string_view v) {
  if (v == "n") return FILTRE_PROCHE;
  if (v == "l") return FILTRE_LINEAIRE;
  if (v == "mnn") return 9984;
  if (v == "mln") return 9985;
  if (v == "mnl") return 9986;
  if (v == "m" || v == "mll") return 9987;
  // No filter has the value 0, so option can use it as the failure test.
  return 0;
}

// La valeur d'une option X: v, lue dans t ; nul, ou l'attendu.
const char* option(char x, std::string_view v, TextureCpfg& t) {
  switch (x) {
    case 'F':
      // A comment opening right after F: counts as a missing name, so a path that begins with two
      // slashes is refused too.
      if (v.empty() || v.substr(0, 2) == "/*" || v.substr(0, 2) == "//")
        return "F: fichier est attendu";
      t.fichier = std::string(v);
      return nullptr;
    case 'E':
      if (v == "m" || v == "d" || v == "b") {
        t.mode = v == "m"   ? ModeTextureCpfg::module
                 : v == "d" ? ModeTextureCpfg::decalque
                            : ModeTextureCpfg::melange;
        return nullptr;
      }
      return "E: m, d ou b est attendu";
    case 'R': {
      const std::string s(v);
      char* fin = nullptr;
      const double r = std::strtod(s.c_str(), &fin);
      // The whole word must be a number, so "2x" fails. Writing the test as !(r > 0) also refuses
      // NaN, and the upper bound refuses infinity.
      if (s.empty() || *fin != '\0' || !(r > 0) || r > 1e30)
        return "R: un nombre positif est attendu";
      t.rapport = r;
      return nullptr;
    }
    case 'H':
      if (v != "n" && v != "l") return "H: n ou l est attendu";
      t.agrandissement = v == "n" ? FILTRE_PROCHE : FILTRE_LINEAIRE;
      return nullptr;
    // Only L arrives here: the caller filters the letters and handles S itself.
    default:
      t.reduction = reduction(v);
      return t.reduction ? nullptr : "L: n, l, m, mnn, mln, mnl ou mll est attendu";
  }
}

}  // namespace

// Walks the options from left to right, in any order; a repeated one overwrites the earlier value.
// On a fault, lue keeps its initial value, and colonne and attendu say where and what. In "F:
// a.png R: 0" the name ends at 8, R is found at 9, and its refused value puts colonne at 12.
LectureTextureCpfg lis_texture_cpfg(std::string_view l) {
  LectureTextureCpfg r;
  bool fichier = false;
  std::size_t p = 0;
  for (;;) {
    while (p < l.size() && blanc(l[p])) ++p;
    if (p >= l.size() || l.substr(p, 2) == "/*" || l.substr(p, 2) == "//") break;
    r.colonne = p;
    const char x = l[p];
    if (p + 1 >= l.size() || l[p + 1] != ':' || std::string_view("FESRHL").find(x) == l.npos) {
      r.attendu = "F:, E:, S:, R:, H: ou L: est attendu";
      return r;
    }
    p += 2;
    // S: takes no value, so reading resumes right after the colon and another option may follow
    // without a blank.
    if (x == 'S') {
      r.texture.par_surface = true;
      continue;
    }
    std::size_t q = p;
    while (q < l.size() && blanc(l[q])) ++q;
    const std::size_t debut = q;
    const std::string_view v = mot(l, q);
    if (const char* a = option(x, v, r.texture)) {
      // A missing value is reported at the option's letter, a wrong one at the value itself.
      r.colonne = v.empty() ? r.colonne : debut;
      r.attendu = a;
      return r;
    }
    fichier = fichier || x == 'F';
    p = q;
  }
  if (!fichier) {
    r.colonne = p;
    r.attendu = "F: fichier est attendu";
    return r;
  }
  r.lue = true;
  return r;
}

// An empty result means success. The name must not be empty, since its first character is read at
// once; lis_texture_cpfg ensures this by requiring F: with a value.
Texte charge_image_cpfg(TextureCpfg& t, const std::string& dossier) {
  const std::string chemin = t.fichier[0] == '/' || dossier.empty() || dossier == "."
                                 ? t.fichier
                                 : dossier + "/" + t.fichier;
  const Saisie nom{t.fichier};
  // Un dossier ou un tube n'est pas une image : la lecture de l'un lève,
  // celle de l'autre attend.
  std::error_code e;
  std::ifstream f;
  if (std::filesystem::is_regular_file(chemin, e)) f.open(chemin, std::ios::binary);
  if (!f.is_open() || !f) return Texte("le fichier ") + nom + " est introuvable";
  std::string octets{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  // SGI images are converted so that png holds PNG bytes in both branches, and the size check
  // below serves both.
  if (est_sgi(octets)) {
    if (!images_sgi_prises())
      return Texte("l'image SGI ") + nom +
             " n'est pas prise en charge par cette construction de Brolix";
    if (!sgi_en_png(octets, t.png)) return Texte("l'image SGI ") + nom + " est illisible";
    t.convertie = true;
  } else {
    t.png = std::move(octets);
  }
  const LecturePng l = taille_png(t.png, t.largeur, t.hauteur);
  if (l != LecturePng::lue) {
    // Drops the rejected bytes, so a failed texture does not keep a image that cannot be used.
    t.png.clear();
    if (l == LecturePng::trop_grande)
      return Texte("l'image ") + nom + " est trop grande (" + std::to_string(COTE_IMAGE_MAX) +
             " pixels de c\xF4t\xE9 au plus)";
    return Texte() + nom + " n'est pas une image PNG ou SGI lisible";
  }
  return {};
}

TexturesCpfg charge_textures_cpfg(const VueCpfg& vue, const std::string& dossier,
                                  Flux* avertissements) {
  TexturesCpfg textures;
  for (std::size_t k = 0; k < vue.textures.size(); ++k) {
    // A texture without a recorded place is cited by its own text, with line number 0 and column
    // 0.
    const LieuVueCpfg lieu = k < vue.lieux_textures.size()
                                 ? vue.lieux_textures[k]
                                 : LieuVueCpfg{vue.fichier, 0, vue.textures[k], 0};
    LectureTextureCpfg l = lis_texture_cpfg(vue.textures[k]);
    Texte faute;
    // The parser counts columns from the start of the texture text, so the text's offset in its
    // line is added. An image fault concerns the whole entry and goes back to that offset.
    std::size_t colonne = lieu.colonne + l.colonne;
    if (!l.lue)
      faute = l.attendu;
    else if (faute = charge_image_cpfg(l.texture, dossier); !faute.octets.empty())
      colonne = lieu.colonne;
    if (faute.octets.empty()) {
      textures.push_back(std::make_shared<const TextureCpfg>(std::move(l.texture)));
      continue;
    }
    // The null slot keeps the numbering: if texture 2 fails, texture 3 is still found at index 2.
    textures.push_back(nullptr);
    if (avertissements)
      avertissements->message(message_fichier(lieu.fichier, lieu.numero, lieu.ligne, colonne,
                                              (Texte("texture ") + std::to_string(k + 1) +
                                               " ignor\xE9"
                                               "e, trac\xE9"
                                               "e sans image : ")
                                                  .ajoute(faute)));
  }
  return textures;
}

const TextureCpfg* texture_numero(const TexturesCpfg& textures, std::int32_t k) {
  // Testing k < 1 first keeps a negative number from becoming a huge index in the cast. A null
  // result covers both an unknown number and a texture that failed to load.
  if (k < 1 || static_cast<std::size_t>(k) > textures.size()) return nullptr;
  return textures[static_cast<std::size_t>(k) - 1].get();
}

std::int32_t texture_de_surface(const SurfaceVueCpfg& s, std::int32_t tortue,
                                const TexturesCpfg& textures) {
  // A surface whose texture is unset or failed takes the turtle's number, which is returned
  // unchecked.
  return texture_numero(textures, s.texture) ? s.texture : tortue;
}

Matiere matiere_texturee(const Matiere& m, std::int32_t k, const TexturesCpfg& textures) {
  // Past this line k lies within the table and its slot is not null, which the direct indexing
  // below relies on.
  if (!texture_numero(textures, k)) return m;
  Matiere t = m;
  // The number goes into the name, so one material with two textures gets two names: an unnamed
  // one with texture 3 becomes "Cpfg_T3".
  t.texture = (m.texture.empty() ? std::string("Cpfg") : m.texture) + "_T" + std::to_string(k);
  // White is only the default; a colour already set is kept.
  if (!t.couleur) t.couleur = Couleur{1, 1, 1};
  t.image = textures[static_cast<std::size_t>(k) - 1];
  return t;
}
