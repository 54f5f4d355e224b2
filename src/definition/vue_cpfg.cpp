/*
 * Turns the preprocessed text of a view file into fields of VueCpfg, one line at a time. A line
 * starting with # can only move the current file name and line number; any other line is cut into
 * a label and its arguments, and the label is looked up in COMMANDES. The reader found there gets
 * a cursor placed just after the label, writes to the view and returns null, or returns the text
 * of what it expected. That text becomes a warning placed at the cursor, and reading goes on with
 * the next line.
 */
#include "definition/vue_cpfg.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/flux.hpp"
#include "definition/arguments_vue_cpfg.hpp"
#include "definition/faute_ligne.hpp"
#include "definition/proches.hpp"

namespace {

using Lecteur = const char* (*)(CurseurVue&, VueCpfg&);

// Les lecteurs d'un champ, par sa place dans VueCpfg.
template <auto champ>
const char* nombre(CurseurVue& c, VueCpfg& v) {
  // Read into a local first: the field is written only once the number is accepted, so a bad
  // argument leaves the earlier value in place. The other readers here keep the same order.
  double x;
  if (!lis_nombre(c, x)) return ATTENDU_NOMBRE;
  v.*champ = x;
  return nullptr;
}
template <auto champ>
const char* non_nul(CurseurVue& c, VueCpfg& v) {
  double x;
  // A zero has been read successfully, so the cursor is already past it; going back to debut makes
  // the warning's column point at the refused value. The comma operator does this, then yields the
  // message.
  if (!lis_nombre(c, x) || x == 0) return c.pos = c.debut, "un nombre non nul est attendu";
  v.*champ = x;
  return nullptr;
}
template <auto champ>
const char* entier(CurseurVue& c, VueCpfg& v) {
  std::int32_t x;
  if (!lis_entier(c, x)) return ATTENDU_ENTIER;
  v.*champ = x;
  return nullptr;
}
// Allumé si le mot commence par « on ».
template <auto champ>
const char* drapeau(CurseurVue& c, VueCpfg& v) {
  // Only an empty word is refused. Any word that does not begin with "on", such as "off" or "yes",
  // turns the flag off.
  const std::string_view m = lis_mot(c);
  if (m.empty()) return "on ou off est attendu";
  v.*champ = m.substr(0, 2) == "on";
  return nullptr;
}
template <auto champ>
const char* triplet(CurseurVue& c, VueCpfg& v) {
  double x[3];
  if (!lis_virgules(c, x, 3)) return ATTENDU_TRIPLET;
  v.*champ = {x[0], x[1], x[2]};
  return nullptr;
}
const char* ignore(CurseurVue&, VueCpfg&) { return nullptr; }

// angle factor: n, l'angle 360 / n ; angle increment: en degrés. Le dernier
// des deux l'emporte.
const char* facteur_angle(CurseurVue& c, VueCpfg& v) {
  double n;
  // Zero is refused because it is the divisor below. A factor of 4 gives 90 degrees, and 6 gives
  // 60.
  if (!lis_nombre(c, n) || n == 0) return c.pos = c.debut, "un nombre non nul est attendu";
  v.angle = 360 / n;
  return nullptr;
}

// Un entier positif, puis un second facultatif (le dos).
const char* couleur_initiale(CurseurVue& c, VueCpfg& v) {
  std::int32_t face, dos;
  if (!lis_entier(c, face) || face < 0)
    return c.pos = c.debut, "un indice de couleur positif est attendu";
  // Tested after the first index, so that text left on the line must be a valid second index: "3
  // x" is refused as a whole instead of being read as 3.
  const bool deux = !au_bout(c);
  if (deux && (!lis_entier(c, dos) || dos < 0))
    return c.pos = c.debut, "un indice de couleur positif est attendu";
  // With a single index the back takes the face's colour, and dos_a_part records whether the back
  // was given explicitly. dos has a value only when deux is true, hence the conditional.
  v.couleur_initiale = static_cast<std::uint32_t>(face);
  v.couleur_initiale_dos = static_cast<std::uint32_t>(deux ? dos : face);
  v.dos_a_part = deux;
  return nullptr;
}
const char* increment_couleur(CurseurVue& c, VueCpfg& v) {
  std::int32_t face, dos;
  if (!lis_entier(c, face)) return ATTENDU_ENTIER;
  const bool deux = !au_bout(c);
  if (deux && !lis_entier(c, dos)) return ATTENDU_ENTIER;
  // Unlike the initial colour, negative steps are accepted. Both values are read before either is
  // stored, so a bad second one changes nothing.
  v.increment_couleur = face;
  v.increment_couleur_dos = deux ? dos : face;
  return nullptr;
}

// w [unité] : sans unité, les lignes deviennent des polygones ; « p... »
// des pixels, « s... » des cylindres.
const char* largeur_initiale(CurseurVue& c, VueCpfg& v) {
  double w;
  if (!lis_nombre(c, w)) return ATTENDU_NOMBRE;
  const std::string_view unite = lis_mot(c);
  v.largeur_initiale = w;
  // The style is set even when no unit is given, so this command replaces the style of an earlier
  // "line style:" line, and a later one replaces this in turn. Only the first letter counts: "2 p"
  // gives pixels, "2" alone polygons.
  v.style = unite.starts_with('p')   ? StyleLigne::pixel
            : unite.starts_with('s') ? StyleLigne::cylindre
                                     : StyleLigne::polygone;
  return nullptr;
}

// Un autre mot (wireframe) est ignoré sans un mot : le style d'avant reste.
const char* style_ligne(CurseurVue& c, VueCpfg& v) {
  const std::string_view m = lis_mot(c);
  if (m == "pixel" || m == "1") v.style = StyleLigne::pixel;
  if (m == "polygon" || m == "2") v.style = StyleLigne::polygone;
  if (m == "cylinder" || m == "3") v.style = StyleLigne::cylindre;
  return nullptr;
}

const char* cotes(CurseurVue& c, VueCpfg& v) {
  std::int32_t n;
  if (!lis_entier(c, n) || n < 3) return c.pos = c.debut, "un entier d'au moins 3 est attendu";
  v.cotes = static_cast<std::uint32_t>(n);
  return nullptr;
}
// n : 2^(n+1) côtés.
const char* polygonisation(CurseurVue& c, VueCpfg& v) {
  std::int32_t n;
  if (!lis_entier(c, n) || n < 1 || n > 15)
    return c.pos = c.debut, "un entier de 1 \xE0 15 est attendu";
  // Level 1 gives 4 sides and level 15 gives 65536. It fills the same field as "contour sides:",
  // so the later of the two lines wins.
  v.cotes = 1u << (n + 1);
  return nullptr;
}

// Tout autre mot que perspective : la projection parallèle.
const char* projection(CurseurVue& c, VueCpfg& v) {
  v.perspective = lis_mot(c) == "perspective";
  return nullptr;
}
const char* angle_de_vue(CurseurVue& c, VueCpfg& v) {
  double a;
  // Both bounds are excluded: the angle must be strictly between 0 and 180.
  if (!lis_nombre(c, a) || a <= 0 || a >= 180)
    return c.pos = c.debut, "un angle de plus de 0 et de moins de 180 degr\xE9s est attendu";
  v.angle_de_vue = a;
  return nullptr;
}
const char* facteur_echelle(CurseurVue& c, VueCpfg& v) {
  double s;
  if (!lis_nombre(c, s)) return ATTENDU_NOMBRE;
  // A zero scale is not refused but replaced by 1, without a warning.
  v.facteur_echelle = s == 0 ? 1 : s;
  return nullptr;
}
const char* direction_lumiere(CurseurVue& c, VueCpfg& v) {
  double x[3];
  if (!lis_virgules(c, x, 3)) return ATTENDU_TRIPLET;
  // The direction is stored with length 1: 3,0,4 has length 5 and becomes 0.6,0,0.8. A null vector
  // has to be refused before the division.
  const double n = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
  if (n == 0) return c.pos = c.debut, "une direction non nulle est attendue";
  v.direction_lumiere = {x[0] / n, x[1] / n, x[2] / n};
  return nullptr;
}

// Les modes de rendu, dans l'ordre de leurs chiffres 1 à 7.
constexpr std::array<std::string_view, 7> MODES = {"wireframe", "filled", "flat",   "interpolated",
                                                   "shaded",    "fast",   "shadows"};
const char* mode_rendu(CurseurVue& c, VueCpfg& v) {
  const std::string_view m = lis_mot(c);
  // The stored mode is the position plus one, so "shaded" and "5" both give 5. The length test
  // keeps "55" from passing as a digit and protects m[0] from an empty word. Reordering MODES
  // would change the stored numbers, and RENDU below relies on them too.
  for (std::size_t k = 0; k < MODES.size(); ++k)
    if (m == MODES[k] || (m.size() == 1 && m[0] == char('1' + k))) {
      v.mode_rendu = static_cast<std::uint8_t>(k + 1);
      return nullptr;
    }
  c.pos = c.debut;
  return "wireframe, filled, flat, interpolated, shaded, fast, shadows ou un chiffre de 1 \xE0 7 "
         "est attendu";
}
// L'ancien shade mode : 1 filled, 2 interpolated, 3 et 6 shaded, 4, 5 et 7
// wireframe.
const char* mode_ombre(CurseurVue& c, VueCpfg& v) {
  // Indexed directly by the old mode, hence the filler at index 0, which the range check keeps out
  // of reach. Old mode 3 gives 5, the number of "shaded" in MODES.
  static constexpr std::uint8_t RENDU[8] = {0, 2, 4, 5, 1, 1, 5, 1};
  std::int32_t n;
  if (!lis_entier(c, n) || n < 1 || n > 7)
    return c.pos = c.debut, "un entier de 1 \xE0 7 est attendu";
  v.mode_rendu = RENDU[n];
  return nullptr;
}

const char* environnement(CurseurVue& c, VueCpfg& v) {
  // Any word other than "before", or none at all, sets the flag to false.
  v.environnement_avant = lis_mot(c) == "before";
  return nullptr;
}

// A label, its colon included, and the function that reads what follows it.
struct Commande {
  std::string_view etiquette;
  Lecteur lit;
};

// Labels are compared whole, colon included, so "light:" and "light direction:" cannot be confused
// and the order of entries does not affect the match. The entries given to ignore must stay:
// without them those lines would be reported as unknown commands. The table also supplies the
// candidates for the spelling suggestion.
constexpr Commande COMMANDES[] = {
    // La tortue.
    {"angle factor:", facteur_angle},
    {"angle increment:", nombre<&VueCpfg::angle>},
    {"initial color:", couleur_initiale},
    {"color increment:", increment_couleur},
    {"initial line width:", largeur_initiale},
    {"line width increment:", nombre<&VueCpfg::increment_largeur>},
    {"initial scale:", non_nul<&VueCpfg::echelle_initiale>},
    {"scale multiplier:", non_nul<&VueCpfg::multiplicateur_echelle>},
    {"interpretation past %:", drapeau<&VueCpfg::interpretation_apres_coupe>},
    // Le point de vue.
    {"viewpoint:", triplet<&VueCpfg::point_de_vue>},
    {"view reference point:", triplet<&VueCpfg::point_vise>},
    {"twist:", entier<&VueCpfg::torsion>},
    {"projection:", projection},
    {"viewing angle:", angle_de_vue},
    {"front distance:", nombre<&VueCpfg::avant>},
    {"back distance:", nombre<&VueCpfg::arriere>},
    {"scale factor:", facteur_echelle},
    {"box:", lis_boite},
    // Les lumières.
    {"light direction:", direction_lumiere},
    {"diffuse reflection:", nombre<&VueCpfg::reflexion_diffuse>},
    {"surface ambient:", nombre<&VueCpfg::surface_ambiant>},
    {"surface diffuse:", nombre<&VueCpfg::surface_diffus>},
    {"light:", lis_lumiere},
    // Le rendu et les lignes.
    {"render mode:", mode_rendu},
    {"shade mode:", mode_ombre},
    {"concave polygons:", drapeau<&VueCpfg::polygones_concaves>},
    {"line style:", style_ligne},
    {"tapered lines:", drapeau<&VueCpfg::lignes_effilees>},
    {"contour sides:", cotes},
    {"polygonization level:", polygonisation},
    {"twist of cylinders:", drapeau<&VueCpfg::torsion_cylindres>},
    // Les fichiers.
    {"contour:", lis_contour},
    {"surface:", lis_surface},
    {"function:", lis_fonction},
    {"function set:", lis_jeu_de_fonctions},
    {"curve:", lis_courbe},
    {"texture:", lis_texture},
    {"background scene:", lis_scenes_de_fond},
    // Les tropismes.
    {"tropism:", [](CurseurVue& c, VueCpfg& v) { return lis_tropisme(c, v, false); }},
    {"torque:", [](CurseurVue& c, VueCpfg& v) { return lis_tropisme(c, v, true); }},
    {"tropism direction:", triplet<&VueCpfg::direction_tropisme>},
    {"initial elasticity:", nombre<&VueCpfg::elasticite_initiale>},
    {"elasticity increment:", nombre<&VueCpfg::increment_elasticite>},
    {"environment display:", environnement},
    // Lues, sans effet sur le modèle : l'interaction, l'écran, les anciens
    // champs.
    {"z buffer:", ignore},
    {"antialiasing:", ignore},
    {"cue range:", ignore},
    {"shadow map:", ignore},
    {"min zoom:", ignore},
    {"max zoom:", ignore},
    {"generate on view change:", ignore},
    {"line:", lis_ligne_surface},
    {"tsurface:", lis_tsurface},
    {"font:", ignore},
    {"winfont:", ignore},
    {"PS linecap:", ignore},
    {"interpretation step:", ignore},
    {"blob:", ignore},
    {"background color:", ignore},
    {"ambient light:", ignore},
};

// Un repère du préprocesseur : « # N "fichier" » ou « #line N "fichier" ».
// Vrai s'il en est un (numero et fichier changés) ; une autre directive
// laisse numero à 0.
bool repere(std::string_view l, std::uint32_t& numero, std::string& fichier) {
  std::size_t k = l.find_first_not_of(" \t", 1);
  if (k != std::string_view::npos && l.substr(k, 4) == "line")
    k = l.find_first_not_of(" \t", k + 4);
  if (k == std::string_view::npos || l[k] < '0' || l[k] > '9') return false;
  std::uint32_t n = 0;
  for (; k < l.size() && l[k] >= '0' && l[k] <= '9'; ++k) n = n * 10 + std::uint32_t(l[k] - '0');
  numero = n;
  const std::size_t ouvre = l.find('"', k), ferme = l.rfind('"');
  // Two distinct quotes are needed to change the name. A marker with a number alone keeps the
  // current file.
  if (ouvre != std::string_view::npos && ferme > ouvre)
    fichier = std::string(l.substr(ouvre + 1, ferme - ouvre - 1));
  return true;
}

void avertit(Flux* f, const std::string& fichier, std::uint32_t numero, const std::string& ligne,
             std::size_t colonne, const Texte& message) {
  if (f != nullptr) f->message(message_fichier(fichier, numero, ligne, colonne, message));
}

// Une ligne de commande.
void lis_commande(CurseurVue& c, VueCpfg& vue, const std::string& fichier, std::uint32_t numero,
                  Flux* avertissements) {
  saute(c);
  if (c.pos >= c.ligne.size()) return;
  const std::size_t debut = c.pos, deux_points = c.ligne.find(':', debut);
  // Without a colon the whole rest of the line becomes the label, which matches nothing and is
  // reported as unknown. The view points into c.ligne, so that string must not change while
  // etiquette is in use.
  const std::string_view etiquette = std::string_view(c.ligne).substr(
      debut, deux_points == std::string::npos ? std::string::npos : deux_points + 1 - debut);
  for (const Commande& k : COMMANDES)
    if (k.etiquette == etiquette) {
      c.pos = debut + etiquette.size();
      // The count before the call tells whether the reader added a texture. A place is recorded
      // only in that case, so a refused texture line leaves no entry in lieux_textures.
      const std::size_t textures = vue.textures.size();
      const char* attendu = k.lit(c, vue);
      if (vue.textures.size() > textures)  // texture: : sa ligne, pour avertir à la lecture
        vue.lieux_textures.push_back(
            {fichier, numero, c.ligne, c.ligne.find_first_not_of(" \t", debut + etiquette.size())});
      // The column is where the reader left the cursor, limited to the end of the line.
      if (attendu)
        avertit(avertissements, fichier, numero, c.ligne, std::min(c.pos, c.ligne.size()),
                Texte("valeur incorrecte pour ") + Saisie{etiquette} +
                    ", ligne ignor\xE9"
                    "e : " +
                    attendu);
      return;
    }
  std::vector<std::string_view> connues;
  for (const Commande& k : COMMANDES) connues.push_back(k.etiquette);
  // Reached only when no label matched. The whole label is compared with the known ones, and the
  // suggestion is added only if some are close enough.
  const Proches p = mots_proches(etiquette, connues);
  avertit(avertissements, fichier, numero, c.ligne, debut,
          Texte("commande inconnue, ligne ignor\xE9"
                "e : ") +
              Saisie{etiquette} + (p.mots.empty() ? "" : " ; " + voulez_vous_dire(p.mots)));
}

}  // namespace

void lis_vue_cpfg(std::string_view texte, const std::string& fichier, VueCpfg& vue,
                  Flux* avertissements) {
  std::string nom = fichier;
  std::uint32_t numero = 1;
  // The last line is read even without a final newline: find then gives npos, substr takes the
  // rest and the text is emptied, which ends the loop.
  while (!texte.empty()) {
    const std::size_t fin = texte.find('\n');
    std::string_view l = texte.substr(0, fin);
    texte.remove_prefix(fin == std::string_view::npos ? texte.size() : fin + 1);
    // Drops the carriage return of Windows line ends, so it reaches neither the last argument nor
    // the line quoted in a warning.
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    if (!l.empty() && l[0] == '#') {
      // A marker gives the number of the line after it, so numero is not advanced: after "# 12"
      // the next line is 12. Any other # line counts as an ordinary one.
      if (!repere(l, numero, nom)) ++numero;
      continue;
    }
    // The cursor holds its own copy of the line. Blank lines go through lis_commande as well,
    // which returns at once, so that the count below stays right.
    CurseurVue c{std::string(l), 0};
    lis_commande(c, vue, nom, numero, avertissements);
    ++numero;
  }
}
