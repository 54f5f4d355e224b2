// preprocesseur : le préprocesseur C par lequel cpfg fait passer le
// L-système, la vue et les scènes de fond (#define avec et sans arguments,
// #if, #include, les deux sortes de commentaires, les lignes jointes par une
// barre oblique inverse), ici celui de libmcpp, en mémoire.
//
// Le texte rendu garde les numéros de ligne des fichiers : une marque
// « # N "fichier" » ouvre le texte et suit chaque entrée dans un fichier
// inclus et chaque retour ; entre deux marques, une ligne du texte est une
// ligne du fichier (une directive ou un commentaire laisse une ligne vide,
// une ligne jointe est au numéro de sa première ligne, suivie d'une ligne
// vide par ligne jointe). Les tabulations en tête de ligne, qui disent la
// suite d'une production, sont gardées.
//
// libmcpp a un état global : un appel à la fois (un verrou les range), et
// deux appels du même texte rendent le même texte. Il n'écrit rien sur nos
// sorties : ses messages deviennent les nôtres.
#pragma once

#include <string>
#include <vector>

class Flux;

// Vrai si le préprocesseur changerait ce texte : une ligne de directive
// (« # » en tête, après des blancs), un commentaire (/* ou //) ou une
// ligne finie par une barre oblique inverse. Faux : l'appelant peut lire le
// texte tel quel.
bool a_des_directives(const std::string& texte);

// Le texte préprocessé du fichier chemin (relatif au dossier du modèle),
// avec ses marques de ligne ; definitions : des « NOM=k » passés comme -D.
// Un #include ne lit qu'un fichier ordinaire du dossier du modèle (ni
// chemin absolu, ni sortie par « .. » ou par un lien) et aucun fichier ne
// s'inclut, même de loin. Lève Echec (le texte prêt : fichier, ligne,
// colonne, la ligne et son repère) sur toute faute ; les avertissements du
// préprocesseur vont à avertissements s'il est donné.
std::string preprocesse(const std::string& dossier, const std::string& chemin,
                        const std::vector<std::string>& definitions, Flux* avertissements);
