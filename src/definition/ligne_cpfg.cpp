/*
 * Turns a command line, or a model folder, into a LigneCpfg. forme_cpfg tells whether the words
 * have this shape, and lis_ligne_cpfg does the reading. Both rely on arguments() for the number of
 * words an option consumes, so that an option's value is not mistaken for a file. lis_mots stores
 * the options and collects the other words, which range_fichiers assigns by position. For a
 * folder, the names come from its specifications file or, without one, from devine_fichiers, and
 * the command line's options are applied last. Usage faults travel as FauteUsage up to the caller
 * that knows which place to report.
 */
#include "definition/ligne_cpfg.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "base/erreur.hpp"
#include "definition/faute_ligne.hpp"

namespace {

// A path that stat cannot reach counts as no folder; stat follows links, so a link to a folder is
// accepted.
bool est_dossier(const std::string& chemin) {
  struct stat st {};
  return stat(chemin.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Empty text is refused: a bare -c is thus no numbered option, and a bare -m has to be listed by
// name in arguments().
bool chiffres(const char* p) {
  if (!*p) return false;
  for (; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

bool parmi(const std::string& mot, std::initializer_list<const char*> noms) {
  for (const char* n : noms)
    if (mot == n) return true;
  return false;
}

// -I:X, -i:X, -O:X, -o:X : les fichiers de Brolix.
bool option_brolix(const std::string& mot) {
  return mot.size() >= 3 && mot[0] == '-' && std::strchr("IiOo", mot[1]) && mot[2] == ':';
}

// Le nombre d'arguments d'une option de cpfg ; -1 : inconnue.
int arguments(const std::string& mot) {
  // The word must start with "-". For "-" alone, mot[1] is the terminating null character and the
  // result is -1.
  if (option_brolix(mot) || mot == "--compact") return 0;
  if (parmi(mot, {"-m", "-M", "-e", "-wt", "-rmode", "-P", "-C", "-S", "-gls", "-ps", "-ray",
                  "-str", "-strb", "-vv", "-b"}))
    return 1;
  // The digits test separates -m3, which takes a file, from -mb, which fails it and is found
  // further down among the options without argument.
  if ((mot[1] == 'm' || mot[1] == 'M') && chiffres(mot.c_str() + 2)) return 1;
  if (parmi(mot, {"-w", "-wp", "-wpr", "-wr"})) return 2;
  if (parmi(mot, {"-a", "-g", "-homo", "-v", "-V", "-d", "-wnb", "-mb", "-pipestrb"})) return 0;
  if ((mot[1] == 'c' || mot[1] == 's') && chiffres(mot.c_str() + 2)) return 0;
  return -1;
}

// Une faute d'usage, son message seul : l'appelant dit où (la ligne de
// commande, ou la ligne d'un fichier specifications).
struct FauteUsage {
  Texte message;
};
[[noreturn]] void faute_usage(Texte message) { throw FauteUsage{std::move(message)}; }

// Une carte (-m) ou des matières (-M) : le numéro après la lettre, 1 sans.
void prend_couleurs(const std::string& mot, const std::string& fichier, LigneCpfg& l) {
  const unsigned long n = mot.size() == 2 ? 1 : std::strtoul(mot.c_str() + 2, nullptr, 10);
  // Must come before the indexing below, since cartes and matieres have 12 entries: -M11 fills
  // matieres[11], -M12 is refused.
  if (mot.size() > 4 || n > 11)
    faute_usage(Texte("le num\xE9ro de ") + Saisie{mot} + " va de 0 \xE0 11");
  l.materiaux = mot[1] == 'M';
  (l.materiaux ? l.matieres : l.cartes)[n] = fichier;
}

// Lit les mots dans l ; ceux qui ne sont pas des options vont à fichiers.
// specifications : une option inconnue est un drapeau (la ligne d'un
// modèle), sinon une faute.
void lis_mots(const std::vector<std::string>& mots, LigneCpfg& l,
              std::vector<std::string>& fichiers, bool specifications) {
  for (std::size_t i = 0; i < mots.size(); ++i) {
    const std::string& mot = mots[i];
    // An empty word is kept as a file name, and testing it first keeps mot[0] meaningful.
    if (mot.empty() || mot[0] != '-') {
      fichiers.push_back(mot);
      continue;
    }
    const int n = arguments(mot);
    if (n < 0 && !specifications) faute_usage(Texte("option inconnue ") + Saisie{mot});
    // An unknown flag has n = -1 and counts as taking nothing. With the words "-w 800", i = 0 and
    // n = 2 give 2 >= 2, hence a fault; past this test mots[i + 1] exists for an option that takes
    // an argument.
    if (i + std::max(n, 0) >= mots.size())
      faute_usage(Texte("l'option ") + Saisie{mot} +
                  (n == 1 ? " attend un argument" : " attend deux arguments"));
    if (option_brolix(mot)) {
      (mot[1] == 'I' || mot[1] == 'i' ? l.entree : l.sortie) = mot.substr(3);
    } else if (mot[1] == 'm' || mot[1] == 'M') {
      // -mb also enters this branch, with n = 0, as does an unknown flag such as -mx in a
      // specifications file, with n = -1; neither has a file to store.
      if (n == 1) prend_couleurs(mot, mots[i + 1], l);
    } else if (mot == "-e") {
      l.environnement = mots[i + 1];
    } else if (mot == "-homo") {
      l.homo = true;
    } else if (mot == "-g") {
      l.sans_graphisme = true;
    } else if (mot == "--compact") {
      l.compact = true;  // -C y est une option de cpfg
    }
    // Skips the option's arguments; the loop's own ++i then skips the option itself.
    i += static_cast<std::size_t>(std::max(n, 0));
  }
}

void range_fichiers(const std::vector<std::string>& fichiers, LigneCpfg& l) {
  if (fichiers.size() < 2) faute_usage("il faut au moins deux fichiers, le L-syst\xE8me et la vue");
  if (fichiers.size() > 3)
    faute_usage(Texte("au plus trois fichiers (L-syst\xE8me, vue, animation) ; de trop : ") +
                Saisie{fichiers[3]});
  l.lsysteme = fichiers[0];
  l.vue = fichiers[1];
  if (fichiers.size() == 3) l.animation = fichiers[2];
}

std::string sans_blancs(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

std::vector<std::string> mots_de(const std::string& ligne) {
  std::vector<std::string> m;
  std::size_t k = 0;
  while ((k = ligne.find_first_not_of(" \t\r", k)) != std::string::npos) {
    // At the last word find_first_of gives npos, which min brings back to the length; the next
    // search then starts at the end of the line and stops the loop.
    const std::size_t fin = std::min(ligne.find_first_of(" \t\r", k), ligne.size());
    m.push_back(ligne.substr(k, fin - k));
    k = fin;
  }
  return m;
}

// La ligne « cpfg ... » du fichier specifications du dossier (règle 2) ;
// faux s'il n'y a pas de fichier specifications.
bool lis_specifications(const std::string& dossier, LigneCpfg& l) {
  const std::string nom = dossier + "/specifications";
  std::error_code e;
  if (!std::filesystem::is_regular_file(nom, e)) return false;  // un tube ferait attendre
  std::ifstream f(nom);
  if (!f) return false;
  std::string ligne;
  std::uint32_t numero = 0;
  bool etoile = false;
  while (std::getline(f, ligne)) {
    ++numero;
    const std::string t = sans_blancs(ligne);
    // Lines up to and including the "*" line are passed over, so a "cpfg ..." line placed before
    // it has no effect.
    if (!etoile) {
      etoile = t == "*";
      continue;
    }
    if (t.compare(0, 5, "cpfg ") != 0) continue;
    std::vector<std::string> mots = mots_de(t), fichiers;
    mots.erase(mots.begin());
    try {
      lis_mots(mots, l, fichiers, true);
      range_fichiers(fichiers, l);
    } catch (const FauteUsage& e) {
      // Caught here because this is where the file, the line number and the column are known; the
      // column is sought in the untrimmed line so that it matches what the user sees.
      faute_fichier(nom, numero, ligne, ligne.find("cpfg"), e.message);
    }
    return true;
  }
  echec(Texte() + Saisie{nom} +
        " : aucune ligne \xAB cpfg ... \xBB apr\xE8s la ligne \xAB * \xBB\n");
}

// An unreadable or empty file leaves the first line empty and so does not count as a panel.
bool panneau(const std::string& chemin) {
  std::ifstream f(chemin);
  std::string premiere;
  std::getline(f, premiere);
  return premiere.compare(0, 11, "panel name:") == 0 || premiere.compare(0, 7, "target:") == 0;
}

// Les fichiers de cette extension du dossier, hors des panneaux, triés.
std::vector<std::string> de_sorte(const std::string& dossier, const std::string& extension) {
  std::vector<std::string> r;
  std::error_code erreur;
  // With the error code, a folder that cannot be opened yields an empty list instead of an
  // exception.
  for (const auto& e : std::filesystem::directory_iterator(dossier, erreur)) {
    const std::string nom = e.path().filename().string();
    if (e.is_regular_file(erreur) && e.path().extension() == extension &&
        !panneau(e.path().string()))
      r.push_back(nom);
  }
  std::sort(r.begin(), r.end());
  return r;
}

// Le fichier de cette extension qui a ce nom, sinon le seul de sa sorte ;
// vide sinon.
std::string de_meme_nom(const std::string& dossier, const std::string& nom,
                        const std::string& extension) {
  const std::vector<std::string> tous = de_sorte(dossier, extension);
  for (const std::string& f : tous)
    if (f == nom + extension) return f;
  return tous.size() == 1 ? tous[0] : std::string();
}

bool contient(const std::string& chemin, const char* mot) {
  std::ifstream f(chemin);
  std::string ligne;
  while (std::getline(f, ligne))
    if (ligne.find(mot) != std::string::npos) return true;
  return false;
}

[[noreturn]] void faute_dossier(const std::string& dossier, const Texte& quoi) {
  echec(Texte("Le dossier ") + Saisie{dossier} + " n'a pas de fichier specifications, et " +
        quoi.octets + "\n");
}

// Sans specifications (règle 3) : le L-système du dossier et ses voisins.
void devine_fichiers(const std::string& dossier, LigneCpfg& l) {
  std::vector<std::string> lsystemes;
  for (const std::string& f : de_sorte(dossier, ".l")) {
    const std::string chemin = (std::filesystem::path(dossier) / f).string();
    if (contient(chemin, "Lsystem:") || contient(chemin, "lsystem:")) lsystemes.push_back(f);
  }
  if (lsystemes.empty()) faute_dossier(dossier, "aucun fichier .l n'y contient \xAB Lsystem: \xBB");
  if (lsystemes.size() > 1)
    faute_dossier(dossier, "plusieurs fichiers .l y contiennent \xAB Lsystem: \xBB");
  l.lsysteme = lsystemes[0];
  // Drops the two characters of ".l" to get the name shared by the neighbouring files.
  const std::string nom = l.lsysteme.substr(0, l.lsysteme.size() - 2);
  l.vue = de_meme_nom(dossier, nom, ".v");
  if (l.vue.empty()) faute_dossier(dossier, "sa vue (.v) n'y est pas seule ni de m\xEAme nom");
  l.animation = de_meme_nom(dossier, nom, ".a");
  const std::vector<std::string> cartes = de_sorte(dossier, ".map");
  const bool carte = std::find(cartes.begin(), cartes.end(), nom + ".map") != cartes.end();
  const std::string matieres = de_meme_nom(dossier, nom, ".mat");
  // Order of choice: the map of the same name, the materials of the same name, the only map, the
  // only materials. For plante.l, plante.mat beats a lone autre.map, but a lone autre.mat loses to
  // it. The choice goes to slot 1, as for -m or -M without a number.
  if (carte || (matieres != nom + ".mat" && cartes.size() == 1)) {
    l.cartes[1] = carte ? nom + ".map" : cartes[0];
  } else if (!matieres.empty()) {
    l.matieres[1] = matieres;
    l.materiaux = true;
  }
}

}  // namespace

bool forme_cpfg(int argc, char** argv) {
  std::vector<std::string> fichiers;
  for (int i = 1; i < argc; ++i) {
    const std::string mot = argv[i];
    if (mot.empty() || mot[0] != '-') {
      fichiers.push_back(mot);
      continue;
    }
    // Unknown options count as taking no argument, and a missing argument merely ends the loop:
    // faults are left to lis_ligne_cpfg.
    i += std::max(arguments(mot), 0);
  }
  return fichiers.size() >= 2 || (fichiers.size() == 1 && est_dossier(fichiers[0]));
}

LigneCpfg lis_ligne_cpfg(int argc, char** argv) {
  const std::vector<std::string> mots(argv + 1, argv + argc);
  LigneCpfg l;
  try {
    std::vector<std::string> fichiers;
    lis_mots(mots, l, fichiers, false);
    if (fichiers.size() != 1 || !est_dossier(fichiers[0])) {
      range_fichiers(fichiers, l);
      return l;
    }
    // Un dossier : ses fichiers d'abord, les options de Brolix par-dessus.
    LigneCpfg d;
    d.dossier = fichiers[0];
    if (!lis_specifications(d.dossier, d)) devine_fichiers(d.dossier, d);
    // The same words are read a second time, now into d, because l was filled before the folder's
    // own options were known. A -m given here replaces the folder's map 1 and turns materiaux off,
    // while the folder's other slots stay.
    lis_mots(mots, d, fichiers, false);
    return d;
  } catch (const FauteUsage& e) {
    echec(Texte("Ligne de commande de cpfg : ").ajoute(e.message) +
          "\nForme : Brolix [options de cpfg] lsysteme.l vue.v [animation.a], ou Brolix "
          "DOSSIER\n");
  }
}
