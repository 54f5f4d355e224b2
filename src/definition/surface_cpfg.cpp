#include "definition/surface_cpfg.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "definition/faute_ligne.hpp"
#include "definition/modele_cpfg.hpp"

namespace {

// Un mot d'une ligne et sa colonne.
struct Mot {
  std::string_view texte;
  std::size_t colonne;
};

// Les lignes du fichier, lues mot à mot ; les lignes blanches sont sautées.
struct LecteurSurface {
  const std::string& fichier;
  std::vector<std::string> lignes;
  std::size_t k = 0;          // la ligne en cours (de 0)
  std::vector<Mot> mots;      // ses mots
  std::size_t m = 0;          // le prochain mot
  std::size_t fin_ligne = 0;  // la colonne après le dernier mot lu

  [[noreturn]] void faute(std::size_t ligne, std::size_t colonne, const Texte& message) const {
    const std::size_t n = ligne < lignes.size() ? ligne : lignes.size() - 1;
    faute_fichier(fichier, static_cast<std::uint32_t>(n + 1), lignes[n], colonne, message);
  }
  [[noreturn]] void faute_ici(const Texte& message) const {
    if (m < mots.size()) faute(k, mots[m].colonne, message);
    faute(k, fin_ligne, message);
  }

  void decoupe() {
    mots.clear();
    m = 0;
    const std::string& l = lignes[k];
    std::size_t i = 0;
    while (i < l.size()) {
      while (i < l.size() && (l[i] == ' ' || l[i] == '\t' || l[i] == '\r')) ++i;
      const std::size_t d = i;
      while (i < l.size() && l[i] != ' ' && l[i] != '\t' && l[i] != '\r') ++i;
      if (i > d) mots.push_back({std::string_view(l).substr(d, i - d), d});
    }
    fin_ligne = mots.empty() ? 0 : mots.back().colonne + mots.back().texte.size();
  }

  // Passe à la ligne suivante non blanche ; faux à la fin du fichier.
  bool ligne_suivante(bool premiere = false) {
    if (!premiere) ++k;
    for (; k < lignes.size(); ++k) {
      decoupe();
      if (!mots.empty()) return true;
    }
    return false;
  }

  bool reste() const { return m < mots.size(); }
  bool est(std::string_view mot) const { return m < mots.size() && mots[m].texte == mot; }

  void attend(std::string_view mot, const char* quoi) {
    if (!est(mot)) faute_ici(Texte(quoi) + " est attendu");
    ++m;
  }

  double nombre() {
    if (!reste()) faute_ici("un nombre est attendu");
    const std::string t(mots[m].texte);
    char* fin = nullptr;
    const double v = std::strtod(t.c_str(), &fin);
    if (fin != t.c_str() + t.size() || t.empty()) faute_ici("un nombre est attendu");
    ++m;
    return v;
  }

  // "ETIQUETTE: nombre", l'étiquette collée ou non au nombre.
  double etiquete(std::string_view etiquette) {
    if (m < mots.size() && mots[m].texte.size() > etiquette.size() &&
        mots[m].texte.substr(0, etiquette.size()) == etiquette) {
      mots[m].texte.remove_prefix(etiquette.size());
      mots[m].colonne += etiquette.size();
      return nombre();
    }
    attend(etiquette, std::string(etiquette).c_str());
    return nombre();
  }

