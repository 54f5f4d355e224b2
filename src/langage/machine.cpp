/*
 * Runs a compiled program on a stack of doubles. execute walks the instructions with one index,
 * handles the common ones in its own switch and passes the others to execute_cpfg, which works on
 * the same stack and takes its height h by reference. Operands are popped from the top and a
 * result takes the place of the lowest one. Random draws, globals, output and host callbacks are
 * reached through Etat, whose rank or 48-bit generator moves on with the draws. A bad index in
 * ELEMENT or RANGE_E throws, while the cpfg variants warn and clamp it.
 */
#include "langage/machine.hpp"

#include <climits>
#include <cstdio>
#include <cstring>

#include "base/flux.hpp"
#include "base/hasard.hpp"
#include "base/nombre.hpp"

namespace {

[[noreturn, gnu::cold, gnu::noinline]] void faute(const Programme& p, std::size_t i,
                                                  const std::string& message) {
  throw Echec(message, i < p.positions.size() ? p.positions[i] : Position{}, Echec::execution);
}

[[noreturn, gnu::cold, gnu::noinline]] void hors_tableau(const Programme& p, std::size_t i,
                                                         double indice, double taille) {
  char t[96];
  std::snprintf(t, sizeof t, "indice %g hors du tableau (0 \xE0 %g)", indice, taille - 1);
  faute(p, i, t);
}

// L'indice d'un élément : sa partie entière, dans le tableau.
std::uint32_t indice(const Programme& p, std::size_t i, double v, double taille) {
  // Truncation goes toward zero, so 2.9 gives 2 and -0.5 gives element 0.
  const double e = std::trunc(v);
  // Written as a negated test so that NaN, which fails both comparisons, is refused before the
  // conversion to an integer.
  if (!(e >= 0 && e < taille)) hors_tableau(p, i, v, taille);
  return static_cast<std::uint32_t>(e);
}

// printf : la chaîne, chaque conversion prenant la valeur suivante (la
// lecture a vérifié qu'il y en a au moins autant que de conversions).
std::string formate(const std::string& format, const double* v) {
  std::string r;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      r += format[i];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      r += '%';
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    while (j < format.size() && std::strchr("-+ #0123456789.", format[j])) ++j;
    std::string conversion = borne_conversion(format.substr(i, j - i));
    while (j < format.size() && format[j] == 'l') ++j;
    // A conversion cut off by the end of the format ends the output there; no value is read for
    // it.
    if (j >= format.size()) break;
    conversion += format[j];
    char t[512];
    if (format[j] == 'd' || format[j] == 'i') {
      // La partie entière, bornée : un double hors des long (ou NaN) ne se
      // convertit pas sans faute.
      const double x = *v++;
      // 9.2e18 lies just under 2^63, about 9.223e18, so whatever passes both bounds fits a 64-bit
      // long; NaN gives 0.
      const long e = !(x == x)      ? 0
                     : x >= 9.2e18  ? LONG_MAX
                     : x <= -9.2e18 ? LONG_MIN
                                    : static_cast<long>(x);
      // The l letters were skipped above, so "%5d" and "%5ld" both become "%5ld", which matches
      // the long passed.
      std::snprintf(t, sizeof t, (conversion.substr(0, conversion.size() - 1) + "ld").c_str(), e);
    } else if (std::strchr("eEfFgGaA", format[j])) {
      std::snprintf(t, sizeof t, conversion.c_str(), *v++);
    } else {
      // La lecture refuse toute autre conversion : jamais passée à snprintf.
      t[0] = 0;
    }
    r += t;
    i = j;
  }
  return r;
}

[[gnu::noinline]] void imprime(const std::string& format, const double* v, Flux* sortie) {
  if (sortie) sortie->texte(formate(format, v));
}

