// Cible libFuzzer : des octets quelconques pris pour un fichier de
// définition (l'une ou l'autre notation), chargés, vérifiés, puis générés
// à faible profondeur, le tout dans le processus. Une erreur de Brolix
// (Echec) est une issue normale ; comptent les plantages, fuites et
// rapports des sanitizers, et tout octet qui change quand la même entrée
// est partagée entre plusieurs fils.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "course/generation.hpp"
#include "course/lsysteme.hpp"
#include "definition/chargement.hpp"
#include "definition/coherence.hpp"
#include "definition/config.hpp"
#include "definition/directives.hpp"
#include "definition/lecteurs.hpp"
#include "definition/lecture_lsysteme.hpp"
#include "definition/lsysteme.hpp"
#include "definition/regles.hpp"
#include "tortue/tortue.hpp"

namespace {

std::string repertoire;  // répertoire de travail propre à ce processus
// Les fichiers scène ordinaires, remplacés par rename : l'include POV-Ray,
// et le glTF binaire (choisi par l'extension).
struct Cible {
  std::string chemin;
  struct stat derniere {};  // le fichier laissé par la dernière réussite
  bool presente = false;
  bool glb = false;
};
Cible cibles[2];

// Rien d'autre que le fichier scène ne doit rester : un temporaire oublié
// est une faute, même quand la course a échoué.
void verifie_repertoire() {
  DIR* d = opendir(repertoire.c_str());
  if (!d) std::abort();
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (std::strcmp(e->d_name, "arbre.inc") != 0 && std::strcmp(e->d_name, "arbre.glb") != 0) {
      std::fprintf(stderr, "temporaire oublie : %s\n", e->d_name);
      std::abort();
    }
  }
  closedir(d);
}

