// Brolix : la ligne de commande, l'aide, la version et le pilote.
//
// Une seule séquence : options, règles standard, chargement, résumé,
// vérification, génération, libération. Toute erreur remonte ici en Echec.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "ecriture.hpp"
#include "grammaire.hpp"
#include "lecture.hpp"
#include "scene.hpp"
#include "tortue.hpp"

namespace {

struct Fichiers {
  char entree[LONGUEUR_MAX + 1] = "arbre.l";
  char sortie[LONGUEUR_MAX + 1] = "arbre.inc";
};

Config init;
Regle* list = nullptr;
Fichiers fic;

const char* const BANDEAU =
    "************************\n"
    "* Brolix ~ version 1.0 *\n"
    "************************\n\n";

void display_help() {
  Flux& out = console();
  out.texte(BANDEAU);
  out.texte(
      "syntaxe Brolix [options]\n"
      "s'il ny a pas d'options de pass\xE9" "es, les fichiers seront\n"
      "\t en entr\xE9" "e : arbre.l\n"
      "\t en sortie : arbre.inc\n\n"
      "Les options que l'on peut passer\n"
      "-I:fichier => sp\xE9" "cifie le fichier d'entr\xE9" "e\n"
      "-O:fichier => sp\xE9" "cifie le fichier de sortie\n"
      "-H         => affiche cette page d'aide\n"
      "-V         => affiche la version courante et quelques infos\n"
      "\n");
}

void display_version() {
  Flux& out = console();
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
void nomme_fichier(const char* arg, bool entree, Fichiers& f) {
  Flux& out = console();
  const char* syntaxe = entree ? "La syntaxe pour d\xE9" "finir le fichier d'entr\xE9" "e est\n"
                               : "La syntaxe pour d\xE9" "finir le fichier de sortie est\n";
  const char* exemple = entree ? "\tBrolix -I:fichier.l\n" : "\tBrolix -O:fichier.inc\n";
  if (arg[2] != ':')
    echec(std::string(syntaxe) + exemple + "Vous avez ecrit " + arg +
          "\nArret du programme\n");
  const char* nom = arg + 3;
  char* champ = entree ? f.entree : f.sortie;
  if (*nom == 0) {
    out.texte("param\xE8tre ignor\xE9 ");
    out.texte(arg);
    out.car('\n');
    out.texte(entree ? "La syntaxe pour d\xE9" "finir le fichier d'entree est\n" : syntaxe);
    out.texte(exemple);
  } else {
    // Un nom qui ne tient pas dans le champ est refusé, jamais coupé.
    if (std::strlen(nom) > static_cast<std::size_t>(LONGUEUR_MAX))
      echec(std::string("Nom de fichier trop long (79 caracteres au plus) : ") + arg +
            "\nArret du programme\n");
    std::memcpy(champ, nom, std::strlen(nom) + 1);
  }
  out.texte(entree ? "Fichier d'entr\xE9" "e : '" : "Fichier de sortie : '");
  out.texte(champ);
  out.texte("'\n");
}

bool analyse_ligne_commande(int argc, char** argv, Fichiers& f) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] != '-')
      echec(std::string("Les directives pass\xE9" "es sont de la forme -truc\n") +
            "La directive '" + arg + "' est donc incorrecte\n");
    char c = arg[1];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    switch (c) {
      case 'H':
        display_help();
        return false;
      case 'V':
        display_version();
        return false;
      case 'I':
        nomme_fichier(arg, true, f);
        break;
      case 'O':
        nomme_fichier(arg, false, f);
        break;
      default:
        echec(std::string("La directive '") + arg + "' est inconnue\n" +
              "Faire Brolix -h pour connaitre les directives\n");
    }
  }
  return true;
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

}  // namespace

int main(int argc, char** argv) {
  garde_descripteurs();
  // Un lecteur parti (Brolix | head) ne doit pas tuer la course : l'écho est
  // perdu, le fichier scène est achevé.
  std::signal(SIGPIPE, SIG_IGN);
  // Au-delà d'une limite de taille de fichier, l'écriture doit échouer et
  // finir en erreur de clôture, pas tuer la course.
  std::signal(SIGXFSZ, SIG_IGN);
  Pile pile;
  try {
    if (!analyse_ligne_commande(argc, argv, fic)) {
      console().vide();
      return 0;
    }
    add_regles_standards(list);
    struct stat lu;  // le fichier lu, que la scène ne doit pas écraser
    charge(fic.entree, init, list, &lu);
    resume_conf(console(), init);
    {
      Flux rapport(-1, 4096);
      if (incoherence(rapport, list))
        echec(rapport.contenu() +
              "Regles d'evolution non coherentes\nArret force du pogramme\n");
    }
    appelle_moulinette(init, fic.sortie, list, pile, &lu);
    detruit(list);
    console().vide();
    return 0;
  } catch (const Echec& e) {
    ecris_erreur(e.lignes);
  } catch (const std::bad_alloc&) {
    ecris_erreur(MESSAGE_ALLOCATION);
  } catch (const std::length_error&) {
    ecris_erreur(MESSAGE_ALLOCATION);
  }
  return 1;
}