// Les fichiers d'un modèle cpfg, par l'hôte.
[[gnu::noinline]] void fichier(const Programme& p, const Instruction& k, double* pile,
                               std::size_t& h, const Hote* o) {
  switch (k.op) {
    case Op::FOPEN:
      pile[h++] = o && o->ouvre ? o->ouvre(o->fichiers, p.chaines[k.n], p.chaines[k.n + 1]) : 0;
      break;
    case Op::FPRINTF:
      // k.a counts the file number as well as the values: with k.a = 3, pile[h] is the number, two
      // values follow, and a single 0 replaces the three.
      h -= k.a;
      if (o && o->ecrit) o->ecrit(o->fichiers, pile[h], formate(p.chaines[k.n], pile + h + 1));
      pile[h++] = 0;
      break;
    default:
      // Closing and flushing share one callback; its last argument is true for FFLUSH only.
      if (o && o->ferme) o->ferme(o->fichiers, pile[h - 1], k.op == Op::FFLUSH);
      pile[h - 1] = 0;
  }
}

// Un avertissement de l'exécution, à la place de l'instruction i.
[[gnu::cold, gnu::noinline]] void avertit(const Programme& p, std::size_t i, const Etat& e,
                                          const std::string& message) {
  if (!e.hote || !e.hote->avertissements) return;
  const Position o = i < p.positions.size() ? p.positions[i] : Position{};
  Texte t;
  if (p.fichier.empty()) {
    t += "Ligne ";
  } else {
    t += Saisie{p.fichier};
    t += ", ligne ";
  }
  t += std::to_string(o.ligne) + ", colonne " + std::to_string(o.colonne + 1) + " : " + message;
  e.hote->avertissements->message(t + '\n');
}

// L'indice d'un élément cpfg : sa partie entière, bornée au tableau (averti).
std::uint32_t indice_borne(const Programme& p, std::size_t i, const Etat& e, double v,
                           double taille) {
  const double t = std::trunc(v);
  if (t >= 0 && t < taille) return static_cast<std::uint32_t>(t);
  char m[96];
  std::snprintf(m, sizeof m, "indice %g hors du tableau (0 \xE0 %g), born\xE9", v, taille - 1);
  avertit(p, i, e, m);
  // With size 10, an index of 12.7 gives 9 and -3 gives 0; NaN fails the test and also gives 0.
  return t > 0 ? static_cast<std::uint32_t>(taille - 1) : 0;
}

// nran(m, s) : Box-Muller sur deux tirages de rangs qui se suivent (cpfg :
// la méthode polaire du générateur de 48 bits).
double nran(Etat& e, double m, double s) {
  if (e.hasard48) return m + s * normal48(*e.hasard48);
  // 1 minus a draw from [0, 1) lies in (0, 1], which keeps the logarithm finite. The two draws are
  // separate statements, so u takes the lower rank.
  const double u = 1 - tirage01(e.lieu, e.rang++);
  const double v = tirage01(e.lieu, e.rang++);
  return m + s * std::sqrt(-2 * std::log(u)) * std::cos(2 * 3.141592653589793 * v);
}

// Un tirage uniforme dans [0, 1) : du générateur de 48 bits s'il est donné.
double uniforme(Etat& e) { return e.hasard48 ? tire48(*e.hasard48) : tirage01(e.lieu, e.rang++); }

double normal(Etat& e) {
  if (e.hasard48) return normal48(*e.hasard48);
  const double u = 1 - uniforme(e), v = uniforme(e);
  return std::sqrt(-2 * std::log(u)) * std::cos(2 * 3.141592653589793 * v);
}

// Gamma(a) par Marsaglia et Tsang (a < 1 : Gamma(a + 1) fois u^(1/a)).
double gamma_(Etat& e, double a) {
  if (!(a > 0)) return 0;
  if (a < 1) return gamma_(e, a + 1) * std::pow(uniforme(e), 1 / a);
  const double d = a - 1.0 / 3, c = 1 / std::sqrt(9 * d);
  for (;;) {
    double x, v;
    // v must be positive, since its logarithm is taken in the acceptance test; the number of draws
    // used therefore varies from call to call.
    do {
      x = normal(e);
      v = 1 + c * x;
    } while (v <= 0);
    v = v * v * v;
    const double u = uniforme(e);
    if (std::log(u) < 0.5 * x * x + d - d * v + d * std::log(v)) return d * v;
  }
}

