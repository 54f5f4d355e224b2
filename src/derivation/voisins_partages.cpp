#include "derivation/voisins_partages.hpp"

#include <algorithm>

namespace {

// Une case en attente tient l'indice de la case dont elle prendra la valeur.
constexpr std::uint32_t ATTENTE = 0x80000000u;
bool attend(std::uint32_t v) { return v != SANS_VOISIN && (v & ATTENTE) != 0; }

// Par nom, compte-t-il dans un contexte : un octet chacun, lu plus vite
// qu'un bit de std::vector<bool> dans les boucles des tranches.
using Compte = std::vector<char>;
bool compte_dans(const Compte& compte, NomModule n) { return compte[n] != 0; }

// Un tableau gardé du pas d'avant porté à n cases, vidé d'abord : il n'a
// rien à recopier ; s'il grandit, de moitié en plus, pour servir encore au
// pas suivant sans pages neuves.
void taille_neuve(Tableau<std::uint32_t>& t, std::size_t n) {
  t.clear();
  if (t.capacity() < n) t.reserve(n + n / 2);
  t.resize(n);
}

struct Bornes {
  std::size_t n, m;
  std::size_t debut(std::size_t k) const { return n * k / m; }
  std::size_t fin(std::size_t k) const { return n * (k + 1) / m; }
};

enum class Sorte { droite, fin, suivant };

// Le pas à droite de la sorte S depuis j, lu dans une tranche qui finit à
// b : au-delà, en attente de la case j.
template <Sorte S>
std::uint32_t lit(const Niveau& n, const Tableau<std::uint32_t>& t, std::size_t j, std::size_t b) {
  if (j >= n.taille()) return SANS_VOISIN;
  if (n.noms[j] == ']') return S == Sorte::droite ? SANS_VOISIN : static_cast<std::uint32_t>(j);
  return j >= b ? ATTENTE | static_cast<std::uint32_t>(j) : t[j];
}

// Comme tire (derivation/contexte), sur la tranche [a, b).
template <Sorte S>
void tire_tranche(const Niveau& n, const Compte& compte, Tableau<std::uint32_t>& t, std::size_t a,
                  std::size_t b, std::vector<std::uint32_t>& attente) {
  for (std::size_t j = b; j-- > a;) {
    const NomModule x = n.noms[j];
    if (x == ']') continue;
    if (x == '[') {
      if (S == Sorte::suivant)
        t[j] = static_cast<std::uint32_t>(j);
      else
        t[j] = t[j] == SANS_PAIRE ? SANS_VOISIN : lit<S>(n, t, t[j] + 1, b);
    } else if (S != Sorte::fin && compte_dans(compte, x)) {
      t[j] = static_cast<std::uint32_t>(j);
    } else {
      t[j] = lit<S>(n, t, j + 1, b);
    }
    if (attend(t[j])) attente.push_back(static_cast<std::uint32_t>(j));
  }
}

// Comme passe, case après case, sur la tranche [a, b).
void passe_tranche(const Niveau& n, const Compte& compte, Tableau<std::uint32_t>& t, std::size_t a,
                   std::size_t b, std::vector<std::uint32_t>& attente) {
  auto lit_gauche = [&](std::size_t j) {
    return j < a ? ATTENTE | static_cast<std::uint32_t>(j) : t[j];
  };
  for (std::size_t j = a; j < b; ++j) {
    const NomModule x = n.noms[j];
    if (x == ']')
      t[j] = t[j] == SANS_PAIRE ? SANS_VOISIN : lit_gauche(t[j]);
    else if (x != '[' && compte_dans(compte, x))
      t[j] = static_cast<std::uint32_t>(j);
    else
      t[j] = j == 0 ? SANS_VOISIN : lit_gauche(j - 1);
    if (attend(t[j])) attente.push_back(static_cast<std::uint32_t>(j));
  }
}

}  // namespace

