/*
 * Walks a model's #include lines depth first, starting from its main file. Each target is resolved
 * to a real path, checked, loaded and then walked in turn. Sources keys files by real path, so one
 * file reached under several names is stored once, while alias leads from those names back to it.
 * The stack of files being walked reveals loops, and verifies records the finished ones. The root
 * must be resolved before anything else, because every check compares against it.
 */
#include "definition/inclusions.hpp"

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "base/erreur.hpp"
#include "definition/faute_ligne.hpp"

// Empty lines are kept, so index + 1 is the line number: "a\n\nb\n" gives "a", "", "b", with
// nothing after the last newline. A '\r' stays in its line.
std::vector<std::string> coupe_lignes(const std::string& texte) {
  std::vector<std::string> l;
  std::size_t debut = 0;
  while (debut < texte.size()) {
    std::size_t fin = texte.find('\n', debut);
    if (fin == std::string::npos) fin = texte.size();
    l.push_back(texte.substr(debut, fin - debut));
    debut = fin + 1;
  }
  return l;
}

// The empty string is static because the result is a reference that must outlive the call.
const std::string& ligne_de(const Source* s, std::uint32_t n) {
  static const std::string vide;
  return s && n >= 1 && n <= s->lignes.size() ? s->lignes[n - 1] : vide;
}

// at() counts on each alias target being loaded, which holds once lis_sources has returned.
std::string Sources::nom(const std::string& ecrit) const {
  const auto a = alias.find(ecrit);
  if (a != alias.end()) return par_chemin.at(a->second).nom;
  return ecrit;
}

const Source* Sources::source(const std::string& nom_relatif) const {
  for (const auto& [chemin, s] : par_chemin) {
    if (s.nom == nom_relatif) return &s;
  }
  return nullptr;
}