// bran(a, b) : X / (X + Y), X et Y tirés de Gamma(a) et Gamma(b).
double beta_(Etat& e, double a, double b) {
  const double x = gamma_(e, a), y = gamma_(e, b);
  // Both draws are 0 when neither parameter is positive; the test avoids 0 / 0.
  return x + y > 0 ? x / (x + y) : 0;
}

double binomial(Etat& e, double n, double p) {
  double k = 0;
  // One draw per trial. A count that is negative, NaN or outside int makes the loop run zero
  // times.
  for (int j = entier_c(n); j > 0; --j) k += uniforme(e) < p;
  return k;
}

// Les instructions du dialecte cpfg, hors de la boucle chaude.
[[gnu::noinline]] void execute_cpfg(const Programme& p, std::size_t i, double* pile, std::size_t& h,
                                    Etat& e) {
  const Instruction& k = p.code[i];
  const Hote* o = e.hote;
  switch (k.op) {
    case Op::RANGE_F: const_cast<double*>(e.parametres)[k.n] = pile[--h]; break;
    case Op::ELEMENT_B:
      pile[h - 1] = e.globales[k.n + indice_borne(p, i, e, pile[h - 1], k.valeur)];
      break;
    case Op::RANGE_EB:
      h -= 2;
      e.globales[k.n + indice_borne(p, i, e, pile[h], k.valeur)] = pile[h + 1];
      break;
    case Op::DIV_C:
    case Op::MOD_C:
      --h;
      if (avertirait(k.op, pile[h]))
        avertit(p, i, e,
                k.op == Op::DIV_C ? "division par 0 : divis\xE9 par 1" : "reste par 0 : 0");
      // A zero divisor still gives a value: 5 / 0 yields 5, and 7 % 0 yields 0.
      pile[h - 1] = calcule_binaire(k.op, pile[h - 1], pile[h]);
      break;
    case Op::ECARTE:
      // Drops the value lying under the top k.n ones: with k.n = 2, a b c becomes b c. The ranges
      // overlap, hence memmove.
      std::memmove(pile + h - 1 - k.n, pile + h - k.n, k.n * sizeof(double));
      --h;
      break;
    case Op::SRAND:
      if (e.hasard48) seme48(*e.hasard48, static_cast<std::uint32_t>(entier_c(pile[h - 1])));
      pile[h - 1] = 0;
      break;
    case Op::BRAN:
      --h;
      pile[h - 1] = beta_(e, pile[h - 1], pile[h]);
      break;
    case Op::BIRAN:
      --h;
      pile[h - 1] = binomial(e, pile[h - 1], pile[h]);
      break;
    case Op::FUNC:
      --h;
      pile[h - 1] = o && o->fonction ? o->fonction(o->donnees, pile[h - 1], pile[h]) : 0;
      break;
    case Op::COURBE:
      h -= k.a;
      pile[h] = o && o->courbe ? o->courbe(o->donnees, static_cast<int>(k.n), pile[h],
                                           k.a > 1 ? pile[h + 1] : 0)
                               : 0;
      ++h;
      break;
    case Op::FOPEN:
    case Op::FPRINTF:
    case Op::FFLUSH:
    case Op::FCLOSE: fichier(p, k, pile, h, o); break;
    case Op::STOP:
      // Execution goes on after this: only the flag and the value are recorded, and a later stop
      // replaces the value.
      e.stop = true;
      e.valeur_stop = pile[h - 1];
      pile[h - 1] = 0;
      break;
    default: break;
  }
}

