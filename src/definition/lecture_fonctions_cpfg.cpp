#include "definition/lecture_fonctions_cpfg.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/erreur.hpp"
#include "definition/faute_ligne.hpp"
#include "definition/fonctions_cpfg.hpp"
#include "definition/mots_cpfg.hpp"

namespace {

// Des bornes qu'aucun modèle n'approche, contre un fichier qui ferait
// allouer sans fin.
constexpr std::uint32_t MULTIPLICITE_MAX = 1000;
constexpr std::size_t POINTS_MAX = 100000;
constexpr std::uint32_t ECHANTILLONS_MAX = 100000;

// Un fichier lu ligne à ligne ; i : la ligne courante (à partir de 0).
struct Fichier {
  std::string nom;
  std::vector<std::string> lignes;
  std::size_t i = 0;
};

Fichier ouvre(const std::string& dossier, const std::string& nom) {
  Fichier f;
  f.nom = nom;
  const std::filesystem::path chemin = std::filesystem::path(dossier) / nom;
  std::error_code e;
  std::ifstream in;
  // Un fichier ordinaire seulement : un tube ferait attendre sans fin.
  if (std::filesystem::is_regular_file(chemin, e)) in.open(chemin, std::ios::binary);
  if (!in.is_open() || !in) echec(Texte() + Saisie{nom} + " : fichier absent ou illisible\n");
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    f.lignes.push_back(l);
  }
  return f;
}

// La faute à la ligne courante, ou à la fin de la dernière ligne.
[[noreturn]] void faute(const Fichier& f, std::size_t colonne, const Texte& m) {
  if (f.i < f.lignes.size())
    faute_fichier(f.nom, static_cast<std::uint32_t>(f.i + 1), f.lignes[f.i], colonne, m);
  const std::string vide;
  const std::string& derniere = f.lignes.empty() ? vide : f.lignes.back();
  faute_fichier(f.nom, static_cast<std::uint32_t>(std::max<std::size_t>(f.lignes.size(), 1)),
                derniere, derniere.size(), m);
}

using Mot = MotCpfg;
std::vector<Mot> mots(const std::string& l) { return mots_cpfg(l); }

// La ligne suivante qui a quelque chose (ni vide ni commentaire //) ; à la
// fin du fichier, la faute dit ce qui manque.
const std::string& suivante(Fichier& f, const char* attendu) {
  for (; f.i < f.lignes.size(); ++f.i) {
    const std::size_t k = f.lignes[f.i].find_first_not_of(" \t");
    if (k != std::string::npos && f.lignes[f.i].compare(k, 2, "//") != 0) return f.lignes[f.i];
  }
  faute(f, 0, Texte("fin du fichier, ") + attendu + " attendu");
}

double nombre(const Fichier& f, const Mot& m) {
  char* fin = nullptr;
  const double v = std::strtod(m.texte.c_str(), &fin);
  if (fin == m.texte.c_str() || *fin || !std::isfinite(v))
    faute(f, m.colonne, Texte("nombre attendu, lu \xAB ") + Saisie{m.texte} + " \xBB");
  return v;
}

std::uint32_t entier(const Fichier& f, const Mot& m, std::uint32_t min, std::uint32_t max) {
  const double v = nombre(f, m);
  if (v != std::floor(v) || v < min || v > max)
    faute(f, m.colonne,
          "entier de " + std::to_string(min) + " \xE0 " + std::to_string(max) +
              " attendu, lu \xAB " + Saisie{m.texte} + " \xBB");
  return static_cast<std::uint32_t>(v);
}

// Le mot-clé de la ligne (« points: », « name: »...), vide s'il n'y en a pas.
std::string cle(const std::string& l) {
  const std::vector<Mot> m = mots(l);
  if (m.empty() || m[0].texte.back() != ':') return {};
  return m[0].texte;
}

// La ligne suivante, qui doit commencer par ce mot-clé ; ses autres mots.
std::vector<Mot> ligne_de_cle(Fichier& f, const char* attendu) {
  const std::string& l = suivante(f, (Texte("\xAB ") + attendu + " \xBB").octets.c_str());
  std::vector<Mot> m = mots(l);
  if (m[0].texte != attendu)
    faute(f, m[0].colonne,
          Texte("\xAB ") + attendu + " \xBB attendu, lu \xAB " + Saisie{m[0].texte} + " \xBB");
  m.erase(m.begin());
  if (m.empty()) faute(f, l.size(), Texte("une valeur attendue apr\xE8s ") + attendu);
  return m;
}

// Ce qu'une ligne de point porte : au moins min et au plus max nombres,
// z au rang 2 si avec_z, la multiplicité au rang m (au-delà de max : aucune).
struct Forme {
  std::size_t min, max;
  bool avec_z;
  std::size_t m;
};

