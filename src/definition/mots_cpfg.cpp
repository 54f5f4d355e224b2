/*
 * Splits the line by alternating two searches, next non-blank then next blank, so no word is
 * empty.
 */
#include "definition/mots_cpfg.hpp"

#include <algorithm>

std::vector<MotCpfg> mots_cpfg(const std::string& l) {
  std::vector<MotCpfg> m;
  std::size_t k = 0;
  while ((k = l.find_first_not_of(" \t", k)) != std::string::npos) {
    // The last word has no blank after it: npos is brought down to the line's length.
    const std::size_t fin = std::min(l.find_first_of(" \t", k), l.size());
    m.push_back({k, l.substr(k, fin - k)});
    k = fin;
  }
  return m;
}
