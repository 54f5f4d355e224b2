#include "definition/proches.hpp"

#include <algorithm>

std::size_t distance_mots(std::string_view a, std::string_view b, bool casse) {
  auto car = [casse](char c) {
    return !casse && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  // Trois lignes de la table : d[i][j] est la distance des i premiers
  // caractères de a aux j premiers de b.
  const std::size_t m = b.size();
  std::vector<std::size_t> avant(m + 1), prec(m + 1), cour(m + 1);
  for (std::size_t j = 0; j <= m; ++j) prec[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    cour[0] = i;
    for (std::size_t j = 1; j <= m; ++j) {
      const bool egaux = car(a[i - 1]) == car(b[j - 1]);
      cour[j] = std::min({prec[j] + 1, cour[j - 1] + 1, prec[j - 1] + (egaux ? 0 : 1)});
      if (i > 1 && j > 1 && car(a[i - 1]) == car(b[j - 2]) && car(a[i - 2]) == car(b[j - 1]))
        cour[j] = std::min(cour[j], avant[j - 2] + 1);
    }
    avant.swap(prec);
    prec.swap(cour);
  }
  return prec[m];
}

Proches mots_proches(std::string_view mot, std::span<const std::string_view> connus, bool casse) {
  Proches r;
  r.distance = 3;
  for (std::string_view c : connus) {
    // Plus de deux caractères de différence de longueur : loin, sans calcul
    // (une ligne de dix mégaoctets n'a qu'un mot).
    if (mot.size() > c.size() + 2 || c.size() > mot.size() + 2) continue;
    const std::size_t d = distance_mots(mot, c, casse);
    if (d > 2 || (d > 0 && d >= mot.size()) || d > r.distance) continue;
    if (d < r.distance) r.mots.clear();
    r.distance = d;
    r.mots.push_back(c);
  }
  return r;
}

std::string voulez_vous_dire(const std::vector<std::string_view>& mots) {
  std::string r = "voulez-vous dire ";
  for (std::size_t k = 0; k < mots.size(); ++k) {
    if (k > 0) r += k + 1 == mots.size() ? " ou " : ", ";
    r += mots[k];
  }
  return r + " ?";
}
