// sous_lsysteme_cpfg : les appels de sous-L-systèmes d'une dérivation cpfg.
// ?(id, échelle) ... $ marque un tronçon de la chaîne que réécrit le
// L-système d'étiquette id (le principal ou l'un de ses sous_lsystemes) ;
// les appels s'emboîtent (une pile), un appel sans $ court jusqu'au bout, un
// $ sans appel est un module ordinaire.
//
// Un pas réécrit la chaîne tronçon par tronçon, de gauche à droite : l'appel
// et son $ appartiennent au tronçon qui l'entoure, et ses modules à lui ; un
// tronçon ne voit que ses modules (ceux des tronçons qu'il appelle en sont
// ôtés, l'appel et le $ restent) : ses contextes, sa coupe "%" (jusqu'au "]"
// ou au bout du tronçon, son $ gardé) et sa décomposition sont les siens.
// Une coupe, ou un prédécesseur de plusieurs modules, qui prend l'appel
// emporte le tronçon appelé.
//
// Chaque appel est une instance, qui a ses globales et les locales de ses
// productions ; d'un pas à l'autre, la k-ième instance d'un L-système est
// celle du k-ième appel de ce L-système dans la chaîne, dans l'ordre du
// texte. Une instance nouvelle prend ses tableaux (define:) et son Start:
// au début du pas où elle paraît, avant la réécriture ; son End: tourne
// après le dernier pas. Son axiome, sa longueur de dérivation, StartEach: et
// EndEach: ne servent pas.
#pragma once

#include "derivation/section_cpfg.hpp"

// L'axiome du principal ou un successeur (dérivation, décomposition) d'un
// L-système du fichier écrit-il un appel ?(...) ?
bool a_des_appels(const LSystemeCpfg& l);

// Un pas sur une chaîne qui appelle : avant réécrite dans apres (vidé
// d'abord), sur un seul fil. Un appel dont l'étiquette ne nomme aucun
// L-système du fichier arrête la course.
void reecrit_appels(const LSystemeCpfg& l, EtatCpfg& e, const ChaineCpfg& avant, ChaineCpfg& apres);

// Le End: de chaque instance, L-système après L-système, dans l'ordre où
// elles ont paru.
void finit_appels(const LSystemeCpfg& l, EtatCpfg& e);
