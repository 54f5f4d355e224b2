// Cible libFuzzer des modèles cpfg : des octets coupés en fichiers d'un
// modèle (le .l, le .v, puis la carte, les matières, une fonction, un jeu de
// fonctions, une courbe, un contour, une surface, une scène de fond, une
// image de texture), écrits dans un dossier propre au processus, puis
// chargés et dérivés à faible profondeur, le tout dans le processus. Une
// erreur de Brolix (Echec) est une issue normale ; comptent les plantages,
// fuites et rapports des sanitizers, une course ratée qui touche à la scène
// d'avant, un temporaire oublié, et tout octet qui change quand la même
// entrée court une seconde fois (un état global qui passe d'une course à
// l'autre).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "course/cpfg.hpp"
#include "course/generation.hpp"
#include "definition/chargement_cpfg.hpp"
#include "definition/ligne_cpfg.hpp"
#include "definition/modele_cpfg.hpp"

namespace {

// Les fichiers du modèle, dans l'ordre des morceaux de l'entrée ; la vue les
// nomme (function: a.func, curve: c.crv, contour: 1 d.con, surface: s e.s 1,
// background scene: f.dat, texture: F: t.png...), la ligne donne -m et -M.
const char* const NOMS[] = {"m.l",   "m.v",   "m.map", "m.mat", "a.func", "b.fset",
                            "c.crv", "d.con", "e.s",   "f.dat", "t.png"};
constexpr std::size_t MORCEAUX = sizeof NOMS / sizeof NOMS[0];
// Une ligne seule qui sépare deux fichiers.
constexpr char SEPARATEUR[] = "\n@@\n";

std::string repertoire;  // les scènes ; le modèle dans repertoire/modele
std::string modele;

// Les scènes : l'include POV-Ray (et la scène .pov écrite à côté) ou le
// glTF binaire. Une course ratée les laisse telles quelles.
const char* const SCENES[] = {"m.inc", "m.pov", "m.glb"};
struct Trace {
  struct stat st {};
  bool presente = false;
};
Trace traces[3];

// Dans un dossier, rien d'autre que les noms permis : un temporaire oublié
// est une faute, même quand la course a échoué.
void verifie_dossier(const std::string& d, const char* const* permis, std::size_t n,
                     bool sous_dossier) {
  DIR* r = opendir(d.c_str());
  if (!r) std::abort();
  while (dirent* e = readdir(r)) {
    const std::string nom = e->d_name;
    if (nom == "." || nom == ".." || (sous_dossier && nom == "modele")) continue;
    if (std::none_of(permis, permis + n, [&](const char* p) { return nom == p; })) {
      std::fprintf(stderr, "temporaire oublie : %s/%s\n", d.c_str(), nom.c_str());
      std::abort();
    }
  }
  closedir(r);
}

// Une course ratée laisse chaque scène d'avant telle quelle (même inode,
// même taille) ; une réussie les prend pour référence.
void verifie_scenes(bool reussie) {
  for (std::size_t k = 0; k < 3; ++k) {
    struct stat st {};
    const bool presente = stat((repertoire + "/" + SCENES[k]).c_str(), &st) == 0;
    Trace& t = traces[k];
    if (!reussie && (presente != t.presente ||
                     (presente && (st.st_ino != t.st.st_ino || st.st_size != t.st.st_size)))) {
      std::fprintf(stderr, "scene %s modifiee par une course ratee\n", SCENES[k]);
      std::abort();
    }
    t.st = st;
    t.presente = presente;
  }
}

void ecrit(const std::string& chemin, const char* d, std::size_t n) {
  std::FILE* f = std::fopen(chemin.c_str(), "wb");
  if (!f || std::fwrite(d, 1, n, f) != n || std::fclose(f) != 0) std::abort();
}

// Coupe l'entrée en fichiers du modèle ; un morceau vide ou absent est un
// fichier absent. Rend le masque des morceaux présents.
unsigned ecrit_modele(const char* d, std::size_t taille) {
  unsigned presents = 0;
  std::size_t debut = 0;
  for (std::size_t k = 0; k < MORCEAUX; ++k) {
    const std::string chemin = modele + "/" + NOMS[k];
    const char* fin = debut > taille
                          ? d + taille
                          : std::search(d + debut, d + taille, SEPARATEUR, SEPARATEUR + 4);
    const std::size_t n = debut > taille ? 0 : static_cast<std::size_t>(fin - (d + debut));
    debut += n + 4;
    if (n == 0) {
      unlink(chemin.c_str());
      continue;
    }
    ecrit(chemin, fin - n, n);
    presents |= 1u << k;
  }
  return presents;
}

// Ce qu'une course laisse voir : son issue, sa console, ses avertissements,
// son erreur.
struct Issue {
  bool reussie = false;
  std::string console, avertissements, erreur, scene;
};

// Le fichier scène laissé (vide s'il manque).
std::string contenu(const std::string& chemin) {
  std::string s;
  if (std::FILE* f = std::fopen(chemin.c_str(), "rb")) {
    char t[65536];
    for (std::size_t n; (n = std::fread(t, 1, sizeof t, f)) > 0;) s.append(t, n);
    std::fclose(f);
  }
  return s;
}

// Le plus long successeur d'une section (1 au moins).
double croissance(const SectionCpfg& s) {
  double c = 1;
  for (const ProductionCpfg& p : s.productions)
    c = std::max(c, static_cast<double>(p.successeur.size()));
  return c;
}

// Les profondeurs bornées : chaque entrée reste petite et rapide (un
// successeur de cent modules sur trois pas ferait des millions de modules,
// une profondeur de 10^8 autant d'étages de récursion). Le coût grossier :
// l'axiome, fois à chaque pas le successeur et sa décomposition, fois
// l'image par l'homomorphisme, chaque récursion comptant ses étages, sous
// 10^6 ; on réduit la longueur, puis les profondeurs.
void borne(ModeleCpfg& m) {
  LSystemeCpfg& l = m.lsysteme;
  if (l.longueur > 3) l.longueur = 3;
  std::uint32_t& pd = l.decomposition.profondeur;
  std::uint32_t& ph = l.homomorphisme.profondeur;
  pd = std::min(pd, 1000u);
  ph = std::min(ph, 1000u);
  const double gp = croissance(l.productions), gd = croissance(l.decomposition),
               gh = croissance(l.homomorphisme);
  const auto cout = [&] {
    return (static_cast<double>(l.axiome.size()) + 1) *
           std::pow(gp * std::pow(gd, pd) * pd, l.longueur) * std::pow(gh, ph) * ph;
  };
  while (cout() > 1e6 && (l.longueur > 0 || ph > 1 || pd > 1)) {
    if (l.longueur > 0)
      --l.longueur;
    else if (ph > 1)
      --ph;
    else
      --pd;
  }
}

Issue une_course(unsigned presents, const char* sortie, bool homo, const Lancement& options) {
  LigneCpfg ligne;
  ligne.lsysteme = "m.l";
  ligne.vue = "m.v";
  ligne.dossier = modele;
  ligne.homo = homo;
  if (presents & 4) ligne.cartes[1] = "m.map";
  if (presents & 8) {
    ligne.matieres[1] = "m.mat";
    ligne.materiaux = true;
  }
  Flux console(-1, 1 << 16), avertissements(-1, 1 << 16);
  Issue issue;
  try {
    ModeleCpfg m;
    charge_cpfg(ligne, m, &avertissements);
    borne(m);
    resume_cpfg(console, m);
    const Boite b = appelle_moulinette(m, sortie, console, options, &avertissements);
    if (std::strstr(sortie, ".inc"))
      ecris_scene_cpfg(m, sortie, b, nullptr, console, &avertissements);
    issue.reussie = true;
    issue.scene = contenu(sortie);
  } catch (const Echec& e) {
    issue.erreur = e.lignes;
  } catch (const std::bad_alloc&) {
    issue.erreur = "bad_alloc";
  } catch (const std::length_error&) {
    issue.erreur = "length_error";
  }
  issue.console = console.contenu();
  issue.avertissements = avertissements.contenu();
  return issue;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  int fd = open("/dev/null", O_WRONLY);
  if (fd >= 0) {
    dup2(fd, 1);
    close(fd);
  }
  char gabarit[] = "/tmp/brolix-fuzz-cpfg-XXXXXX";
  if (!mkdtemp(gabarit)) std::abort();
  repertoire = gabarit;
  modele = repertoire + "/modele";
  if (mkdir(modele.c_str(), 0700) != 0) std::abort();
  std::atexit([] {
    for (const char* n : NOMS) unlink((modele + "/" + n).c_str());
    for (const char* n : SCENES) unlink((repertoire + "/" + n).c_str());
    rmdir(modele.c_str());
    rmdir(repertoire.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const unsigned presents = ecrit_modele(reinterpret_cast<const char*>(donnees), taille);
  // Taille impaire : vers /dev/null (écriture directe) ; paire : vers un
  // fichier ordinaire (temporaire puis rename), une sur deux en glTF.
  const std::string chemin = repertoire + ((taille & 4) ? "/m.glb" : "/m.inc");
  const char* sortie = (taille & 1) ? "/dev/null" : chemin.c_str();
  const bool homo = (taille & 8) != 0;
  const Issue un = une_course(presents, sortie, homo, {});
  // Pour rejouer une entrée : BROLIX_FUZZ_DIT=1 montre ce qu'elle donne.
  if (std::getenv("BROLIX_FUZZ_DIT"))
    std::fprintf(stderr, "%s : %s%s", un.reussie ? "reussie" : "ratee", un.erreur.c_str(),
                 un.avertissements.c_str());
  verifie_dossier(repertoire, SCENES, 3, true);
  verifie_dossier(modele, NOMS, MORCEAUX, false);
  verifie_scenes(un.reussie);
  // Une boucle arrêtée à PAS_MAX tours coûte déjà des secondes sous les
  // sanitizers : elle ne court qu'une fois.
  if ((taille & 1) || un.erreur.find("boucle arr\xEAt\xE9") != std::string::npos) return 0;
  // La même entrée, une seconde fois : mêmes octets (rien ne reste d'une
  // course à l'autre, ni dans le préprocesseur ni ailleurs).
  Lancement options;
  options.fils = 4;
  options.grain = 1;
  const Issue deux = une_course(presents, sortie, homo, options);
  verifie_dossier(repertoire, SCENES, 3, true);
  verifie_scenes(deux.reussie);
  const char* ecart = deux.reussie != un.reussie                 ? "issue"
                      : deux.erreur != un.erreur                 ? "erreur"
                      : deux.console != un.console               ? "console"
                      : deux.avertissements != un.avertissements ? "avertissements"
                      : deux.scene != un.scene                   ? "scene"
                                                                 : nullptr;
  if (ecart) {
    std::fprintf(stderr, "deux courses de la meme entree different : %s\n", ecart);
    if (std::getenv("BROLIX_FUZZ_DIT"))
      std::fprintf(stderr, "-- seconde course : %s%s%s", deux.erreur.c_str(),
                   deux.avertissements.c_str(), deux.console.c_str());
    std::abort();
  }
  return 0;
}
