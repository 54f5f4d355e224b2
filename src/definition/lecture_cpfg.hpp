// lecture_cpfg : le fichier L-système (.l) d'un modèle de cpfg, préprocessé,
// lu dans LSystemeCpfg.
//
//   Lsystem: étiquette
//   en-tête, dans n'importe quel ordre : seed:, derivation length:,
//     ring Lsystem, ignore: / consider: (le dernier l'emporte), define:,
//     Start:, StartEach:, EndEach:, End:
//   Axiom: modules
//   productions
//   decomposition [:] [warnings | no warnings], maximum depth:, productions
//   homomorphism [:] [warnings | no warnings], maximum depth:, seed:, productions
//   endlsystem
//
// Le premier L-système est le principal ; les suivants, lus de même, vont à
// ses sous_lsystemes (ceux qu'appelle ?(id, échelle) ... $). Un appel dont
// l'étiquette est une constante doit nommer un L-système du fichier (faute à
// sa place) ; un $ de l'axiome qui ne ferme aucun appel est averti, quand le
// fichier appelle. Les requêtes (?P...), les appels et les surfaces sont
// des modules comme les autres.
#pragma once

#include <string_view>

#include "definition/modele_cpfg.hpp"

class Flux;

// Lit le texte préprocessé (avec ses marques `# N "fichier"`, qui donnent
// le fichier et le numéro de chaque ligne pour les messages ; avant la
// première, le fichier est l.fichier) dans l. La première faute arrête
// tout : Echec mis en texte par faute_fichier (fichier, ligne, colonne, la
// ligne, un repère) ; les avertissements vont à avertissements (aucun :
// tus).
void lis_lsysteme_cpfg(std::string_view texte, LSystemeCpfg& l, Flux* avertissements);
