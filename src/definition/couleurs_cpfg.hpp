// couleurs_cpfg : les couleurs d'un modèle cpfg, cartes (.map : 256 entrées
// R V B d'un octet, 768 octets) ou matières (.mat : des enregistrements de
// 15 octets, indice, transparence, ambiante, diffuse, émise, spéculaire,
// brillance), et la matière (definition/matiere) d'un indice de couleur.
//
// Les octets d'une couleur sont ceux de l'écran (sRGB) ; une Couleur est en
// lumière linéaire, comme POV-Ray (assumed_gamma 1) et glTF la veulent : la
// conversion est faite une fois, à la lecture des matières et dans
// matiere_cpfg pour les cartes.
#pragma once

#include <cstdint>
#include <string>

#include "definition/ligne_cpfg.hpp"
#include "definition/matiere.hpp"
#include "definition/modele_cpfg.hpp"

class Flux;

// La composante linéaire d'un octet sRGB (0 à 255).
float lineaire_srgb(std::uint8_t octet);

// La carte numero (0 à 11) du fichier nom (relatif à dossier). Absent :
// comme cpfg, un avertissement (à avertissements s'il est donné) et une
// carte noire dont l'entrée 0 est blanche. Lève Echec : un fichier de
// plus ou de moins de 768 octets (son nom, l'octet où il s'arrête).
void lis_carte_cpfg(const std::string& dossier, const std::string& nom, std::uint32_t numero,
                    CouleursCpfg& c, Flux* avertissements);

// Les matières numero du fichier nom : 256 matières, celles qu'aucun
// enregistrement ne donne à leurs valeurs par défaut. Absent : un
// avertissement et les 256 par défaut. Lève Echec : une taille qui n'est
// pas un multiple de 15 (son nom, l'octet du dernier enregistrement).
void lis_matieres_cpfg(const std::string& dossier, const std::string& nom, std::uint32_t numero,
                       CouleursCpfg& c, Flux* avertissements);

// Les cartes et les matières que nomme la ligne de commande, son mode.
CouleursCpfg lis_couleurs_cpfg(const LigneCpfg& l, Flux* avertissements);

// La matière de la couleur indice de la carte (ou des matières) carte : la
// tortue lit la carte 1 (« ;(n) » et initial color), l'indice pris modulo
// 256 ; une carte ou des matières absentes : la matière vide (la scène
// donne la sienne). Mode carte : la couleur diffuse ; mode matières : la
// diffuse, l'ambiante, la spéculaire, l'émise et la transparence t / 255.
Matiere matiere_cpfg(const CouleursCpfg& c, std::uint32_t indice, std::uint32_t carte = 1);
