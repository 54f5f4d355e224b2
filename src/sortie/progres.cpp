/*
 * Reports the expected size of a run, then keeps one terminal line up to date while it proceeds.
 * The first constructor prints the estimate and stores the total that montre needs for its
 * percentage and remaining time. Once montre has drawn something, affichee_ makes the destructor
 * erase the line.
 */
#include "sortie/progres.hpp"

#include "sortie/signaux.hpp"

#include <cmath>
#include <ctime>

namespace {

// Monotonic time: setting the system clock cannot distort the elapsed durations.
double maintenant() {
  timespec t;
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Octets par tige dans le fichier scène, mesurés sur le buisson du banc.
double octets_par_tige(std::uint32_t qualite) {
  return qualite == 3 ? 193 : qualite == 2 ? 140 : 87;
}

// Un nombre de secondes ou de mégaoctets, à une décimale, virgule française.
void ecris_decimal(Flux& out, double v) {
  // Rounding to whole tenths before splitting lets the carry reach the integer part: 9.96 becomes
  // 100 tenths, written "10,0".
  const std::uint64_t dixiemes = static_cast<std::uint64_t>(std::floor(v * 10 + 0.5));
  ecris_groupe(out, dixiemes / 10);
  out.car(',');
  out.car(static_cast<char>('0' + dixiemes % 10));
}

}  // namespace

void ecris_groupe(Flux& out, Nombre128 n) {
  char t[48];
  int k = 0, chiffres = 0;
  // Digits come out lowest first, with a space before every fourth, seventh and so on, then are
  // written in reverse: 1234567 gives "1 234 567". The do-while still writes "0" for zero.
  do {
    if (chiffres > 0 && chiffres % 3 == 0) t[k++] = ' ';
    t[k++] = static_cast<char>('0' + static_cast<int>(n % 10));
    n /= 10;
    ++chiffres;
  } while (n > 0);
  while (k > 0) out.car(t[--k]);
}

Progres::Progres(Flux& terminal, const Compte& taille, std::uint32_t qualite)
    : terminal_(terminal), taille_(taille), debut_(maintenant()) {
  terminal_.texte("Mod\xE8le : ");
  if (taille.tiges == NOMBRE_MAX) {
    terminal_.texte("plus de 3,4 \xD7 10^38 tiges");
  } else {
    if (taille.approche) terminal_.texte("environ ");
    ecris_groupe(terminal_, taille.tiges);
    terminal_.texte(" tiges (");
    ecris_groupe(terminal_, taille.symboles);
    terminal_.texte(" symboles");
    if (taille.approche) terminal_.texte(", moyenne des variantes");
    terminal_.texte("), environ ");
    const double mo = static_cast<double>(taille.tiges) * octets_par_tige(qualite) / 1e6;
    // This bound also keeps the tenths computed by ecris_decimal within 64 bits.
    if (mo < 1e15) {
      ecris_decimal(terminal_, mo);
      terminal_.texte(" Mo de sc\xE8ne");
    } else {
      terminal_.texte("plus d'un milliard de Go de sc\xE8ne");
    }
  }
  terminal_.car('\n');
  terminal_.vide();
}

Progres::Progres(Flux& terminal) : terminal_(terminal), debut_(maintenant()) {}

Progres::~Progres() {
  if (affichee_) {
    terminal_.texte("\r\x1b[K");
    terminal_.vide();
    ligne_a_effacer(-1);
  }
}

void Progres::montre(std::uint64_t tiges, std::uint64_t octets) {
  const double t = maintenant();
  const double ecoule = t - debut_;
  // Nothing appears during the first half second, then redraws are at least 0.1 s apart; skipped
  // calls leave derniere_ unchanged.
  if (ecoule < 0.5 || t - derniere_ < 0.1) return;
  derniere_ = t;
  if (!affichee_) ligne_a_effacer(terminal_.fd());
  affichee_ = true;
  terminal_.car('\r');
  ecris_groupe(terminal_, tiges);
  if (taille_.tiges != NOMBRE_MAX && taille_.tiges > 0) {
    terminal_.texte(" / ");
    ecris_groupe(terminal_, taille_.tiges);
    const double part = static_cast<double>(tiges) / static_cast<double>(taille_.tiges);
    terminal_.texte(" tiges (");
    ecris_groupe(terminal_, static_cast<std::uint64_t>(part * 100));
    terminal_.texte(" %), ");
    ecris_decimal(terminal_, ecoule);
    terminal_.texte(" s, reste ");
    // An approximate total can be exceeded, and part may be zero, so the estimate needs this
    // range. At 25 % after 10 s, it gives 10 * 0.75 / 0.25 = 30 s.
    if (part > 0 && part <= 1) {
      ecris_decimal(terminal_, ecoule * (1 - part) / part);
      terminal_.texte(" s, ");
    } else {
      terminal_.texte("? s, ");
    }
  } else {
    terminal_.texte(" tiges, ");
    ecris_decimal(terminal_, ecoule);
    terminal_.texte(" s, ");
  }
  ecris_decimal(terminal_, static_cast<double>(octets) / 1e6);
  // The final escape clears what remains of a longer previous line, since the carriage return only
  // moves the cursor.
  terminal_.texte(
      " Mo \xE9"
      "crits\x1b[K");
  terminal_.vide();
}
