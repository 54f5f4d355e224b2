#include "derivation/niveau_partage.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>

#include "derivation/construction_niveau.hpp"
#include "derivation/voisins_partages.hpp"

namespace {

// Tranches par fil : assez pour que les fils finissent ensemble quand les
// modules coûtent inégalement.
constexpr std::size_t TRANCHES_PAR_FIL = 8;

struct TrancheNiveau {
  Construction c;
  int entree = -1;  // la coupe "%" où la tranche a commencé
  std::exception_ptr faute;
};

// Met les tranches bout à bout dans suivant, chacune recopiée (et rendue)
// par une tâche ; faux si la mémoire manque.
bool joint(std::vector<TrancheNiveau>& tr, std::size_t deja, std::size_t permis, bool lieux,
           const PartageNiveaux& t, Recyclage& r, Niveau& suivant) {
  const std::size_t m = tr.size();
  std::vector<std::size_t> modules(m + 1, 0), valeurs(m + 1, 0);
  std::size_t tenu = 0;
  for (std::size_t k = 0; k < m; ++k) {
    modules[k + 1] = modules[k] + tr[k].c.n.taille();
    valeurs[k + 1] = valeurs[k] + tr[k].c.n.valeurs.size();
    tenu += octets(tr[k].c.n);
  }
  const std::size_t total = modules[m];
  const std::size_t final = total * (OCTETS_MODULE + (lieux ? OCTETS_LIEU : 0)) + valeurs[m] * 8;
  // Le niveau rendu (compté dans deja) devient le nouveau, agrandi s'il le faut.
  const std::size_t libre = octets(r.libre);
  if (deja - libre + tenu + std::max(final, libre) > permis || valeurs[m] > UINT32_MAX)
    return false;
  suivant = std::move(r.libre);
  suivant.noms.resize(total);
  suivant.nombres.resize(total);
  suivant.places.resize(total);
  if (lieux) suivant.lieux.resize(total);
  suivant.valeurs.resize(valeurs[m]);
  t.taches(m, [&](std::size_t k) {
    Niveau& n = tr[k].c.n;
    const std::size_t a = modules[k];
    std::copy(n.noms.begin(), n.noms.end(), suivant.noms.data() + a);
    std::copy(n.nombres.begin(), n.nombres.end(), suivant.nombres.data() + a);
    if (lieux) std::copy(n.lieux.begin(), n.lieux.end(), suivant.lieux.data() + a);
    std::copy(n.valeurs.begin(), n.valeurs.end(), suivant.valeurs.data() + valeurs[k]);
    const auto decalage = static_cast<std::uint32_t>(valeurs[k]);
    std::transform(n.places.begin(), n.places.end(), suivant.places.data() + a,
                   [decalage](std::uint32_t p) { return p + decalage; });
  });
  // Les tableaux des tranches, vidés, resservent au pas suivant.
  r.tranches.resize(m);
  for (std::size_t k = 0; k < m; ++k) r.tranches[k] = std::move(tr[k].c.n);
  for (Niveau& n : r.tranches) vide(n);
  return true;
}

}  // namespace

std::size_t Recyclage::octets() const {
  std::size_t s = ::octets(libre) + voisins.octets();
  for (const Niveau& n : tranches) s += ::octets(n);
  return s;
}

bool pas_partage(const Regles& g, const Niveau& courant, PasVoisins pas, std::uint32_t numero,
                 std::size_t permis, std::size_t formels, double croissance,
                 const PartageNiveaux& t, Recyclage& r, Niveau& suivant) {
  const std::size_t n = courant.taille();
  if (n >= MODULES_VOISINS_PARTAGES) return false;
  const std::size_t m =
      std::max<std::size_t>(2, std::min<std::size_t>(std::size_t{t.fils} * TRANCHES_PAR_FIL,
                                                     n / std::max<std::size_t>(1, t.tranche)));
  // Ce que tiennent le niveau, les pas à tirer, les tableaux gardés du pas
  // d'avant.
  const std::size_t tableaux =
      (pas.droite + pas.fin + pas.suivant + pas.gauche) * n * sizeof(std::uint32_t);
  if (octets(courant) + r.octets() + tableaux > permis) return false;
  Voisins& v = r.voisins;
  voisins_partages(courant, g.l->compte, pas, m, t, v);
  // Les tableaux des tranches comptent dans leur construction.
  const std::size_t deja = octets(courant) + v.octets() + octets(r.libre);
  if (deja > permis) return false;
  std::atomic<std::size_t> commun{0};
  std::vector<TrancheNiveau> tr(m);
  r.tranches.resize(m);
  for (std::size_t k = 0; k < m; ++k) tr[k].c.n = std::move(r.tranches[k]);
  // La place des paramètres de chaque tranche, prise ici : les fils ne se
  // disputent pas le tas pour si peu.
  std::vector<double> parametres(m * formels);
  auto fait = [&](std::size_t k, int entree) {
    TrancheNiveau& x = tr[k];
    Niveau place = std::move(x.c.n);
    vide(place);
    x.c = Construction{std::move(place), g.lieux, numero, deja, permis, entree, &commun};
    x.entree = entree;
    x.faute = nullptr;
    const std::size_t a = n * k / m, b = n * (k + 1) / m;
    try {
      // La place d'avance, d'après la croissance du pas d'avant : une
      // tranche ne s'agrandit guère, ni ne recopie ses tableaux.
      x.c.reserve(static_cast<std::size_t>(static_cast<double>(b - a) * croissance) + 64,
                  static_cast<std::size_t>(static_cast<double>(courant.valeurs.size()) *
                                           croissance / static_cast<double>(m)) +
                      64);
      reecrit_tranche<false>(g, courant, v, a, b, parametres.data() + k * formels, x.c);
    } catch (...) {
      x.faute = std::current_exception();
    }
  };
  t.taches(m, [&](std::size_t k) { fait(k, -1); });
  // Une tranche qui commence dans la coupe d'un "%" de celle d'avant se
  // refait depuis cette coupe.
  for (std::size_t k = 1; k < m; ++k)
    if (!tr[k - 1].faute && tr[k - 1].c.saut != tr[k].entree) fait(k, tr[k - 1].c.saut);
  for (const TrancheNiveau& x : tr)
    if (x.faute) return false;
  return joint(tr, deja, permis, g.lieux, t, r, suivant);
}
