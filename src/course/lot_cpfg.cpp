/*
 * Merges a batch's recorded stems with the text written between them into one run of bytes.
 * formate_lot_cpfg orders both by text position, and its Flux passes blocks through RelaisBlocs
 * into lot.sortie. Blocks are borrowed from Tampons; vide_lot_cpfg returns those a batch still
 * holds.
 */
#include "course/lot_cpfg.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/flux.hpp"

namespace {

// Au-delà, ecris_f écrirait trop de chiffres, ou un nombre que la marche
// aurait dû voir de près : le fil de la marche l'écrit lui-même.
constexpr double GRAND = 1e200;

// NaN fails too, since its comparison is false.
bool sur(double v) { return std::fabs(v) < GRAND; }
bool sur(Pos p) { return sur(p.x) && sur(p.y) && sur(p.z); }

}  // namespace

bool tige_sure(const Tige& t) { return sur(t.debut) && sur(t.fin) && sur(t.rayon); }

void formate_lot_cpfg(LotCpfg& lot, std::uint32_t qualite, const Habillage& h, Tampons& tampons) {
  for (const Bloc& b : lot.sortie) tampons.rend(b.octets);
  lot.sortie.clear();
  RelaisBlocs relais(tampons, lot.sortie);
  Flux out(relais, Tampons::TAILLE);
  MemoTiges memo{};
  std::size_t k = 0, dans = 0;  // le bloc de texte en cours, ses octets lus
  std::uint64_t pos = lot.debut_texte;
  // Positions count from the start of the course: with debut_texte 100 and a stem at 104, four
  // bytes go out and dans stays at 4 for the next call.
  auto recopie = [&](std::uint64_t jusque) {
    while (pos < jusque) {
      const Bloc& b = lot.textes[k];
      const std::size_t n = std::min<std::uint64_t>(b.n - dans, jusque - pos);
      out.texte(std::string_view(b.octets + dans, n));
      dans += n;
      pos += n;
      if (dans == b.n) {
        ++k;
        dans = 0;
      }
    }
  };
  for (const TigeReleveeCpfg& t : lot.tiges) {
    recopie(t.avant);
    trace_tige(out, memo, qualite, h, Tige{t.debut, t.fin, t.rayon, {0, 0, 0}, t.matiere});
  }
  recopie(lot.fin_texte);
  out.vide();
  for (const Bloc& b : lot.textes) tampons.rend(b.octets);
  lot.textes.clear();
}

char* RelaisBlocs::echange(char* plein, std::size_t n) {
  // Taken before plein is recorded; if push_back throws, neuf goes back and plein is not in
  // blocs_.
  char* neuf = tampons_.prend();
  if (plein) {
    try {
      blocs_.push_back({plein, n, 0});
    } catch (...) {
      tampons_.rend(neuf);
      throw;
    }
  }
  return neuf;
}

void vide_lot_cpfg(LotCpfg& lot, Tampons& tampons) noexcept {
  for (const Bloc& b : lot.textes) tampons.rend(b.octets);
  for (const Bloc& b : lot.sortie) tampons.rend(b.octets);
  // Cleared so that a second call returns no block twice.
  lot.textes.clear();
  lot.sortie.clear();
}
