// Brolix : la ligne de commande, l'aide, la version et le pilote.
//
// Une seule séquence : options, règles standard, chargement, résumé,
// vérification, génération, libération. Toute erreur remonte ici en Echec.

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "course/cpfg.hpp"
#include "course/equipe.hpp"
#include "course/generation.hpp"
#include "definition/chargement.hpp"
#include "definition/chargement_cpfg.hpp"
#include "definition/coherence.hpp"
#include "definition/config.hpp"
#include "definition/directives.hpp"
#include "definition/lecture_lsysteme.hpp"
#include "definition/ligne_cpfg.hpp"
#include "definition/regles.hpp"
#include "tortue/tortue.hpp"

namespace {

// Les deux noms de fichier de la course.
struct Fichiers {
  char entree[LONGUEUR_MAX + 1] = "arbre.l";
  char sortie[LONGUEUR_MAX + 1] = "arbre.inc";
  bool compact = false;  // -C ou --compact : le glTF compact
};

const char* const BANDEAU =
    "************************\n"
    "* Brolix ~ version 1.0 *\n"
    "************************\n\n";

void display_help(Flux& out) {
  out.texte(BANDEAU);
  out.texte(
      "syntaxe Brolix [options]\n"
      "s'il ny a pas d'options de pass\xE9"
      "es, les fichiers seront\n"
      "\t en entr\xE9"
      "e : arbre.l\n"
      "\t en sortie : arbre.inc\n\n"
      "Les options que l'on peut passer\n"
      "-I:fichier => sp\xE9"
      "cifie le fichier d'entr\xE9"
      "e\n"
      "-O:fichier => sp\xE9"
      "cifie le fichier de sortie\n"
      "-H         => affiche cette page d'aide\n"
      "-V         => affiche la version courante et quelques infos\n"
      "\n");
}

// La suite de l'aide de --help, après celle de -H (qui ne change pas).
void display_help_long(Flux& out) {
  display_help(out);
  out.texte(
      "--help     => cette page d'aide et ce qui suit\n"
      "--version  => la version, comme -V\n"
      "\n"
      "Le fichier d'entr\xE9"
      "e s'\xE9"
      "crit dans l'une de deux notations :\n"
      "\t celle de Brolix : des directives (axiome F, niveau 3, angle1 30...)\n"
      "\t   et des r\xE8gles, une lettre et sa production par ligne (F F[+F]F) ;\n"
      "\t celle des livres : le fichier commence par lsystem:, des productions\n"
      "\t   param\xE9triques jusqu'\xE0 endlsystem, puis les directives de la vue.\n"
      "\n"
      "Sorties :\n"
      "\t par d\xE9"
      "faut, un include POV-Ray (.inc) qui d\xE9"
      "clare l'objet Arbre ;\n"
      "\t -O:NOM.glb : un glTF binaire.\n"
      "\n"
      "Variables d'environnement :\n"
      "\t BROLIX_FILS  : les fils qui tracent le mod\xE8le (par d\xE9"
      "faut, les coeurs\n"
      "\t                disponibles ; 1 : un seul fil)\n"
      "\t BROLIX_GRAIN : les symboles au moins d'un groupe donn\xE9 \xE0 un autre fil\n"
      "\t                (20000 par d\xE9"
      "faut)\n"
      "\t TMPDIR       : o\xF9 \xE9"
      "crire le temporaire quand le r\xE9pertoire du\n"
      "\t                fichier de sortie est ferm\xE9\n"
      "\t LC_ALL, LC_CTYPE, LANG : un terminal en UTF-8 re\xE7oit l'UTF-8\n"
      "\n"
      "Le manuel : man Brolix une fois install\xE9, docs/Brolix.1 dans les sources\n"
      "\t (man ./docs/Brolix.1), et le README.\n"
      "\n");
}

void display_version(Flux& out) {
  out.texte(BANDEAU);
  out.texte(
      "Auteurs : les contributeurs de Brolix\n"
      "          et tous ceux qui le font pousser\n\n"
      "La version officielle se trouve sur\n"
      "\thttps://brolix.example.org\n"
      "Pour toute remarque, report de bug, conseil d'am\xE9lioration, contacter :\n"
      "\tbrolix@example.org\n"
      "\n");
}

// Options -I: et -O: : nom du fichier, ou avertissement si le nom est vide.
void nomme_fichier(const char* arg, bool entree, Fichiers& f, Flux& out) {
  const char* syntaxe = entree ? "La syntaxe pour d\xE9"
                                 "finir le fichier d'entr\xE9"
                                 "e est\n"
                               : "La syntaxe pour d\xE9"
                                 "finir le fichier de sortie est\n";
  const char* exemple = entree ? "\tBrolix -I:fichier.l\n" : "\tBrolix -O:fichier.inc\n";
  if (arg[2] != ':')
    echec(std::string(syntaxe) + exemple + "Vous avez ecrit " + Saisie{arg} +
          "\nArret du programme\n");
  const char* nom = arg + 3;
  char* champ = entree ? f.entree : f.sortie;
  if (*nom == 0) {
    out.texte("param\xE8tre ignor\xE9 ");
    out.saisie(arg);
    out.car('\n');
    out.texte(entree ? "La syntaxe pour d\xE9"
                       "finir le fichier d'entree est\n"
                     : syntaxe);
    out.texte(exemple);
  } else {
    // Un nom qui ne tient pas dans le champ est refusé, jamais coupé.
    if (std::strlen(nom) > static_cast<std::size_t>(LONGUEUR_MAX))
      echec("Nom de fichier trop long (79 caracteres au plus) : " + Saisie{arg} +
            "\nArret du programme\n");
    std::memcpy(champ, nom, std::strlen(nom) + 1);
  }
  out.texte(entree ? "Fichier d'entr\xE9"
                     "e : '"
                   : "Fichier de sortie : '");
  out.saisie(champ);
  out.texte("'\n");
}

// Lit les options dans f ; faux si -H, -V, --help ou --version a fini la
// course (texte écrit).
bool analyse_ligne_commande(int argc, char** argv, Fichiers& f, Flux& out) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] != '-')
      echec(std::string("Les directives pass\xE9"
                        "es sont de la forme -truc\n") +
            "La directive '" + Saisie{arg} + "' est donc incorrecte\n");
    // Les formes longues, exactement ainsi écrites : tout autre mot qui
    // commence par -- reste une directive inconnue.
    if (std::strcmp(arg, "--help") == 0) {
      display_help_long(out);
      return false;
    }
    if (std::strcmp(arg, "--version") == 0) {
      display_version(out);
      return false;
    }
    // Le glTF compact, absent de l'aide : -C ou --compact seuls.
    if (std::strcmp(arg, "--compact") == 0 || ((arg[1] | 0x20) == 'c' && arg[2] == 0)) {
      f.compact = true;
      continue;
    }
    char c = arg[1];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    switch (c) {
      case 'H': display_help(out); return false;
      case 'V': display_version(out); return false;
      case 'I': nomme_fichier(arg, true, f, out); break;
      case 'O': nomme_fichier(arg, false, f, out); break;
      default:
        echec("La directive '" + Saisie{arg} + "' est inconnue\n" +
              "Faire Brolix -h pour connaitre les directives\n");
    }
  }
  return true;
}