void paires_partagees(const Niveau& n, std::size_t m, const PartageNiveaux& t,
                      Tableau<std::uint32_t>& r) {
  const Bornes b{n.taille(), m};
  taille_neuve(r, n.taille());
  // Chaque tranche apparie ses crochets ; restent ses "]" et ses "[" seuls,
  // appariés ensuite dans l'ordre, comme la pile d'un seul fil.
  std::vector<std::vector<std::uint32_t>> fermants(m), ouvrants(m);
  t.taches(m, [&](std::size_t k) {
    std::vector<std::uint32_t>& ouverts = ouvrants[k];
    for (std::size_t i = b.debut(k); i < b.fin(k); ++i) {
      r[i] = SANS_PAIRE;
      if (n.noms[i] == '[') {
        ouverts.push_back(static_cast<std::uint32_t>(i));
      } else if (n.noms[i] == ']') {
        if (ouverts.empty()) {
          fermants[k].push_back(static_cast<std::uint32_t>(i));
          continue;
        }
        r[i] = ouverts.back();
        r[ouverts.back()] = static_cast<std::uint32_t>(i);
        ouverts.pop_back();
      }
    }
  });
  std::vector<std::uint32_t> pile;
  for (std::size_t k = 0; k < m; ++k) {
    for (const std::uint32_t f : fermants[k]) {
      if (pile.empty()) break;
      r[f] = pile.back();
      r[pile.back()] = f;
      pile.pop_back();
    }
    pile.insert(pile.end(), ouvrants[k].begin(), ouvrants[k].end());
  }
}

void voisins_partages(const Niveau& n, const std::vector<bool>& tous, PasVoisins pas, std::size_t m,
                      const PartageNiveaux& t, Voisins& v) {
  Compte compte(NOMS_MODULES, 1);
  for (std::size_t x = 0; x < tous.size() && x < compte.size(); ++x) compte[x] = tous[x] ? 1 : 0;
  const Bornes b{n.taille(), m};
  v.gauche = pas.gauche ? &Voisins::gauches : nullptr;
  Tableau<std::uint32_t>().swap(v.seul);
  std::vector<Tableau<std::uint32_t> Voisins::*> tableaux;
  std::vector<Sorte> sortes;
  if (pas.droite) tableaux.push_back(&Voisins::droite), sortes.push_back(Sorte::droite);
  if (pas.fin) tableaux.push_back(&Voisins::fin), sortes.push_back(Sorte::fin);
  if (pas.suivant) tableaux.push_back(&Voisins::suivant), sortes.push_back(Sorte::suivant);
  if (pas.gauche) tableaux.push_back(&Voisins::gauches);
  const std::size_t q = tableaux.size();
  if (q == 0) return;
  // Les paires dans le dernier tableau ; chaque tâche en copie une tranche
  // dans les autres, puis l'y tire, le dernier en dernier : une tranche
  // n'est lue du niveau qu'une fois, ses tableaux restent en cache.
  Tableau<std::uint32_t>& p = v.*tableaux.back();
  paires_partagees(n, m, t, p);
  for (std::size_t j = 0; j + 1 < q; ++j) {
    taille_neuve(v.*tableaux[j], n.taille());
  }
  std::vector<std::vector<std::uint32_t>> attentes(q * m);
  t.taches(m, [&](std::size_t k) {
    const std::size_t a = b.debut(k), f = b.fin(k);
    for (std::size_t j = 0; j + 1 < q; ++j)
      std::copy(p.data() + a, p.data() + f, (v.*tableaux[j]).data() + a);
    for (std::size_t j = 0; j < q; ++j) {
      Tableau<std::uint32_t>& x = v.*tableaux[j];
      std::vector<std::uint32_t>& att = attentes[j * m + k];
      if (j == sortes.size())
        passe_tranche(n, compte, x, a, f, att);
      else if (sortes[j] == Sorte::droite)
        tire_tranche<Sorte::droite>(n, compte, x, a, f, att);
      else if (sortes[j] == Sorte::fin)
        tire_tranche<Sorte::fin>(n, compte, x, a, f, att);
      else
        tire_tranche<Sorte::suivant>(n, compte, x, a, f, att);
    }
  });
  // Les attentes : vers la droite, des dernières tranches aux premières ;
  // vers la gauche, des premières aux dernières.
  for (std::size_t j = 0; j < q; ++j) {
    Tableau<std::uint32_t>& x = v.*tableaux[j];
    const bool droite = j < sortes.size();
    for (std::size_t i = 0; i < m; ++i)
      for (const std::uint32_t c : attentes[j * m + (droite ? m - 1 - i : i)])
        x[c] = x[x[c] & ~ATTENTE];
  }
}
