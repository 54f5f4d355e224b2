#include "derivation/partage_cpfg.hpp"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstring>
#include <functional>
#include <thread>

#include "base/flux.hpp"

// Des fils gardés d'un pas à l'autre : chacun attend le départ, fait sa
// part du travail (son rang), puis l'arrivée.
struct EquipeCpfg {
  explicit EquipeCpfg(unsigned n) : depart(n), milieu(n), arrivee(n) {
    try {
      for (unsigned k = 1; k < n; ++k)
        fils.emplace_back([this, k] {
          for (;;) {
            depart.arrive_and_wait();
            if (fin) return;
            travail(k);
            arrivee.arrive_and_wait();
          }
        });
    } catch (...) {
      // Un fil refusé (la mémoire) : ceux qui attendent sont libérés.
      fin = true;
      for (std::size_t k = fils.size() + 1; k < n; ++k) (void)depart.arrive();
      depart.arrive_and_wait();
      for (std::thread& f : fils) f.join();
      throw;
    }
  }
  ~EquipeCpfg() {
    fin = true;
    depart.arrive_and_wait();
    for (std::thread& f : fils) f.join();
  }
  EquipeCpfg(const EquipeCpfg&) = delete;
  EquipeCpfg& operator=(const EquipeCpfg&) = delete;
  void lance(std::function<void(unsigned)> t) {
    travail = std::move(t);
    depart.arrive_and_wait();
    travail(0);
    arrivee.arrive_and_wait();
  }
  std::barrier<> depart, milieu, arrivee;
  std::function<void(unsigned)> travail;
  bool fin = false;
  std::vector<std::thread> fils;
};

namespace {

constexpr std::uint8_t EFFETS = TIRE | ECRIT_G | IMPRIME;

// Un programme sans effet hors de son fil ; ecrites : les locales déjà
// écrites dans cet usage, complétées.
bool programme_sur(const Programme& p, std::vector<bool>& ecrites) {
  bool saut = false;
  for (const Instruction& k : p.code) {
    if ((decrit(k.op).drapeaux & EFFETS) || k.op == Op::FUNC || k.op == Op::COURBE) return false;
    if (k.op == Op::LOCALE && (k.n >= ecrites.size() || !ecrites[k.n])) return false;
    if (k.op == Op::RANGE_L && !saut && k.n < ecrites.size()) ecrites[k.n] = true;
    if (decrit(k.op).drapeaux & SAUTE) saut = true;
  }
  return true;
}

bool production_sure(const ProductionCpfg& p) {
  std::vector<bool> ecrites(p.locales, false);
  for (const auto* x : {&p.pre, &p.condition, &p.post})
    if (*x && !programme_sur(**x, ecrites)) return false;
  for (const ModuleEcritCpfg& m : p.successeur)
    for (const Programme& x : m.parametres)
      if (!programme_sur(x, ecrites)) return false;
  return true;
}

// La fin de la coupe du "%" en i : le "]" de sa branche, ou le bout.
std::size_t fin_de_coupe(const ChaineCpfg& a, std::size_t i) {
  std::size_t profondeur = 0;
  for (; i < a.symboles.size(); ++i) {
    if (a.symboles[i] == '[') ++profondeur;
    if (a.symboles[i] == ']' && profondeur-- == 0) break;
  }
  return i;
}

// Les limites des morceaux : à parts égales, poussées hors des coupes.
std::vector<std::size_t> limites(const ChaineCpfg& a, std::size_t morceaux) {
  const std::size_t n = a.symboles.size();
  std::vector<std::size_t> b(morceaux + 1);
  for (std::size_t k = 0; k <= morceaux; ++k) b[k] = n * k / morceaux;
  const unsigned char* s = a.symboles.data();
  std::size_t k = 1;
  for (const void* q = std::memchr(s, '%', n); q && k < morceaux;) {
    const auto i = static_cast<std::size_t>(static_cast<const unsigned char*>(q) - s);
    const std::size_t j = fin_de_coupe(a, i);
    while (k < morceaux && b[k] <= i) ++k;
    for (std::size_t m = k; m < morceaux && b[m] < j; ++m) b[m] = j;
    q = j < n ? std::memchr(s + j, '%', n - j) : nullptr;
  }
  return b;
}

// Place pour total modules et valeurs dans c, si le budget le permet.
bool place(const EtatCpfg& e, ChaineCpfg& c, std::size_t modules, std::size_t valeurs) {
  if (e.budget && e.budget->tenu &&
      (modules > c.symboles.capacity() || valeurs > c.valeurs.capacity())) {
    const std::size_t octets = 2 * std::max(modules, c.symboles.capacity()) +
                               sizeof(float) * std::max(valeurs, c.valeurs.capacity());
    if (budget_depasse(*e.budget, octets)) return false;
  }
  // Ce qui reste du pas d'avant est écrasé : rien à remettre à zéro.
  c.symboles.resize(modules);
  c.nombres.resize(modules);
  c.valeurs.resize(valeurs);
  return true;
}

// Le morceau [debut, fin) de p.avant réécrit dans sortie ; faux s'il a
// averti ou échoué. Rien n'en sort : une exception, dans un fil, arrêterait
// tout.
bool reecrit_un(const PasPrepare& p, const EtatCpfg& e, std::size_t debut, std::size_t fin,
                std::size_t v, ChaineCpfg& sortie) noexcept {
  // Le morceau à ce fil pendant l'écriture : les têtes des tableaux de deux
  // fils voisins ne partagent pas une ligne du cache.
  ChaineCpfg c;
  std::swap(c, sortie);
  bool reussi = false;
  try {
    c.symboles.clear();
    c.nombres.clear();
    c.valeurs.clear();
    Flux avertis(-1, 256);
    EtatCpfg x = e;
    // Sans avertissements à dire, rien à retenir.
    if (x.hote.avertissements) x.hote.avertissements = &avertis;
    x.sortie = nullptr;
    reecrit_morceau(p, x, debut, fin, v, c);
    reussi = avertis.octets() == 0;
  } catch (...) {
  }
  std::swap(c, sortie);
  return reussi;
}

}  // namespace

