// ligne_cpfg : la ligne de commande de cpfg,
//   cpfg [options] lsysteme vue [animation]
// options et fichiers mêlés, telle que la donnent les modèles de la
// bibliothèque (leur fichier specifications), ou un dossier de modèle seul.
// Les options de fenêtre, de sortie et de bavardage de cpfg sont lues (leurs
// arguments avec elles) et laissées ; -I:X et -O:X, celles de Brolix,
// marchent aussi.
#pragma once

#include <array>
#include <optional>
#include <string>

struct LigneCpfg {
  std::string lsysteme, vue, animation;          // les fichiers, dans l'ordre
  std::string dossier = ".";                     // le dossier du modèle (les noms partent de lui)
  std::array<std::string, 12> cartes, matieres;  // -m/-mN et -M/-MN (-m : -m1)
  bool materiaux = false;                        // la dernière de -m et -M décide
  bool homo = false, sans_graphisme = false;     // -homo, -g
  std::optional<std::string> environnement;      // -e FICHIER (la course le refuse)
  std::optional<std::string> entree, sortie;     // -I:X et -O:X
  bool compact = false;                          // --compact : le glTF compact
};

// Vrai si la ligne est de la forme de cpfg : une fois lus les arguments de
// ses options, il reste deux mots ou plus hors des options, ou un seul qui
// est un dossier. Faux : la ligne est celle de Brolix, lue comme avant.
bool forme_cpfg(int argc, char** argv);

// Lit la ligne de cpfg. Un dossier seul : la première ligne « cpfg ... »
// après la ligne « * » de son fichier specifications, ses mots lus comme
// une ligne de commande (une option inconnue y est un drapeau), le dossier
// pour point de départ, puis les options de la ligne de Brolix par-dessus ;
// sans specifications, le .l qui contient « Lsystem: » (hors des panneaux)
// et la vue, l'animation, la carte ou les matières de même nom (sinon la
// seule de sa sorte). Lève Echec (message en français) : moins de deux
// fichiers, plus de trois, une option sans son argument, une option
// inconnue, un numéro de carte hors de 0 à 11, un dossier sans modèle.
LigneCpfg lis_ligne_cpfg(int argc, char** argv);
