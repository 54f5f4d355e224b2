// gestes_cpfg : les gestes de la tortue cpfg, un par famille de modules
// d'un caractère ; tortue_cpfg les choisit, préfixes lus.
#pragma once

#include <cstdint>

#include "tortue/tortue_cpfg.hpp"

// La note du pas (avertissement ou refus) et le module qu'elle nomme.
void note_cpfg(PasCpfg& pas, PasCpfg::Note n, const char* nom);
// Un tracé de plus au pas.
void sort_cpfg(PasCpfg& pas, const TraceCpfg& t);
// Le rayon d'une largeur de ligne, en unités du modèle (pixels convertis).
double rayon_ligne_cpfg(const ReglagesCpfg& r, double largeur);

// Le début d'un nœud : le segment en attente sort, fermé.
void ferme_segment_cpfg(const ReglagesCpfg& r, TortueCpfg& t, PasCpfg& pas);
// F f G g, le segment en attente déjà fermé.
void avance_cpfg(const ReglagesCpfg& r, TortueCpfg& t, unsigned char s, const float* p,
                 std::uint8_t n);
// + - & ^ / \ |.
void virage_cpfg(const ReglagesCpfg& r, EtatTortueCpfg& e, unsigned char s, const float* p,
                 std::uint8_t n);
// ; , # ! _.
void regle_cpfg(const ReglagesCpfg& r, EtatTortueCpfg& e, unsigned char s, const float* p,
                std::uint8_t n);
// { . } ; {(t) non nul (l'ancienne écriture des cylindres) est refusé.
void polygone_cpfg(TortueCpfg& t, unsigned char s, const float* p, std::uint8_t n, PasCpfg& pas);
// [ ].
void branche_cpfg(TortueCpfg& t, unsigned char s, PasCpfg& pas);
// @o @c @O : un disque ou une sphère à la tortue.
TraceCpfg rond_cpfg(const ReglagesCpfg& r, const EtatTortueCpfg& e, TraceCpfg::Genre g, Dir normale,
                    const float* p, std::uint8_t n);