// Les n lignes de points qui suivent la ligne courante, multiplicités
// déroulées.
std::vector<Pos> points(Fichier& f, std::uint32_t n, const Forme& forme) {
  std::vector<Pos> p;
  for (std::uint32_t k = 0; k < n; ++k) {
    ++f.i;
    const std::vector<Mot> m = mots(suivante(f, "un point"));
    if (m.size() < forme.min || m.size() > forme.max) {
      const std::string combien = std::to_string(forme.min) +
                                  (forme.max > forme.min ? " ou " + std::to_string(forme.max) : "");
      faute(f, m.size() < forme.min ? f.lignes[f.i].size() : m[forme.max].colonne,
            "point " + std::to_string(k + 1) + " sur " + std::to_string(n) + " : " + combien +
                " nombres attendus");
    }
    const Pos q{nombre(f, m[0]), nombre(f, m[1]), forme.avec_z ? nombre(f, m[2]) : 0};
    const std::uint32_t fois = m.size() > forme.m ? entier(f, m[forme.m], 1, MULTIPLICITE_MAX) : 1;
    if (p.size() + fois > POINTS_MAX)
      faute(f, m[0].colonne, "plus de " + std::to_string(POINTS_MAX) + " points");
    p.insert(p.end(), fois, q);
  }
  return p;
}

void au_moins_quatre(Fichier& f, std::size_t ligne, const std::vector<Pos>& p) {
  if (p.size() >= 4) return;
  f.i = ligne;
  faute(f, 0,
        "au moins 4 points attendus (multiplicit\xE9s comprises), " + std::to_string(p.size()) +
            " lus");
}

// Une fonction « fver » dont la ligne courante est « fver 1 1 » : l'en-tête
// (name:, samples:, flip:, markers: k et ses k lignes ; un autre mot-clé
// est sauté), puis points: n et les n points.
FonctionCpfg lis_fver(Fichier& f) {
  FonctionCpfg r{};
  r.echantillons = 0;
  for (++f.i;; ++f.i) {
    const std::string& l = suivante(f, "\xAB points: \xBB");
    const std::string c = cle(l);
    const std::vector<Mot> m = mots(l);
    if (c.empty())
      faute(f, m[0].colonne,
            Texte("mot-cl\xE9 attendu (name:, samples:, points:...), lu \xAB ") +
                Saisie{m[0].texte} + " \xBB");
    if (c == "points:") break;
    if (c == "name:") r.nom = m.size() > 1 ? m[1].texte : std::string();
    if (c == "samples:" && m.size() > 1) r.echantillons = entier(f, m[1], 0, ECHANTILLONS_MAX);
    if (c == "markers:" && m.size() > 1) f.i += entier(f, m[1], 0, 1000000);
  }
  const std::size_t debut = f.i;
  const std::vector<Mot> n = ligne_de_cle(f, "points:");
  r.points = points(f, entier(f, n[0], 0, 1000000), {2, 3, false, 2});
  au_moins_quatre(f, debut, r.points);
  ++f.i;
  return r;
}

// L'ancienne forme : range: a b (lue, laissée), points: n, n lignes x y.
FonctionCpfg lis_ancienne(Fichier& f) {
  FonctionCpfg r{};
  r.echantillons = 0;
  ++f.i;
  const std::size_t debut = f.i;
  suivante(f, "\xAB points: \xBB");
  const std::vector<Mot> n = ligne_de_cle(f, "points:");
  r.points = points(f, entier(f, n[0], 0, 1000000), {2, 2, false, 2});
  au_moins_quatre(f, debut, r.points);
  return r;
}

}  // namespace

FonctionCpfg lis_fonction_cpfg(const std::string& dossier, const std::string& nom) {
  Fichier f = ouvre(dossier, nom);
  const std::vector<Mot> m = mots(suivante(f, "\xAB fver 1 1 \xBB ou \xAB range: \xBB"));
  FonctionCpfg r{};
  if (m[0].texte == "fver") {
    r = lis_fver(f);
  } else if (m[0].texte == "range:") {
    r = lis_ancienne(f);
  } else {
    faute(f, m[0].colonne,
          Texte("\xAB fver 1 1 \xBB ou \xAB range: \xBB attendu, lu \xAB ") + Saisie{m[0].texte} +
              " \xBB");
  }
  r.table = table_fonction(r);
  return r;
}

std::vector<FonctionCpfg> lis_jeu_de_fonctions_cpfg(const std::string& dossier,
                                                    const std::string& nom) {
  Fichier f = ouvre(dossier, nom);
  std::vector<Mot> m = mots(suivante(f, "\xAB funcgalleryver 1 1 \xBB"));
  if (m[0].texte != "funcgalleryver")
    faute(f, m[0].colonne,
          Texte("\xAB funcgalleryver 1 1 \xBB attendu, lu \xAB ") + Saisie{m[0].texte} + " \xBB");
  ++f.i;
  const std::uint32_t n = entier(f, ligne_de_cle(f, "items:")[0], 0, 100000);
  std::vector<FonctionCpfg> r;
  ++f.i;
  for (std::uint32_t k = 0; k < n; ++k) {
    m = mots(suivante(f, "\xAB fver 1 1 \xBB"));
    if (m[0].texte != "fver")
      faute(f, m[0].colonne,
            Texte("\xAB fver 1 1 \xBB attendu (fonction ") + std::to_string(k + 1) + " sur " +
                std::to_string(n) + ")");
    r.push_back(lis_fver(f));
    r.back().table = table_fonction(r.back());
  }
  return r;
}