bool partageable_cpfg(const LSystemeCpfg& l) {
  if (l.graine) return false;
  for (const ProductionCpfg& p : l.productions.productions)
    if (p.predecesseur.size() != 1 || p.predecesseur[0].symbole == '%' || !production_sure(p))
      return false;
  for (const ProductionCpfg& p : l.decomposition.productions)
    if (!production_sure(p)) return false;
  return true;
}

bool reecrit_partage(const PasPrepare& p, const EtatCpfg& e, ChaineCpfg& apres, PartageCpfg& t) {
  const ChaineCpfg& a = *p.avant;
  const std::size_t n = a.symboles.size();
  // Quatre morceaux par fil au plus, d'un grain au moins chacun.
  const std::size_t m =
      std::min<std::size_t>(std::size_t{4} * t.fils, n / std::max<std::size_t>(t.grain, 1));
  if (m < 2) return false;
  // Un seul fil désormais : les morceaux et les fils (leurs piles comptent
  // dans la mémoire tenue) rendus avant que le pas se refasse.
  const auto refait = [&t] {
    t.seul = true;
    t.morceaux = {};
    t.equipe.reset();
    return false;
  };
  if (!t.equipe) try {
      t.equipe = std::make_shared<EquipeCpfg>(t.fils);
    } catch (...) {
      return refait();
    }
  const std::vector<std::size_t> b = limites(a, m);
  t.morceaux.resize(m);
  std::vector<std::size_t> sommes(m + 1, 0);
  std::vector<char> rate(m, 0);
  // Les morceaux pris l'un après l'autre par le premier fil libre : un fil
  // que le système retarde n'attarde pas tout le pas.
  std::atomic<std::size_t> suivant{0};
  t.equipe->lance([&](unsigned f) {
    for (std::size_t k = f; k < m; k += t.fils)
      for (std::size_t i = b[k]; i < b[k + 1]; ++i) sommes[k + 1] += a.nombres[i];
    t.equipe->milieu.arrive_and_wait();
    for (std::size_t k; (k = suivant.fetch_add(1)) < m;) {
      std::size_t v = 0;
      for (std::size_t j = 0; j <= k; ++j) v += sommes[j];
      rate[k] = reecrit_un(p, e, b[k], b[k + 1], v, t.morceaux[k]) ? 0 : 1;
    }
  });
  if (std::find(rate.begin(), rate.end(), 1) != rate.end()) return refait();
  std::vector<std::size_t> modules(m + 1, 0), valeurs(m + 1, 0);
  for (std::size_t k = 0; k < m; ++k) {
    modules[k + 1] = modules[k] + t.morceaux[k].symboles.size();
    valeurs[k + 1] = valeurs[k] + t.morceaux[k].valeurs.size();
  }
  if (!place(e, apres, modules[m], valeurs[m])) return refait();
  t.equipe->lance([&](unsigned f) {
    for (std::size_t k = f; k < m; k += t.fils) {
      const ChaineCpfg& c = t.morceaux[k];
      std::copy(c.symboles.begin(), c.symboles.end(), apres.symboles.data() + modules[k]);
      std::copy(c.nombres.begin(), c.nombres.end(), apres.nombres.data() + modules[k]);
      std::copy(c.valeurs.begin(), c.valeurs.end(), apres.valeurs.data() + valeurs[k]);
    }
  });
  return true;
}
