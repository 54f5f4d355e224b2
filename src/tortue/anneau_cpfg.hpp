// anneau_cpfg : les anneaux @bo et @bc de la tortue cpfg, et ses
// étiquettes @L.
//
// Les anneaux : les disques de
// @o (face au spectateur) et de @c (normale U) évidés : le cercle de
// diamètre d (× l'échelle ; sans paramètre, la largeur courante) tracé
// d'un trait de la largeur courante, centré sur lui.
#pragma once

#include <cstdint>

#include "tortue/tortue_cpfg.hpp"

// L'anneau à la tortue : rayon_debut, le bord extérieur (rayon du cercle +
// demi-largeur) ; rayon_trou, le bord intérieur (rayon du cercle -
// demi-largeur, jamais négatif).
TraceCpfg anneau_cpfg(const ReglagesCpfg& r, const EtatTortueCpfg& e, Dir normale, const float* p,
                      std::uint8_t n);

// @L("format", v...) : le texte à la tortue (t.etiquette), une étiquette
// tracée s'il n'est pas vide ; sa taille est celle du modèle entier, que
// l'écrivain connaît à la fin (course/dessin_cpfg).
void etiquette_cpfg(const ReglagesCpfg& r, TortueCpfg& t, const float* p, std::uint8_t n,
                    PasCpfg& pas);
