#include "derivation/chaine_cpfg.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/flux.hpp"

namespace {

// Le nombre de caractères sur la ligne après lequel cpfg passe à la
// suivante, avant le module d'après.
constexpr std::size_t LARGEUR = 70;

// Les textes "%g" déjà écrits, par les bits du float : une chaîne répète
// souvent les mêmes paramètres, que to_chars referait à chaque fois.
struct MemoCpfg {
  static constexpr std::size_t TAILLE = 4096;
  struct Case {
    std::uint32_t bits = 0;
    std::uint8_t n = 0;  // 0 : vide
    char texte[16];
  };
  Case cases[TAILLE];
};

// Le texte "%g" de x (élargi en double) : to_chars en précision 6 donne les
// octets de printf ; l'infini et NaN passent par snprintf.
const MemoCpfg::Case& texte_g(MemoCpfg& memo, float x) {
  const auto bits = std::bit_cast<std::uint32_t>(x);
  MemoCpfg::Case& c = memo.cases[(bits ^ (bits >> 13) ^ (bits >> 23)) % MemoCpfg::TAILLE];
  if (c.n != 0 && c.bits == bits) return c;
  c.bits = bits;
  const double d = static_cast<double>(x);
  if (std::isfinite(d))
    c.n = static_cast<std::uint8_t>(
        std::to_chars(c.texte, c.texte + sizeof c.texte, d, std::chars_format::general, 6).ptr -
        c.texte);
  else
    c.n = static_cast<std::uint8_t>(std::snprintf(c.texte, sizeof c.texte, "%g", d));
  return c;
}

}  // namespace

void ecris_chaine_cpfg(Flux& out, const ChaineCpfg& c) {
  std::size_t colonne = 0, v = 0;
  auto memo = std::make_unique<MemoCpfg>();
  char local[3 + 255 * (sizeof MemoCpfg::Case::texte + 1)];
  for (std::size_t i = 0; i < c.symboles.size(); ++i) {
    // Au plus : le saut de ligne, le symbole, chaque paramètre et son
    // séparateur, la parenthèse.
    const std::size_t plus_long = 3 + c.nombres[i] * (sizeof MemoCpfg::Case::texte + 1);
    char* const t = plus_long <= out.capacite() ? out.place(plus_long) : local;
    char* p = t;
    if (colonne >= LARGEUR) {
      *p++ = '\n';
      colonne = 0;
    }
    *p++ = static_cast<char>(c.symboles[i]);
    ++colonne;
    const std::uint32_t n = c.nombres[i];
    for (std::uint32_t k = 0; k < n; ++k) {
      *p++ = k == 0 ? '(' : ',';
      const MemoCpfg::Case& x = texte_g(*memo, c.valeurs[v++]);
      // Longueur fixe : une copie sans appel, la place est là.
      std::memcpy(p, x.texte, sizeof x.texte);
      p += x.n;
      // cpfg ne compte pas la virgule entre deux paramètres.
      colonne += (k == 0 ? 1 : 0) + x.n;
    }
    if (n) {
      *p++ = ')';
      ++colonne;
    }
    if (t == local)
      out.texte(std::string_view(t, static_cast<std::size_t>(p - t)));
    else
      out.ajoute(static_cast<std::size_t>(p - t));
  }
  out.car('\n');
}