namespace {

std::string chemin_reel(const std::string& chemin) {
  char tampon[PATH_MAX];
  return realpath(chemin.c_str(), tampon) ? std::string(tampon) : std::string();
}

bool ordinaire(const std::string& chemin) {
  struct stat st {};
  return stat(chemin.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The character after the prefix must be a slash: with root /m/a, the path /m/ab/x shares the
// prefix but lies outside. The root itself does not count as inside.
bool dedans(const std::string& racine, const std::string& reel) {
  return reel.size() > racine.size() && reel.compare(0, racine.size(), racine) == 0 &&
         (racine.back() == '/' || reel[racine.size()] == '/');
}

std::string relatif(const std::string& racine, const std::string& reel) {
  if (!dedans(racine, reel)) return reel;
  return reel.substr(racine.size() + (racine.back() == '/' ? 0 : 1));
}

// Faux si le chemin relatif monte au-dessus de son point de départ.
bool reste_dessous(const std::string& chemin) {
  int profondeur = 0;
  std::size_t debut = 0;
  while (debut <= chemin.size()) {
    std::size_t fin = chemin.find('/', debut);
    if (fin == std::string::npos) fin = chemin.size();
    const std::string_view c(chemin.data() + debut, fin - debut);
    if (c == "..") {
      // Depth is judged at each step, not at the end: "a/../b" passes through 1, 0, 1 and is
      // accepted, "a/../../b" reaches -1 and is refused.
      if (--profondeur < 0) return false;
    } else if (!c.empty() && c != ".") {
      ++profondeur;
    }
    debut = fin + 1;
  }
  return true;
}

// The final slash is kept, and a bare name gives an empty string, so a file name can be appended
// directly in both cases.
std::string dossier_de(const std::string& chemin) {
  const std::size_t k = chemin.rfind('/');
  return k == std::string::npos ? std::string() : chemin.substr(0, k + 1);
}

// Lit le fichier reel (vérifié ordinaire) sous son nom relatif.
const Source& charge(Sources& s, const std::string& reel) {
  // A file is read once however often it is included. Map references survive insertions, so
  // verifie can keep its src while deeper calls load more files.
  auto [it, neuf] = s.par_chemin.try_emplace(reel);
  if (neuf) {
    std::ifstream f(reel, std::ios::binary);
    std::ostringstream o;
    o << f.rdbuf();
    it->second.nom = relatif(s.racine, reel);
    it->second.lignes = coupe_lignes(o.str());
  }
  return it->second;
}

// Ce que nomme un « #include » : le nom et sa colonne ; calcule : le nom
// n'est écrit ni entre guillemets ni entre chevrons.
struct Inclusion {
  std::string nom;
  std::size_t colonne = 0;
  bool calcule = false;
};

// Faux si la ligne n'est pas un #include.
bool lis_inclusion(const std::string& l, Inclusion& inc) {
  std::size_t k = l.find_first_not_of(" \t");
  if (k == std::string::npos || l[k] != '#') return false;
  k = l.find_first_not_of(" \t", k + 1);
  if (k == std::string::npos || l.compare(k, 7, "include") != 0) return false;
  k += 7;
  // The directive must end here, otherwise #include_next would be taken for #include.
  if (k < l.size() && (std::isalnum(static_cast<unsigned char>(l[k])) || l[k] == '_')) return false;
  k = l.find_first_not_of(" \t", k);
  inc.colonne = k == std::string::npos ? l.size() : k;
  const char ouvre = k == std::string::npos ? '\0' : l[k];
  const char ferme = ouvre == '"' ? '"' : ouvre == '<' ? '>' : '\0';
  const std::size_t fin = ferme ? l.find(ferme, k + 1) : std::string::npos;
  // For #include "a.h" the quote is at column 9, its partner at 13, and nom is the 3 characters
  // between. A macro name or a missing closing mark both leave calcule true.
  inc.calcule = fin == std::string::npos;
  if (!inc.calcule) inc.nom = l.substr(k + 1, fin - k - 1);
  return true;
}

[[noreturn]] void refuse(const Source& s, std::size_t i, const Inclusion& inc, const Texte& m) {
  faute_fichier(s.nom, static_cast<std::uint32_t>(i + 1), s.lignes[i], inc.colonne,
                Texte("#include : ").ajoute(m));
}

// Le chemin réel du fichier qu'inclut la ligne i de src (cherché dans le
// dossier de src, puis dans celui du modèle) ; vide s'il n'y en a aucun
// (le préprocesseur le dira s'il lit la ligne).
std::string inclus(const Sources& s, const Source& src, const std::string& reel, std::size_t i,
                   const Inclusion& inc) {
  // The checks on the text come first and need no disk: "../b" passes from sub/a but not from a
  // file at the root. The real path is checked again below because a symbolic link can lead out
  // under an innocent name.
  if (inc.calcule)
    refuse(src, i, inc,
           "le nom du fichier s'\xE9"
           "crit entre guillemets");
  if (!inc.nom.empty() && inc.nom[0] == '/')
    refuse(src, i, inc, "chemin absolu, hors du dossier du mod\xE8le");
  if (!reste_dessous(dossier_de(src.nom) + inc.nom))
    refuse(src, i, inc, "fichier hors du dossier du mod\xE8le");
  std::string trouve = chemin_reel(dossier_de(reel) + inc.nom);
  if (trouve.empty()) trouve = chemin_reel(s.racine + "/" + inc.nom);
  if (trouve.empty()) return trouve;
  if (!dedans(s.racine, trouve)) refuse(src, i, inc, "fichier hors du dossier du mod\xE8le");
  if (!ordinaire(trouve)) refuse(src, i, inc, "ce n'est pas un fichier ordinaire");
  return trouve;
}

// Vérifie les #include de reel (que le préprocesseur nomme ecrit) et des
// fichiers qu'il inclut ; pile : les fichiers qui l'incluent.
void verifie(Sources& s, const std::string& reel, const std::string& ecrit,
             std::vector<std::string>& pile) {
  // A file enters verifies only when its walk is finished, so including it twice is accepted,
  // while a file still being walked is caught by the search through pile.
  if (s.verifies.count(reel)) return;
  pile.push_back(reel);
  const Source& src = charge(s, reel);
  for (std::size_t i = 0; i < src.lignes.size(); ++i) {
    Inclusion inc;
    if (!lis_inclusion(src.lignes[i], inc)) continue;
    const std::string cible = inclus(s, src, reel, i, inc);
    if (cible.empty()) continue;
    for (const std::string& p : pile) {
      if (p == cible)
        refuse(src, i, inc,
               Texte("inclusion en boucle : ") + Saisie{s.par_chemin.at(p).nom} +
                   " s'inclut lui-m\xEAme");
    }
    charge(s, cible);
    // Les noms que le préprocesseur peut donner à ce fichier.
    const std::string nomme = dossier_de(ecrit) + inc.nom;
    // emplace keeps the first entry: if two folders each hold an x.h, the bare name stays with the
    // one met first.
    for (const std::string& a : {inc.nom, nomme, s.racine + "/" + inc.nom, cible})
      s.alias.emplace(a, cible);
    // nomme carries the folder down: /m/a including "d/b" gives /m/d/b, whose own "c" becomes
    // /m/d/c.
    verifie(s, cible, nomme, pile);
  }
  pile.pop_back();
  s.verifies.insert(reel);
}

[[noreturn]] void illisible(const std::string& nom, const char* quoi) {
  echec(Texte() + Saisie{nom} + " : " + quoi + "\n");
}

}  // namespace

Sources lis_sources(const std::string& dossier, const std::string& chemin) {
  Sources s;
  s.racine = chemin_reel(dossier);
  if (s.racine.empty()) illisible(dossier, "dossier absent ou illisible");
  s.principal = chemin_reel(chemin.empty() || chemin[0] != '/' ? dossier + "/" + chemin : chemin);
  // The file is opened only once known to be ordinary, since opening a pipe could block; the
  // opening itself tests the read permission.
  if (s.principal.empty() || !ordinaire(s.principal) || !std::ifstream(s.principal))
    illisible(chemin, "fichier absent ou illisible");
  s.alias.emplace(s.principal, s.principal);
  std::vector<std::string> pile;
  verifie(s, s.principal, s.principal, pile);
  return s;
}
