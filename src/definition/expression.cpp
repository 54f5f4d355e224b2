#include "definition/expression.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "base/hasard.hpp"

namespace {

enum Op : std::uint8_t {
  NOMBRE,
  PARAM,
  NEG,
  NON,
  VRAI,  // VRAI : 0 ou 1 selon que la valeur est nulle
  ADD,
  SUB,
  MUL,
  DIV,
  MOD,
  POW,
  LT,
  LE,
  GT,
  GE,
  EQ,
  NE,
  SAUT,
  SAUT_SI_FAUX,
  SAUT_SI_VRAI,
  SIN,
  COS,
  TAN,
  ASIN,
  ACOS,
  ATAN,
  ATAN2,
  SQRT,
  EXP,
  LOG,
  FABS,
  FLOOR,
  CEIL,
  TRUNC,
  SIGN,
  MIN,
  MAX,
  RAN,
  NRAN,
};

struct Fonction {
  const char* nom;
  Op op;
  unsigned arite;
};

constexpr Fonction FONCTIONS[] = {
    {"sin", SIN, 1},   {"cos", COS, 1},     {"tan", TAN, 1},     {"asin", ASIN, 1},
    {"acos", ACOS, 1}, {"atan", ATAN, 1},   {"atan2", ATAN2, 2}, {"sqrt", SQRT, 1},
    {"exp", EXP, 1},   {"log", LOG, 1},     {"fabs", FABS, 1},   {"floor", FLOOR, 1},
    {"ceil", CEIL, 1}, {"trunc", TRUNC, 1}, {"sign", SIGN, 1},   {"min", MIN, 2},
    {"max", MAX, 2},   {"ran", RAN, 1},     {"nran", NRAN, 2},
};

constexpr std::size_t PILE_MAX = 64;
constexpr double DEGRE = 3.141592653589793 / 180;

// Les fautes, hors des fonctions récursives : une chaîne construite dans
// l'une d'elles garderait sa place dans chacun de ses cadres de pile.
[[noreturn, gnu::cold, gnu::noinline]] void faute(std::size_t col, const char* m) {
  throw FauteSyntaxe{col, m};
}
[[noreturn, gnu::cold, gnu::noinline]] void faute_nom(std::size_t col, const char* m,
                                                      std::string_view nom) {
  throw FauteSyntaxe{col, m + std::string(nom)};
}
[[noreturn, gnu::cold, gnu::noinline]] void faute_arite(std::size_t col, const Fonction& f) {
  throw FauteSyntaxe{col, std::string(f.nom) + " prend " + std::to_string(f.arite) + " argument" +
                              (f.arite > 1 ? "s" : "")};
}
[[noreturn, gnu::cold, gnu::noinline]] void trop_imbriquee(std::size_t col) {
  throw FauteSyntaxe{col,
                     "expression trop imbriqu\xE9"
                     "e (plus de " +
                         std::to_string(IMBRICATION_MAX) + " niveaux)"};
}

bool lettre(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool chiffre(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Le lecteur récursif : une fonction par niveau de priorité, du plus lâche
// (?:) au plus serré (les primaires).
class Compilateur {
 public:
  Compilateur(std::string_view t, std::size_t i, const Portee& p, Expression& e)
      : t_(t), i_(i), portee_(p), e_(e) {}

  std::size_t lis() {
    condition();
    return i_;
  }

 private:
  // Un niveau de plus, ouvert par le lexème de la colonne col ; sort le
  // referme. Tout chemin récursif du lecteur passe par l'un d'eux.
  void entre(std::size_t col) {
    if (++imbrication_ > IMBRICATION_MAX) trop_imbriquee(col);
  }
  void sort() { --imbrication_; }

  void blancs() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t')) ++i_;
  }
  // Le lexème s, un littéral, suit-il (après les blancs) ? Un littéral par
  // référence, non un string_view : sous ASan, chaque string_view temporaire
  // gardait sa place (et ses zones rouges) dans le cadre qui l'écrivait, et
  // une parenthèse coûtait 12 Ko de pile ; 1 Ko ainsi.
  template <std::size_t N>
  bool voit(const char (&s)[N]) {
    blancs();
    return i_ + (N - 1) <= t_.size() && std::memcmp(t_.data() + i_, s, N - 1) == 0;
  }
  template <std::size_t N>
  bool prend(const char (&s)[N]) {
    if (!voit(s)) return false;
    i_ += N - 1;
    return true;
  }

  // Hors des fonctions récursives, pour la même raison : l'instruction
  // temporaire de chaque copie aurait sa place dans le cadre.
  [[gnu::noinline]] std::size_t emet(Op op, double v = 0, std::uint32_t n = 0, int pile = 0) {
    e_.code_.push_back({op, n, v});
    profondeur_ += pile;
    if (profondeur_ > static_cast<int>(e_.pile_)) e_.pile_ = static_cast<std::size_t>(profondeur_);
    if (e_.pile_ > PILE_MAX)
      faute(i_,
            "expression trop imbriqu\xE9"
            "e");
    return e_.code_.size() - 1;
  }
  void cible(std::size_t saut) { e_.code_[saut].n = static_cast<std::uint32_t>(e_.code_.size()); }

  void condition() {
    ou();
    if (!prend("?")) return;
    entre(i_ - 1);
    const std::size_t si_faux = emet(SAUT_SI_FAUX, 0, 0, -1);
    condition();
    if (!prend(":")) faute(i_, "':' attendu apr\xE8s '?'");
    const std::size_t fin = emet(SAUT, 0, 0, -1);
    cible(si_faux);
    condition();
    cible(fin);
    sort();
  }
  // a || b, a && b : b n'est évalué que s'il décide.
  void ou() {
    et();
    while (prend("||")) {
      const std::size_t si_vrai = emet(SAUT_SI_VRAI, 0, 0, -1);
      et();
      emet(VRAI);
      const std::size_t fin = emet(SAUT, 0, 0, -1);
      cible(si_vrai);
      emet(NOMBRE, 1, 0, 1);
      cible(fin);
    }
  }
  void et() {
    egalite();
    while (prend("&&")) {
      const std::size_t si_faux = emet(SAUT_SI_FAUX, 0, 0, -1);
      egalite();
      emet(VRAI);
      const std::size_t fin = emet(SAUT, 0, 0, -1);
      cible(si_faux);
      emet(NOMBRE, 0, 0, 1);
      cible(fin);
    }
  }
  void egalite() {
    comparaison();
    for (;;) {
      if (prend("==")) {
        comparaison();
        emet(EQ, 0, 0, -1);
      } else if (prend("!=")) {
        comparaison();
        emet(NE, 0, 0, -1);
      } else {
        return;
      }
    }
  }
  void comparaison() {
    somme();
    for (;;) {
      Op op;
      if (prend("<="))
        op = LE;
      else if (prend(">="))
        op = GE;
      else if (prend("<"))
        op = LT;
      else if (prend(">"))
        op = GT;
      else
        return;
      somme();
      emet(op, 0, 0, -1);
    }
  }
  void somme() {
    produit();
    for (;;) {
      blancs();
      // "->" et "-->" finissent une production, pas une soustraction.
      if (voit("->") || voit("-->")) return;
      if (prend("+")) {
        produit();
        emet(ADD, 0, 0, -1);
      } else if (prend("-")) {
        produit();
        emet(SUB, 0, 0, -1);
      } else {
        return;
      }
    }
  }
  void produit() {
    unaire();
    for (;;) {
      Op op;
      if (prend("*"))
        op = MUL;
      else if (prend("/"))
        op = DIV;
      else if (prend("%"))
        op = MOD;
      else
        return;
      unaire();
      emet(op, 0, 0, -1);
    }
  }
  void unaire() {
    blancs();
    if (!voit("!=") && prend("!")) {
      entre(i_ - 1);
      unaire();
      sort();
      emet(NON);
    } else if (prend("-")) {
      entre(i_ - 1);
      unaire();
      sort();
      emet(NEG);
    } else if (prend("+")) {
      entre(i_ - 1);
      unaire();
      sort();
    } else {
      puissance();
    }
  }
  void puissance() {
    primaire();
    if (prend("^")) {
      entre(i_ - 1);
      unaire();
      sort();
      emet(POW, 0, 0, -1);
    }
  }
  void primaire() {
    blancs();
    const std::size_t debut = i_;
    if (i_ >= t_.size()) faute(i_, "expression attendue");
    const char c = t_[i_];
    if (chiffre(c) || (c == '.' && i_ + 1 < t_.size() && chiffre(t_[i_ + 1]))) {
      nombre();
    } else if (lettre(c)) {
      while (i_ < t_.size() && (lettre(t_[i_]) || chiffre(t_[i_]))) ++i_;
      const std::size_t fin = i_;
      blancs();
      if (i_ < t_.size() && t_[i_] == '(') {
        appel(debut, fin);
      } else {
        variable(debut, fin);
      }
    } else if (c == '(') {
      entre(i_);
      ++i_;
      condition();
      if (!prend(")")) faute(i_, "')' attendue");
      sort();
    } else {
      faute(i_, "expression attendue");
    }
  }
  void nombre() {
    const std::size_t debut = i_;
    while (i_ < t_.size() && (chiffre(t_[i_]) || t_[i_] == '.')) ++i_;
    if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
      std::size_t j = i_ + 1;
      if (j < t_.size() && (t_[j] == '+' || t_[j] == '-')) ++j;
      if (j < t_.size() && chiffre(t_[j])) {
        while (j < t_.size() && chiffre(t_[j])) ++j;
        i_ = j;
      }
    }
    double v = 0;
    const auto r = std::from_chars(t_.data() + debut, t_.data() + i_, v);
    if (r.ec != std::errc() || r.ptr != t_.data() + i_) faute(debut, "nombre mal form\xE9");
    emet(NOMBRE, v, 0, 1);
  }
  // Le nom de debut à fin.
  [[gnu::noinline]] void variable(std::size_t debut, std::size_t fin) {
    const std::string_view nom = t_.substr(debut, fin - debut);
    for (std::size_t k = 0; k < portee_.formels.size(); ++k)
      if (portee_.formels[k] == nom) {
        emet(PARAM, 0, static_cast<std::uint32_t>(k), 1);
        e_.lit_ = true;
        return;
      }
    if (portee_.constantes)
      for (const auto& [n, v] : *portee_.constantes)
        if (n == nom) {
          emet(NOMBRE, v, 0, 1);
          return;
        }
    faute_nom(debut, "nom inconnu : ", nom);
  }
  // La fonction nommée de debut à fin ; faute si elle n'existe pas.
  [[gnu::noinline]] const Fonction& fonction(std::size_t debut, std::size_t fin) {
    const std::string_view nom = t_.substr(debut, fin - debut);
    const Fonction* f = nullptr;
    for (const Fonction& g : FONCTIONS)
      if (nom == g.nom) f = &g;
    if (!f) faute_nom(debut, "fonction inconnue : ", nom);
    return *f;
  }
  void appel(std::size_t debut, std::size_t fin) {
    const Fonction& f = fonction(debut, fin);
    entre(debut);
    ++i_;  // '('
    unsigned n = 0;
    if (!prend(")")) {
      for (;;) {
        condition();
        ++n;
        if (prend(")")) break;
        if (!prend(",")) faute(i_, "',' ou ')' attendue");
      }
    }
    sort();
    if (n != f.arite) faute_arite(debut, f);
    if (f.op == RAN || f.op == NRAN) e_.tire_ = true;
    emet(f.op, 0, n, 1 - static_cast<int>(n));
  }

  std::string_view t_;
  std::size_t i_;
  const Portee& portee_;
  Expression& e_;
  int profondeur_ = 0;
  unsigned imbrication_ = 0;  // niveaux ouverts
};

std::size_t Expression::lis(std::string_view texte, std::size_t debut, const Portee& portee) {
  code_.clear();
  pile_ = 0;
  tire_ = lit_ = false;
  const std::size_t fin = Compilateur(texte, debut, portee, *this).lis();
  reconnait_forme();
  return fin;
}

void Expression::reconnait_forme() {
  forme_ = generale;
  const auto& k = code_;
  if (k.size() == 1 && k[0].op == NOMBRE) {
    forme_ = nombre;
    c_ = k[0].valeur;
  } else if (k.size() == 1 && k[0].op == PARAM) {
    forme_ = parametre;
    k_ = k[0].n;
  } else if (k.size() == 3 && k[0].op == PARAM && k[1].op == NOMBRE &&
             (k[2].op == MUL || k[2].op == ADD)) {
    // x*c et c*x donnent le même double ; x+c et c+x aussi.
    forme_ = k[2].op == MUL ? fois : plus;
    k_ = k[0].n;
    c_ = k[1].valeur;
  } else if (k.size() == 3 && k[0].op == NOMBRE && k[1].op == PARAM &&
             (k[2].op == MUL || k[2].op == ADD)) {
    forme_ = k[2].op == MUL ? fois : plus;
    k_ = k[1].n;
    c_ = k[0].valeur;
  }
}

bool Expression::constante() const { return !tire_ && !lit_; }

double Expression::evalue_code(Contexte& c) const {
  double pile[PILE_MAX];
  std::size_t h = 0;
  const std::size_t n = code_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Instruction& k = code_[i];
    switch (k.op) {
      case NOMBRE: pile[h++] = k.valeur; break;
      case PARAM: pile[h++] = c.parametres[k.n]; break;
      case NEG: pile[h - 1] = -pile[h - 1]; break;
      case NON: pile[h - 1] = pile[h - 1] == 0 ? 1 : 0; break;
      case VRAI: pile[h - 1] = pile[h - 1] != 0 ? 1 : 0; break;
      case SAUT: i = k.n - 1; break;
      case SAUT_SI_FAUX:
        if (pile[--h] == 0) i = k.n - 1;
        break;
      case SAUT_SI_VRAI:
        if (pile[--h] != 0) i = k.n - 1;
        break;
      case RAN: pile[h - 1] *= tirage01(c.lieu, c.rang++); break;
      case NRAN: {
        // Box-Muller : deux tirages de rangs qui se suivent.
        const double u = 1 - tirage01(c.lieu, c.rang++);
        const double v = tirage01(c.lieu, c.rang++);
        const double s = pile[--h];
        pile[h - 1] += s * std::sqrt(-2 * std::log(u)) * std::cos(2 * 3.141592653589793 * v);
        break;
      }
      case SIN: pile[h - 1] = std::sin(pile[h - 1] * DEGRE); break;
      case COS: pile[h - 1] = std::cos(pile[h - 1] * DEGRE); break;
      case TAN: pile[h - 1] = std::tan(pile[h - 1] * DEGRE); break;
      case ASIN: pile[h - 1] = std::asin(pile[h - 1]) / DEGRE; break;
      case ACOS: pile[h - 1] = std::acos(pile[h - 1]) / DEGRE; break;
      case ATAN: pile[h - 1] = std::atan(pile[h - 1]) / DEGRE; break;
      case SQRT: pile[h - 1] = std::sqrt(pile[h - 1]); break;
      case EXP: pile[h - 1] = std::exp(pile[h - 1]); break;
      case LOG: pile[h - 1] = std::log(pile[h - 1]); break;
      case FABS: pile[h - 1] = std::fabs(pile[h - 1]); break;
      case FLOOR: pile[h - 1] = std::floor(pile[h - 1]); break;
      case CEIL: pile[h - 1] = std::ceil(pile[h - 1]); break;
      case TRUNC: pile[h - 1] = std::trunc(pile[h - 1]); break;
      case SIGN: pile[h - 1] = pile[h - 1] > 0 ? 1 : pile[h - 1] < 0 ? -1 : 0; break;
      default: {
        const double b = pile[--h];
        double& a = pile[h - 1];
        switch (k.op) {
          case ADD: a = a + b; break;
          case SUB: a = a - b; break;
          case MUL: a = a * b; break;
          case DIV: a = a / b; break;
          case MOD: a = std::fmod(a, b); break;
          case POW: a = std::pow(a, b); break;
          case LT: a = a < b; break;
          case LE: a = a <= b; break;
          case GT: a = a > b; break;
          case GE: a = a >= b; break;
          case EQ: a = a == b; break;
          case NE: a = a != b; break;
          case ATAN2: a = std::atan2(a, b) / DEGRE; break;
          case MIN: a = b < a ? b : a; break;
          case MAX: a = b > a ? b : a; break;
          default: break;
        }
      }
    }
  }
  return h ? pile[h - 1] : 0;
}