  Pos point() {
    const double x = etiquete("X:"), y = etiquete("Y:"), z = etiquete("Z:");
    return {x, y, z};
  }
};

// v tronqué dans [a, b] (a pour NaN).
std::uint32_t borne(double v, std::uint32_t a, std::uint32_t b) {
  if (!(v >= a)) return a;
  return v >= b ? b : static_cast<std::uint32_t>(v);
}

LecteurSurface lecteur(const std::string& texte, const std::string& fichier) {
  LecteurSurface l{fichier, {}, 0, {}, 0, 0};
  std::size_t d = 0;
  while (d <= texte.size()) {
    std::size_t f = texte.find('\n', d);
    if (f == std::string::npos) f = texte.size();
    l.lignes.push_back(texte.substr(d, f - d));
    d = f + 1;
  }
  return l;
}

// Une ligne d'en-tête : elle doit être là.
void entete(LecteurSurface& l, const char* quoi) {
  if (!l.ligne_suivante()) l.faute(l.lignes.size() - 1, 0, Texte("la ligne ") + quoi + " manque");
}

Pos ligne_point(LecteurSurface& l, std::string_view a, std::string_view b, const char* quoi) {
  entete(l, quoi);
  l.attend(a, quoi);
  if (!b.empty()) l.attend(b, quoi);
  return l.point();
}

void lis_entete(LecteurSurface& l, SurfaceCpfg& s) {
  if (!l.ligne_suivante(true)) l.faute(0, 0, "la bo\xEEte de la surface manque");
  for (int i = 0; i < 6; ++i) l.nombre();  // la boîte : lue, pas gardée
  entete(l, "CONTACT POINT");
  if (l.est("PRECISION")) {
    ++l.m;
    s.precision_s = borne(l.etiquete("S:"), 0, DECOUPE_SURFACE_CPFG_MAX);
    s.precision_t = borne(l.etiquete("T:"), 0, DECOUPE_SURFACE_CPFG_MAX);
    entete(l, "CONTACT POINT");
  }
  l.attend("CONTACT", "CONTACT POINT");
  l.attend("POINT", "CONTACT POINT");
  s.contact = l.point();
  s.bout = ligne_point(l, "END", "POINT", "END POINT");
  const Pos c = ligne_point(l, "HEADING", "", "HEADING");
  s.cap = {c.x, c.y, c.z};
  const Pos h = ligne_point(l, "UP", "", "UP");
  s.haut = {h.x, h.y, h.z};
  entete(l, "SIZE:");
  s.etendue = l.etiquete("SIZE:");
}

std::string voisin(LecteurSurface& l, std::string_view etiquette) {
  l.attend(etiquette, std::string(etiquette).c_str());
  if (!l.reste()) l.faute_ici("le nom d'un voisin est attendu");
  return std::string(l.mots[l.m++].texte);
}

// Le mot en tête de la ligne commence comme un nombre.
bool nombre_en_tete(const LecteurSurface& l) {
  const char c = l.mots[0].texte[0];
  return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
}

// Le carreau qui commence à la ligne en cours (son nom).
void lis_carreau(LecteurSurface& l, CarreauCpfg& c) {
  const std::size_t debut = l.k;
  c.nom = std::string(l.mots[0].texte);
  entete(l, "TOP COLOR");
  l.attend("TOP", "TOP COLOR");
  c.couleur_dessus = static_cast<std::int32_t>(borne(l.etiquete("COLOR:"), 0, 1u << 30));
  c.diffus_dessus = l.etiquete("DIFFUSE:");
  l.attend("BOTTOM", "BOTTOM COLOR");
  c.couleur_dessous = static_cast<std::int32_t>(borne(l.etiquete("COLOR:"), 0, 1u << 30));
  c.diffus_dessous = l.etiquete("DIFFUSE:");
  static constexpr std::string_view NOMS[8] = {"AL:", "A:", "AR:", "L:", "R:", "BL:", "B:", "BR:"};
  int v = 0;
  for (int ligne : {3, 2, 3}) {
    entete(l, ligne == 2 ? "L: R:" : v ? "BL: B: BR:" : "AL: A: AR:");
    for (int i = 0; i < ligne; ++i, ++v) c.voisins[v] = voisin(l, NOMS[v]);
  }
  // Les 16 points, trois nombres chacun, sur autant de lignes qu'il faut ;
  // une ligne qui ne commence pas par un nombre est le carreau suivant.
  for (int n = 0; n < 48; ++n) {
    if (!l.reste() && (!l.ligne_suivante() || (n % 3 == 0 && !nombre_en_tete(l))))
      l.faute(debut, 0,
              Texte("le carreau ") + Saisie{c.nom} + " n'a que " + std::to_string(n / 3) +
                  " points de contr\xF4le sur 16");
    (&c.points[static_cast<std::size_t>(n / 3)].x)[n % 3] = l.nombre();
  }
}

}  // namespace

void lis_surface_cpfg(const std::string& texte, const std::string& fichier, SurfaceCpfg& s) {
  LecteurSurface l = lecteur(texte, fichier);
  lis_entete(l, s);
  const auto decoupe = [](std::uint32_t vue, std::uint32_t fichier) -> std::uint64_t {
    return std::min(vue ? vue : fichier ? fichier : DECOUPE_SURFACE_CPFG, DECOUPE_SURFACE_CPFG_MAX);
  };
  const std::uint64_t ns = decoupe(s.s, s.precision_s), nt = decoupe(s.t, s.precision_t);
  while (l.ligne_suivante()) {
    // Des millions de carreaux, ou des milliers à la découpe la plus fine,
    // feraient des dizaines de gigaoctets de maillage.
    if ((s.carreaux.size() + 1) * (ns + 1) * (nt + 1) > SOMMETS_SURFACE_CPFG_MAX)
      l.faute(l.k, 0,
              "trop de carreaux : " + std::to_string(s.carreaux.size() + 1) +
                  " carreaux d\xE9"
                  "coup\xE9s " +
                  std::to_string(ns) + " \xD7 " + std::to_string(nt) + " font plus de " +
                  std::to_string(SOMMETS_SURFACE_CPFG_MAX) + " sommets");
    s.carreaux.emplace_back();
    lis_carreau(l, s.carreaux.back());
    if (l.reste()) l.faute_ici("la fin de la ligne est attendue");
  }
}