namespace {

// Le type d'une courbe appliqué à ses points : fermée, les trois premiers
// points encore à la fin ; fantôme, un point de plus à chaque bout (le
// symétrique du voisin) ; serrée aux bouts, ou Bézier de quatre points.
void applique_type(Fichier& f, const Mot& type, CourbeCpfg& c) {
  auto& p = c.points;
  if (type.texte == "bspline") return;
  if (type.texte == "bspline-closed" && p.size() >= 3) {
    p.insert(p.end(), p.begin(), p.begin() + 3);
  } else if (type.texte == "bspline-phantom" && p.size() >= 2) {
    const Pos a = p[0], b = p[1], y = p[p.size() - 2], z = p.back();
    p.insert(p.begin(), Pos{2 * a.x - b.x, 2 * a.y - b.y, 2 * a.z - b.z});
    p.push_back(Pos{2 * z.x - y.x, 2 * z.y - y.y, 2 * z.z - y.z});
  } else if (type.texte == "bspline-endpoint" || (type.texte == "bezier" && p.size() == 4)) {
    c.serree = true;
  } else {
    faute(f, type.colonne,
          Texte("type de courbe non pris en charge : ") + Saisie{type.texte} +
              " (bspline, bspline-closed, bspline-phantom, bspline-endpoint, "
              "bezier de 4 points)");
  }
}

}  // namespace

CourbeCpfg lis_courbe_cpfg(const std::string& dossier, const std::string& nom,
                           std::uint32_t echantillons) {
  Fichier f = ouvre(dossier, nom);
  CourbeCpfg c;
  if (echantillons > 0) c.echantillons = echantillons;
  std::uint32_t n = 0, dimension = 0;
  std::size_t ligne_points = f.lignes.size(), ligne_type = 0;
  Mot type{0, "bspline"};
  // Les mots-clés, jusqu'à la première ligne de point.
  for (;; ++f.i) {
    const std::string& l = suivante(f, "un point");
    const std::string k = cle(l);
    if (k.empty()) break;
    const std::vector<Mot> m = mots(l);
    if ((k == "points:" || k == "dimension:" || k == "dim:" || k == "type:") && m.size() < 2)
      faute(f, l.size(), Texte("une valeur attendue apr\xE8s ") + Saisie{k});
    if (k == "points:") {
      n = entier(f, m[1], 0, 1000000);
      ligne_points = f.i;
    }
    if (k == "dimension:" || k == "dim:") dimension = entier(f, m[1], 2, 4);
    if (k == "type:") {
      type = m[1];
      ligne_type = f.i;
    }
  }
  if (ligne_points == f.lignes.size()) faute(f, 0, "\xAB points: \xBB attendu avant les points");
  if (dimension == 0)
    dimension =
        static_cast<std::uint32_t>(std::clamp<std::size_t>(mots(f.lignes[f.i]).size(), 2, 4));
  --f.i;
  c.points = points(f, n, {dimension, dimension, dimension >= 3, dimension >= 4 ? 3u : 4u});
  f.i = ligne_type;
  applique_type(f, type, c);
  au_moins_quatre(f, ligne_points, c.points);
  mesure_courbe(c);
  return c;
}

namespace {

bool nom_du_c(const std::string& n) {
  if (n.empty() || std::isdigit(static_cast<unsigned char>(n[0]))) return false;
  for (const char c : n)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

}  // namespace

std::vector<std::string> lis_fonctions_de_la_vue(ModeleCpfg& m) {
  std::vector<std::string> definitions;
  m.fonctions.clear();
  m.courbes.clear();
  if (m.vue.jeu_de_fonctions) {
    m.fonctions = lis_jeu_de_fonctions_cpfg(m.dossier, *m.vue.jeu_de_fonctions);
    // Un nom qui n'est pas un nom du C (leaf-length) ne peut être une
    // macro : la fonction ne se nomme alors que par son numéro.
    for (std::size_t k = 0; k < m.fonctions.size(); ++k)
      if (nom_du_c(m.fonctions[k].nom))
        definitions.push_back(m.fonctions[k].nom + "=" + std::to_string(k + 1));
  } else {
    for (const auto& f : m.vue.fonctions)
      m.fonctions.push_back(lis_fonction_cpfg(m.dossier, f.first));
  }
  for (const auto& [fichier, n] : m.vue.courbes)
    m.courbes.push_back(lis_courbe_cpfg(m.dossier, fichier, n));
  return definitions;
}