// Un entier de l'environnement, de minimum à maximum ; absent : defaut.
std::uint64_t variable(const char* nom, std::uint64_t minimum, std::uint64_t maximum,
                       std::uint64_t defaut) {
  const char* v = std::getenv(nom);
  if (!v) return defaut;
  std::uint64_t n = 0;
  bool ok = *v != 0;
  for (const char* p = v; *p && ok; ++p) {
    ok = *p >= '0' && *p <= '9';
    if (ok) {
      n = n * 10 + static_cast<std::uint64_t>(*p - '0');
      ok = n <= maximum;
    }
  }
  if (!ok || n < minimum)
    echec(std::string(nom) + " incorrect : un entier de " + std::to_string(minimum) + " \xE0 " +
          std::to_string(maximum) + " est attendu (valeur : " + Saisie{v} +
          ")\nArret du programme\n");
  return n;
}

// Un descripteur standard fermé serait repris par le fichier scène, et
// l'écho s'y écrirait : on le remplace par /dev/null.
void garde_descripteurs() {
  for (int fd = 0; fd <= 2; ++fd)
    if (::fcntl(fd, F_GETFD) < 0) {
      int n = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (n >= 0 && n != fd) ::close(n);
    }
}

// Un nom de fichier de la ligne de commande de cpfg, relatif au dossier du
// modèle.
std::string chemin_cpfg(const LigneCpfg& ligne, const std::string& nom) {
  if (nom.empty() || nom[0] == '/' || ligne.dossier == ".") return nom;
  return ligne.dossier + "/" + nom;
}

// La sortie : -O:, sinon NOM.inc à côté du fichier L-système.
std::string sortie_cpfg(const LigneCpfg& ligne) {
  if (ligne.sortie) return *ligne.sortie;
  std::string l = chemin_cpfg(ligne, ligne.lsysteme);
  const std::size_t point = l.rfind('.');
  const std::size_t barre = l.rfind('/');
  if (point != std::string::npos && (barre == std::string::npos || point > barre)) l.resize(point);
  return l + ".inc";
}

// Le glTF compact n'a de sens qu'en glTF : refusé avant toute lecture.
void refuse_compact_hors_glb(bool compact, const char* sortie) {
  if (compact && !sortie_glb(sortie))
    echec("Le glTF compact demande une sortie glTF : -O:NOM.glb\nArret du programme\n");
}

void dit_fichier(Flux& out, const char* quoi, const std::string& nom) {
  out.texte(quoi);
  out.saisie(nom.c_str());
  out.texte("'\n");
}