void lis_triangles_cpfg(const std::string& texte, const std::string& fichier, SurfaceCpfg& s) {
  LecteurSurface l = lecteur(texte, fichier);
  bool premiere = true;
  while (l.ligne_suivante(premiere)) {
    premiere = false;
    l.attend("triangle", "triangle");
    TriangleCpfg t;
    for (int i = 0; i < 3; ++i) {
      if (!l.ligne_suivante())
        l.faute(l.lignes.size() - 1, 0, "un triangle a trois sommets : x y z nx ny nz [u v]");
      const double v[6] = {l.nombre(), l.nombre(), l.nombre(), l.nombre(), l.nombre(), l.nombre()};
      t.s[i] = {v[0], v[1], v[2]};
      t.n[i] = {v[3], v[4], v[5]};
      if (l.reste()) {
        t.uv = true;
        t.t[i] = {static_cast<float>(l.nombre()), static_cast<float>(l.nombre())};
      }
      if (l.reste()) l.faute_ici("la fin de la ligne est attendue");
    }
    // Une normale nulle du fichier prend celle de la face (+z pour une face
    // plate) : le glTF la veut unitaire, divisée par zéro elle y était NaN.
    const Pos &a = t.s[0], &b = t.s[1], &c = t.s[2];
    const Dir f = prodVect({b.x - a.x, b.y - a.y, b.z - a.z}, {c.x - a.x, c.y - a.y, c.z - a.z});
    for (Dir& n : t.n)
      if (!(prodScal(n, n) > 0)) n = prodScal(f, f) > 0 ? f : Dir{0, 0, 1};
    s.triangles.push_back(t);
  }
  // Sans en-tête : le contact et le bout à l'origine, SIZE la plus grande
  // étendue de la boîte des sommets.
  Pos a{0, 0, 0}, b{0, 0, 0};
  bool premier = true;
  for (const TriangleCpfg& t : s.triangles)
    for (const Pos& p : t.s) {
      a = premier ? p : vectMin(a, p);
      b = premier ? p : vectMax(b, p);
      premier = false;
    }
  s.etendue = std::max({b.x - a.x, b.y - a.y, b.z - a.z});
  if (!(s.etendue > 0)) s.etendue = 1;
}

std::vector<SurfaceCpfg> charge_surfaces_cpfg(const VueCpfg& vue, const std::string& dossier) {
  std::vector<SurfaceCpfg> r;
  for (const SurfaceVueCpfg& v : vue.surfaces) {
    const std::string chemin = v.fichier.empty() || v.fichier[0] == '/' || dossier == "."
                                   ? v.fichier
                                   : dossier + "/" + v.fichier;
    // Comme cpfg, un fichier absent se saute sans rien dire ; un dossier ou
    // un tube aussi (l'un ferait lever la lecture, l'autre attendre).
    std::error_code e;
    if (!std::filesystem::is_regular_file(chemin, e)) continue;
    std::ifstream f(chemin, std::ios::binary);
    if (!f) continue;
    const std::string texte{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    SurfaceCpfg s;
    s.id = v.id;
    s.taille = v.taille;
    s.s = v.s;
    s.t = v.t;
    s.texture = v.texture;
    const std::size_t k = v.fichier.rfind('/');
    const std::string nom = k == std::string::npos ? v.fichier : v.fichier.substr(k + 1);
    s.ligne = v.genre == 1;
    if (v.genre == 2)
      lis_triangles_cpfg(texte, nom, s);
    else
      lis_surface_cpfg(texte, nom, s);
    r.push_back(std::move(s));
  }
  return r;
}

const SurfaceCpfg* surface_des_lignes_cpfg(const std::vector<SurfaceCpfg>& v) {
  for (auto it = v.rbegin(); it != v.rend(); ++it)
    if (it->ligne) return &*it;
  return nullptr;
}

const SurfaceCpfg* surface_cpfg(const std::vector<SurfaceCpfg>& v, unsigned char c, bool ligne) {
  // La dernière définie l'emporte, comme une commande répétée de la vue.
  for (auto it = v.rbegin(); it != v.rend(); ++it)
    if (it->id == c && it->ligne == ligne) return &*it;
  return nullptr;
}
