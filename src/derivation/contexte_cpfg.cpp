/*
 * Matches the left and right contexts of a production against a flat chain and copies out the
 * parameters of the matched modules. voisinage_cpfg must run first on that chain: it finds
 * parameter offsets and bracket pairs, so that a branch is skipped in one jump. gauche_cpfg and
 * droite_cpfg then take the motif one module at a time, moving a position with precedent or
 * suivant, testing it with convient and reading it with lit.
 */
#include "derivation/contexte_cpfg.hpp"

namespace {

// Les paramètres du module k de la chaîne vers formels.
void lit(const VoisinageCpfg& v, std::size_t k, double* formels) {
  const float* p = v.chaine->valeurs.data() + v.places[k];
  for (std::uint32_t a = 0; a < v.chaine->nombres[k]; ++a) formels[a] = p[a];
}

bool convient(const VoisinageCpfg& v, std::size_t k, const MotifCpfg& m) {
  return v.chaine->symboles[k] == m.symbole && v.chaine->nombres[k] == m.arite;
}

// Le premier module qui compte avant p (exclu) pour le motif m, ou
// SANS_PAIRE_CPFG. tours compte les pas, pour l'anneau.
std::size_t precedent(const VoisinageCpfg& v, std::size_t p, unsigned char m, std::size_t& tours) {
  const auto& s = v.chaine->symboles;
  const std::size_t n = s.size();
  // tours is shared by all modules of one motif, so the whole search gets at most n + 1 steps;
  // without this bound a ring holding only ignored symbols would loop forever.
  while (tours++ <= n) {
    if (p == 0) {
      if (!v.anneau) return SANS_PAIRE_CPFG;
      p = n;
    }
    --p;
    const unsigned char c = s[p];
    if (c == ']' && m != ']') {
      if (v.paires[p] == SANS_PAIRE_CPFG) return SANS_PAIRE_CPFG;
      p = v.paires[p];  // le "[" de la branche : on repart devant lui
      continue;
    }
    if (c == '[' && m != '[') continue;
    if ((*v.ignore)[c]) continue;
    return p;
  }
  return SANS_PAIRE_CPFG;
}

// Le premier module qui compte depuis p (compris) pour le motif m.
std::size_t suivant(const VoisinageCpfg& v, std::size_t p, unsigned char m, std::size_t& tours) {
  const auto& s = v.chaine->symboles;
  const std::size_t n = s.size();
  while (tours++ <= n) {
    if (p >= n) {
      if (!v.anneau || n == 0) return SANS_PAIRE_CPFG;
      p = 0;
    }
    const unsigned char c = s[p];
    // Ignored symbols are tested before brackets, so an ignored "[" is stepped over alone and the
    // search enters its branch. A "]" that counts is returned, which makes any other motif module
    // fail there.
    if ((*v.ignore)[c]) {
      ++p;
    } else if (c == '[' && m != '[') {
      if (v.paires[p] == SANS_PAIRE_CPFG) return SANS_PAIRE_CPFG;
      p = v.paires[p] + 1;
    } else {
      return p;
    }
  }
  return SANS_PAIRE_CPFG;
}

// Depuis p, le "]" qui ferme la branche courante (ou la fin), les branches
// en chemin sautées.
std::size_t fin_de_branche(const VoisinageCpfg& v, std::size_t p) {
  const auto& s = v.chaine->symboles;
  while (p < s.size() && s[p] != ']') {
    if (s[p] == '[') {
      if (v.paires[p] == SANS_PAIRE_CPFG) return s.size();
      p = v.paires[p];
    }
    ++p;
  }
  return p;
}

}  // namespace

std::uint32_t arites(const std::vector<MotifCpfg>& motif) {
  std::uint32_t n = 0;
  for (const MotifCpfg& m : motif) n += m.arite;
  return n;
}

VoisinageCpfg voisinage_cpfg(const ChaineCpfg& c, const LSystemeCpfg& l) {
  VoisinageCpfg v;
  // The result only points into c and l: both must outlive it, and changing the chain makes places
  // and paires stale.
  v.chaine = &c;
  v.ignore = &l.ignore;
  v.anneau = l.anneau;
  const std::size_t n = c.symboles.size();
  v.places.resize(n + 1);
  v.paires.assign(n, SANS_PAIRE_CPFG);
  std::vector<std::uint32_t> ouverts;
  std::uint32_t place = 0;
  for (std::size_t k = 0; k < n; ++k) {
    v.places[k] = place;
    place += c.nombres[k];
    if (c.symboles[k] == '[') {
      ouverts.push_back(static_cast<std::uint32_t>(k));
    } else if (c.symboles[k] == ']' && !ouverts.empty()) {
      v.paires[k] = ouverts.back();
      v.paires[ouverts.back()] = static_cast<std::uint32_t>(k);
      ouverts.pop_back();
    }
  }
  v.places[n] = place;
  return v;
}

bool gauche_cpfg(const VoisinageCpfg& v, std::size_t i, const std::vector<MotifCpfg>& motif,
                 double* formels) {
  std::size_t p = i, tours = 0;
  // Slots are filled from the end, as the motif is read right to left: with arities 1 and 2, place
  // goes 3, 1, 0, and the first module still lands in formels[0].
  std::uint32_t place = arites(motif);
  for (std::size_t m = motif.size(); m-- > 0;) {
    place -= motif[m].arite;
    if ((*v.ignore)[motif[m].symbole]) continue;
    p = precedent(v, p, motif[m].symbole, tours);
    if (p == SANS_PAIRE_CPFG || !convient(v, p, motif[m])) return false;
    lit(v, p, formels + place);
  }
  return true;
}

bool droite_cpfg(const VoisinageCpfg& v, std::size_t j, const std::vector<MotifCpfg>& motif,
                 double* formels) {
  std::size_t p = j, tours = 0;
  std::uint32_t place = 0;
  for (const MotifCpfg& m : motif) {
    if (m.symbole == '=') {
      p = fin_de_branche(v, p);
      continue;
    }
    if ((*v.ignore)[m.symbole]) {
      place += m.arite;
      continue;
    }
    p = suivant(v, p, m.symbole, tours);
    if (p == SANS_PAIRE_CPFG || !convient(v, p, m)) return false;
    lit(v, p, formels + place);
    place += m.arite;
    // suivant may return its own starting position, so without this step the same module could
    // match twice.
    ++p;
  }
  return true;
}
