// memoire : ce que la course tient déjà et ce qu'elle peut encore prendre,
// d'après le système (/proc) et la limite de mémoire virtuelle (ulimit -v).
#pragma once

#include <cstddef>

// La mémoire virtuelle que le processus tient déjà ; sans /proc, une
// estimation large (256 Mo).
std::size_t espace_pris();

// Ce qu'un calcul de la course peut encore tenir : les trois quarts de la
// mémoire que le système dit disponible, bornés par ce que laisse
// ulimit -v, moins une marge pour le reste de la course (tampons, fichier
// scène).
std::size_t memoire_permise();