// Une course réussie laisse un fichier complet ; une course ratée laisse
// celui d'avant tel quel (même inode, même taille).
void verifie_scene(Cible& c, bool reussie) {
  struct stat st {};
  bool presente = stat(c.chemin.c_str(), &st) == 0;
  if (reussie) {
    // Un include se termine par sa ligne de fin ; un .glb porte sa longueur
    // dans son en-tête.
    static const char fin[] = "}\n// fin de la definition de l'arbre ";
    const std::size_t n = c.glb ? 12 : sizeof fin - 1;
    char t[sizeof fin];
    int fd = presente ? open(c.chemin.c_str(), O_RDONLY) : -1;
    bool complet =
        fd >= 0 && st.st_size >= static_cast<off_t>(n) &&
        pread(fd, t, n, c.glb ? 0 : st.st_size - static_cast<off_t>(n)) == static_cast<ssize_t>(n);
    if (complet && c.glb) {
      std::uint32_t longueur;
      std::memcpy(&longueur, t + 8, 4);
      complet =
          std::memcmp(t, "glTF", 4) == 0 && longueur == static_cast<std::uint64_t>(st.st_size);
    } else if (complet) {
      complet = std::memcmp(t, fin, n) == 0;
    }
    if (!complet) {
      std::fprintf(stderr, "fichier scene incomplet apres une reussite\n");
      std::abort();
    }
    close(fd);
    c.derniere = st;
    c.presente = true;
  } else if (presente != c.presente ||
             (presente && (st.st_ino != c.derniere.st_ino || st.st_size != c.derniere.st_size))) {
    std::fprintf(stderr, "fichier scene modifie par une course ratee\n");
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // L'écho de chaque symbole noierait la sortie du fuzzer.
  int fd = open("/dev/null", O_WRONLY);
  if (fd >= 0) {
    dup2(fd, 1);
    close(fd);
  }
  char modele[] = "/tmp/brolix-fuzz-XXXXXX";
  if (!mkdtemp(modele)) std::abort();
  repertoire = modele;
  cibles[0].chemin = repertoire + "/arbre.inc";
  cibles[1].chemin = repertoire + "/arbre.glb";
  cibles[1].glb = true;
  std::atexit([] {
    unlink(cibles[0].chemin.c_str());
    unlink(cibles[1].chemin.c_str());
    rmdir(repertoire.c_str());
  });
  return 0;
}

namespace {

// Ce qu'une course laisse voir : son issue, sa console, ses lignes d'erreur
// et le fichier scène écrit.
struct Issue {
  bool reussie = false;
  std::string console, erreur, scene;
};

// Lit le fichier scène laissé (vide s'il manque).
std::string contenu(const std::string& chemin) {
  std::string s;
  if (std::FILE* f = std::fopen(chemin.c_str(), "rb")) {
    char t[65536];
    for (std::size_t n; (n = std::fread(t, 1, sizeof t, f)) > 0;) s.append(t, n);
    std::fclose(f);
  }
  return s;
}

// Une course entière sur ces octets, avec ces options.
Issue une_course(const std::uint8_t* donnees, std::size_t taille, const Lancement& options,
                 const char* sortie, bool& vers_scene) {
  // fmemopen refuse une taille nulle : un fichier vide se lit sur /dev/null.
  std::FILE* f = taille ? fmemopen(const_cast<std::uint8_t*>(donnees), taille, "r")
                        : std::fopen("/dev/null", "r");
  if (!f) std::abort();
  // Tout ce qu'une course possède est local : deux entrées ne partagent rien.
  // La console reste en mémoire : on la compare d'une course à l'autre.
  Flux console(-1, 1 << 16);
  Config conf;
  ListeRegles list;
  Pile pile;
  Issue issue;
  try {
    add_regles_standards(list.tete);
    std::vector<std::string> livres;
    // Les avertissements (valeurs lues en partie, constantes redéfinies)
    // vont à la console : leur chemin est parcouru aussi.
    if (charge_flux(f, conf, list.tete, console, &livres, &console)) {
      // La notation des livres : lue, résumée, dérivée à faible profondeur.
      LSysteme l;
      lis_lsysteme(livres, l, console, &console);
      resume_lsysteme(console, l);
      if (l.longueur > 3) l.longueur = 3;
      // Un successeur de cent modules sur trois niveaux ferait des
      // centaines de millions de modules : on descend tant que la borne
      // grossière (axiome × plus long successeur ^ niveaux) passe 10^6.
      double croissance = 1, borne = static_cast<double>(l.axiome.noms.size()) + 1;
      for (const Production& p : l.productions)
        croissance = std::max(croissance, static_cast<double>(p.successeur.size()));
      for (std::uint32_t n = 0; n < l.longueur; ++n) borne *= croissance;
      while (l.longueur > 0 && borne > 1e6) {
        --l.longueur;
        borne /= croissance;
      }
      for (const Production& p : l.homomorphisme)
        if (p.successeur.size() > 1 && l.profondeur_homomorphisme > 2)
          l.profondeur_homomorphisme = 2;
      vers_scene = sortie != nullptr;
      appelle_moulinette(l, sortie ? sortie : "/dev/null", console, options);
      issue.reussie = true;
    } else {
      resume_conf(console, conf);
      Flux rapport(-1, 4096);
      if (!incoherence(rapport, list.tete, conf.nature.variantes)) {
        // Profondeur bornée : un modèle reste petit, chaque entrée rapide.
        if (conf.niveau > 2) conf.niveau = 2;
        vers_scene = sortie != nullptr;
        appelle_moulinette(conf, sortie ? sortie : "/dev/null", list.tete, pile, console, options);
        issue.reussie = true;
      }
    }
  } catch (const Echec& e) {
    issue.erreur = e.lignes;
  } catch (const std::bad_alloc&) {
    issue.erreur = "bad_alloc";
  } catch (const std::length_error&) {
    issue.erreur = "length_error";
  }
  std::fclose(f);
  issue.console = console.contenu();
  return issue;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  Cible& cible = cibles[(taille & 4) ? 1 : 0];
  // Taille impaire : vers /dev/null (écriture directe) ; paire : vers un
  // fichier ordinaire (temporaire puis rename), une entrée sur deux parmi
  // celles-là en glTF.
  const char* sortie = (taille & 1) == 0 ? cible.chemin.c_str() : nullptr;
  bool vers_scene = false;
  const Issue un = une_course(donnees, taille, {}, sortie, vers_scene);
  verifie_repertoire();
  if (vers_scene) verifie_scene(cible, un.reussie);
  if (!sortie) return 0;
  // Vers un fichier, la même entrée partagée entre plusieurs fils, coupée à
  // chaque groupe indépendant, doit donner les mêmes octets partout.
  const std::string scene_un = un.reussie ? contenu(cible.chemin) : std::string();
  Lancement options;
  options.fils = (taille & 2) ? 2 : 4;
  options.grain = (taille & 8) ? 7 : 1;
  vers_scene = false;
  const Issue plusieurs = une_course(donnees, taille, options, sortie, vers_scene);
  verifie_repertoire();
  if (vers_scene) verifie_scene(cible, plusieurs.reussie);
  const char* ecart = plusieurs.reussie != un.reussie                          ? "issue"
                      : plusieurs.erreur != un.erreur                          ? "erreur"
                      : plusieurs.console != un.console                        ? "console"
                      : plusieurs.reussie && contenu(cible.chemin) != scene_un ? "scene"
                                                                               : nullptr;
  if (ecart) {
    std::fprintf(stderr, "un fil et %u fils (grain %llu) different : %s\n", options.fils,
                 static_cast<unsigned long long>(options.grain), ecart);
    std::abort();
  }
  return 0;
}
