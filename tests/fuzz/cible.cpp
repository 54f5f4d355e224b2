// Cible libFuzzer : des octets quelconques pris pour un fichier de
// définition (l'une ou l'autre notation), chargés, vérifiés, puis générés
// à faible profondeur, le tout
// dans le processus. Une erreur de Brolix (Echec) est une issue normale ;
// seuls comptent les plantages, fuites et rapports des sanitizers.
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "definition/config.hpp"
#include "definition/regles.hpp"
#include "definition/coherence.hpp"
#include "definition/chargement.hpp"
#include "definition/directives.hpp"
#include "definition/lecteurs.hpp"
#include "definition/lecture_lsysteme.hpp"
#include "definition/lsysteme.hpp"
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
  struct stat st{};
  bool presente = stat(c.chemin.c_str(), &st) == 0;
  if (reussie) {
    // Un include se termine par sa ligne de fin ; un .glb porte sa longueur
    // dans son en-tête.
    static const char fin[] = "}\n// fin de la definition de l'arbre ";
    const std::size_t n = c.glb ? 12 : sizeof fin - 1;
    char t[sizeof fin];
    int fd = presente ? open(c.chemin.c_str(), O_RDONLY) : -1;
    bool complet = fd >= 0 && st.st_size >= static_cast<off_t>(n) &&
                   pread(fd, t, n, c.glb ? 0 : st.st_size - static_cast<off_t>(n)) ==
                       static_cast<ssize_t>(n);
    if (complet && c.glb) {
      std::uint32_t longueur;
      std::memcpy(&longueur, t + 8, 4);
      complet = std::memcmp(t, "glTF", 4) == 0 && longueur == static_cast<std::uint64_t>(st.st_size);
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  // fmemopen refuse une taille nulle : un fichier vide se lit sur /dev/null.
  std::FILE* f = taille ? fmemopen(const_cast<std::uint8_t*>(donnees), taille, "r")
                        : std::fopen("/dev/null", "r");
  if (!f) std::abort();
  // Tout ce qu'une course possède est local : deux entrées ne partagent rien.
  Flux console(1, 1 << 16);
  Config conf;
  ListeRegles list;
  Pile pile;
  bool vers_scene = false, reussie = false;
  Cible& cible = cibles[(taille & 4) ? 1 : 0];
  const std::string& scene = cible.chemin;
  try {
    add_regles_standards(list.tete);
    std::vector<std::string> livres;
    // Taille impaire : vers /dev/null (écriture directe) ; paire : vers un
    // fichier ordinaire (temporaire puis rename).
    const bool pair = (taille & 1) == 0;
    // Une entrée sur deux parmi celles-là, en glTF.
    // Une entrée sur deux : la dérivation partagée entre trois fils,
    // coupée à chaque groupe indépendant.
    Lancement options;
    if ((taille & 2) == 0) {
      options.fils = 3;
      options.grain = 1;
    }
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
      vers_scene = pair;
      appelle_moulinette_lsysteme(l, vers_scene ? scene.c_str() : "/dev/null", console,
                                  options);
      reussie = true;
    } else {
      resume_conf(console, conf);
      Flux rapport(-1, 4096);
      if (!incoherence(rapport, list.tete, conf.nature.variantes)) {
        // Profondeur bornée : un modèle reste petit, chaque entrée rapide.
        if (conf.niveau > 2) conf.niveau = 2;
        vers_scene = pair;
        appelle_moulinette(conf, vers_scene ? scene.c_str() : "/dev/null", list.tete, pile,
                           console, options);
        reussie = true;
      }
    }
  } catch (const Echec&) {
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  std::fclose(f);
  console.vide();
  verifie_repertoire();
  if (vers_scene) verifie_scene(cible, reussie);
  return 0;
}