[[noreturn, gnu::cold, gnu::noinline]] void boucle_sans_fin(const Programme& p, std::size_t i) {
  faute(p, i,
        "boucle arr\xEAt\xE9"
        "e : plus de " +
            std::to_string(PAS_MAX) + " tours");
}

}  // namespace

double execute(const Programme& p, Etat& e) {
  // The frame is not initialised as a whole; only the p.locales cells in use are cleared below.
  // The loop relies on p.locales and the stack depth staying within these two limits.
  double cadre[LOCALES_MAX + PILE_MAX];
  double* locales = e.locales;
  if (!locales) {
    locales = cadre;
    for (std::uint32_t k = 0; k < p.locales; ++k) cadre[k] = 0;
  }
  // The stack starts right after the program's own locals, or at the start of the frame when the
  // caller supplies them.
  double* const pile = cadre + (e.locales ? 0 : p.locales);
  std::size_t h = 0;
  std::uint64_t tours = 0;
  const Instruction* const code = p.code.data();
  const std::size_t n = p.code.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Instruction& k = code[i];
    switch (k.op) {
      case Op::CONST: pile[h++] = k.valeur; break;
      case Op::FORMEL: pile[h++] = e.parametres[k.n]; break;
      case Op::LOCALE: pile[h++] = locales[k.n]; break;
      case Op::GLOBALE: pile[h++] = e.globales[k.n]; break;
      case Op::ELEMENT: pile[h - 1] = e.globales[k.n + indice(p, i, pile[h - 1], k.valeur)]; break;
      case Op::RANGE_L: locales[k.n] = pile[--h]; break;
      case Op::RANGE_G: e.globales[k.n] = pile[--h]; break;
      case Op::RANGE_E:
        h -= 2;
        e.globales[k.n + indice(p, i, pile[h], k.valeur)] = pile[h + 1];
        break;
      case Op::RETIRE: --h; break;
      case Op::NEG:
      case Op::NON:
      case Op::VRAI: pile[h - 1] = calcule_unaire(k.op, pile[h - 1]); break;
      case Op::ADD:
      case Op::SUB:
      case Op::MUL:
      case Op::DIV:
      case Op::MOD:
      case Op::POW:
      case Op::LT:
      case Op::LE:
      case Op::GT:
      case Op::GE:
      case Op::EQ:
      case Op::NE:
        --h;
        pile[h - 1] = calcule_binaire(k.op, pile[h - 1], pile[h]);
        break;
      case Op::SAUT:
      case Op::SAUT_SI_FAUX:
      case Op::SAUT_SI_VRAI:
        // SAUT short-circuits the test and pops nothing; the other two pop their condition whether
        // or not they jump.
        if (k.op == Op::SAUT || (pile[--h] != 0) == (k.op == Op::SAUT_SI_VRAI)) {
          // Seuls les sauts en arrière comptent : les boucles.
          if (k.n <= i && ++tours > PAS_MAX) boucle_sans_fin(p, i);
          // The loop's ++i makes up for the 1. For target 0 the unsigned index wraps to its
          // maximum and comes back to 0.
          i = static_cast<std::size_t>(k.n) - 1;
        }
        break;
      case Op::APPEL:
        // Arguments are read in place: with h = 5 and k.a = 2 they are at 3 and 4, the result goes
        // to 3 and h becomes 4.
        h -= k.a;
        pile[h] = FONCTIONS[k.n].calcule(pile + h);
        ++h;
        break;
      case Op::RAN: pile[h - 1] *= uniforme(e); break;
      case Op::NRAN:
        --h;
        pile[h - 1] = nran(e, pile[h - 1], pile[h]);
        break;
      case Op::PRINTF:
        h -= k.a;
        imprime(p.chaines[k.n], pile + h, e.sortie);
        pile[h++] = 0;
        break;
      default: execute_cpfg(p, i, pile, h, e);
    }
  }
  return h ? pile[h - 1] : 0;
}