// La course d'un modèle cpfg : sa ligne de commande, ses fichiers, la
// course, puis la scène prête à rendre à côté de l'include.
int course_cpfg(int argc, char** argv, Flux& console, Flux& erreurs, Lancement& options) {
  const LigneCpfg ligne = lis_ligne_cpfg(argc, argv);
  options.compact = ligne.compact;
  refuse_compact_hors_glb(ligne.compact, sortie_cpfg(ligne).c_str());
  ModeleCpfg m;
  charge_cpfg(ligne, m, &erreurs);
  erreurs.vide();
  const std::string sortie = sortie_cpfg(ligne);

  const std::string l = chemin_cpfg(ligne, ligne.lsysteme);
  struct stat lu;
  if (::stat(l.c_str(), &lu) == 0) options.entree = &lu;
  dit_fichier(console, "Fichier L-syst\xE8me : '", l);
  dit_fichier(console, "Fichier de vue : '", chemin_cpfg(ligne, ligne.vue));
  dit_fichier(console, "Fichier de sortie : '", sortie);
  resume_cpfg(console, m);
  const Boite b = appelle_moulinette(m, sortie.c_str(), console, options, &erreurs);
  if (!sortie_glb(sortie.c_str())) {
    const std::string pov = ecris_scene_cpfg(m, sortie, b, options.entree, console, &erreurs);
    if (!pov.empty()) dit_fichier(console, "Sc\xE8ne pr\xEAte \xE0 rendre : '", pov);
  }
  console.vide();
  erreurs.vide();
  return 0;
}

// La séquence de la course ; rend le statut.
int course(int argc, char** argv, Flux& console, Flux& erreurs) {
  Fichiers fic;
  Config init;
  ListeRegles list;
  Pile pile;
  try {
    if (forme_cpfg(argc, argv)) {
      Lancement options;
      options.fils = static_cast<unsigned>(variable("BROLIX_FILS", 1, 1024, coeurs_disponibles()));
      options.grain = variable("BROLIX_GRAIN", 1, UINT64_C(1) << 62, GRAIN_PAR_DEFAUT);
      if (::isatty(2) && !::isatty(1)) options.terminal = &erreurs;
      return course_cpfg(argc, argv, console, erreurs, options);
    }
    if (!analyse_ligne_commande(argc, argv, fic, console)) {
      console.vide();
      return 0;
    }
    // Le partage entre fils : BROLIX_FILS fils (les cœurs disponibles par
    // défaut ; 1, un seul fil) ; BROLIX_GRAIN, les symboles au moins d'un
    // groupe donné à un autre fil.
    Lancement options;
    options.fils = static_cast<unsigned>(variable("BROLIX_FILS", 1, 1024, coeurs_disponibles()));
    options.grain = variable("BROLIX_GRAIN", 1, UINT64_C(1) << 62, GRAIN_PAR_DEFAUT);
    options.compact = fic.compact;
    refuse_compact_hors_glb(fic.compact, fic.sortie);
    add_regles_standards(list.tete);
    struct stat lu;                   // le fichier lu, que la scène ne doit pas écraser
    std::vector<std::string> livres;  // ses lignes, s'il est dans la notation des livres
    // Au terminal, une valeur lue en partie (« 0,04 » lu 0) est dite ; un
    // tube ou un fichier reçoit les octets de toujours.
    const bool lsysteme = charge(fic.entree, init, list.tete, console, &lu, &livres,
                                 ::isatty(2) ? &erreurs : nullptr);
    options.entree = &lu;
    // Taille et avancement au terminal, quand l'écho va ailleurs (un fichier).
    const bool tableau = ::isatty(2) && !::isatty(1);
    if (tableau) options.terminal = &erreurs;
    if (lsysteme) {
      LSysteme l;
      lis_lsysteme(livres, l, console, &erreurs);
      resume_lsysteme(console, l);
      appelle_moulinette(l, fic.sortie, console, options);
      console.vide();
      return 0;
    }
    resume_conf(console, init);
    {
      Flux rapport(-1, 4096);
      if (incoherence(rapport, list.tete, init.nature.variantes))
        echec(rapport.contenu() + "Regles d'evolution non coherentes\nArret force du pogramme\n");
    }
    appelle_moulinette(init, fic.sortie, list.tete, pile, console, options);
    detruit(list.tete);
    console.vide();
    return 0;
  } catch (...) {
    // Toute exception finit ici, en message et statut 1 : jamais terminate.
    ecris_arret(console, erreurs, std::current_exception());
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  garde_descripteurs();
  // Un lecteur parti (Brolix | head) ne doit pas tuer la course : l'écho est
  // perdu, le fichier scène est achevé.
  std::signal(SIGPIPE, SIG_IGN);
  // Au-delà d'une limite de taille de fichier, l'écriture doit échouer et
  // finir en erreur de clôture, pas tuer la course.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    // Sur un terminal UTF-8, le Latin-1 est converti en écrivant ; les
    // fichiers et les tubes reçoivent les octets tels quels.
    Flux console(1);
    console.convertit_utf8(terminal_utf8(1));
    console.au_terminal(::isatty(1));
    Flux erreurs(2, 4096);
    erreurs.convertit_utf8(terminal_utf8(2));
    return course(argc, argv, console, erreurs);
  } catch (...) {
    // La console elle-même n'a pas pu être créée.
    ecris_tout(2, MESSAGE_ALLOCATION, std::strlen(MESSAGE_ALLOCATION));
    return 1;
  }
}
