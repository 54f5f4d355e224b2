// format : les formats de printf de la machine (printf, fprintf) et des
// étiquettes @L des modèles cpfg : compter leurs conversions, les remplir.
#pragma once

#include <string>

// Les conversions d'un format, %% à part.
unsigned conversions_printf(const std::string& format);

// Le format rempli : chaque conversion de nombre (%e %f %g %a, et %d %i,
// la partie entière, bornée aux long) prend la valeur suivante de valeurs,
// qui en a au moins autant que de conversions ; %% donne % ; une autre
// conversion, ou un % final, est recopiée telle qu'écrite (la lecture les
// refuse dans printf).
std::string formate_printf(const std::string& format, const double* valeurs);
