/*
 * Implements the numeric functions that programs call by name, and the table that binds each name
 * to its code. Every wrapper has the same signature and reads its arguments from an array, first
 * argument at index 0, so the caller must supply as many doubles as the entry's arity. Results
 * depend on the arguments alone.
 */
#include "langage/instructions.hpp"

#include <cmath>

#include "langage/machine.hpp"

namespace {

// Les angles en degrés.
double sin_(const double* a) { return std::sin(a[0] * RADIANS_PAR_DEGRE); }
double cos_(const double* a) { return std::cos(a[0] * RADIANS_PAR_DEGRE); }
double tan_(const double* a) { return std::tan(a[0] * RADIANS_PAR_DEGRE); }
// Outside -1 to 1 the result is NaN; asin(1) gives 90.
double asin_(const double* a) { return std::asin(a[0]) / RADIANS_PAR_DEGRE; }
double acos_(const double* a) { return std::acos(a[0]) / RADIANS_PAR_DEGRE; }
double atan_(const double* a) { return std::atan(a[0]) / RADIANS_PAR_DEGRE; }
double atan2_(const double* a) { return std::atan2(a[0], a[1]) / RADIANS_PAR_DEGRE; }
double sqrt_(const double* a) { return std::sqrt(a[0]); }
double exp_(const double* a) { return std::exp(a[0]); }
double log_(const double* a) { return std::log(a[0]); }
double fabs_(const double* a) { return std::fabs(a[0]); }
double floor_(const double* a) { return std::floor(a[0]); }
double ceil_(const double* a) { return std::ceil(a[0]); }
double trunc_(const double* a) { return std::trunc(a[0]); }
// En cpfg, trunc arrondit au plus proche, et atan2(x, y) est l'angle du
// vecteur (x, y).
double arrondi_(const double* a) { return std::floor(a[0] + 0.5); }
// For arguments (1, 0) this gives 0, where atan2_ gives 90.
double atan2_cpfg_(const double* a) { return std::atan2(a[1], a[0]) / RADIANS_PAR_DEGRE; }
double sign_(const double* a) { return a[0] > 0 ? 1 : a[0] < 0 ? -1 : 0; }
// If either argument is NaN the comparison fails and the first one is returned.
double min_(const double* a) { return a[1] < a[0] ? a[1] : a[0]; }
double max_(const double* a) { return a[1] > a[0] ? a[1] : a[0]; }

}  // namespace

// A name may appear twice with disjoint dialect masks, so a name alone does not identify an entry.
const Fonction FONCTIONS[] = {
    {"sin", 1, sin_},
    {"cos", 1, cos_},
    {"tan", 1, tan_},
    {"asin", 1, asin_},
    {"acos", 1, acos_},
    {"atan", 1, atan_},
    {"atan2", 2, atan2_, LIVRES},
    {"sqrt", 1, sqrt_},
    {"exp", 1, exp_},
    {"log", 1, log_},
    {"fabs", 1, fabs_},
    {"floor", 1, floor_},
    {"ceil", 1, ceil_},
    {"trunc", 1, trunc_, LIVRES},
    {"sign", 1, sign_},
    {"min", 2, min_},
    {"max", 2, max_},
    {"trunc", 1, arrondi_, CPFG},
    {"atan2", 2, atan2_cpfg_, CPFG},
};
const std::size_t NOMBRE_FONCTIONS = sizeof(FONCTIONS) / sizeof(FONCTIONS[0]);
