#include "derivation/coupe_parametrique.hpp"

#include "definition/symboles.hpp"

namespace {

// Profondeurs tabulées au plus : au-delà, la dernière ligne sert de borne.
constexpr std::uint32_t PROFONDEUR_TABLE = 512;
constexpr double GRAND = 1e300;

bool crochet(NomModule n) { return n < 256 && symbole(static_cast<char>(n)).crochet != Crochet::aucun; }

}  // namespace

IndependanceParam::IndependanceParam(const Regles& g, std::uint32_t niveau) {
  const LSysteme& l = *g.l;
  // r = 0 : tout module sauf les crochets. Ensuite un module l'est si le
  // module lui-même (qu'aucune production ne prendrait) et chacune de ses
  // productions le sont : la suite décroît, elle se stabilise.
  std::vector<bool> e(NOMS_MODULES);
  for (NomModule n = 0; n < NOMS_MODULES; ++n) e[n] = !crochet(n);
  equilibres_.push_back(e);
  for (std::uint32_t r = 1; r <= niveau; ++r) {
    const std::vector<bool>& avant = equilibres_.back();
    std::vector<bool> ligne(NOMS_MODULES);
    for (NomModule n = 0; n < NOMS_MODULES; ++n) {
      bool ok = avant[n];
      for (std::uint32_t k = 0; ok && k < g.nombre[n]; ++k) {
        int ouverts = 0;
        for (const ModuleEcrit& m : l.productions[g.ordre[g.premiere[n] + k]].successeur) {
          if (m.nom == '[') {
            ++ouverts;
          } else if (m.nom == ']') {
            if (--ouverts < 0) ok = false;
          } else if (!avant[m.nom]) {
            ok = false;
          }
          if (!ok) break;
        }
        ok = ok && ouverts == 0;
      }
      ligne[n] = ok;
    }
    const bool stable = ligne == avant;
    equilibres_.push_back(std::move(ligne));
    if (stable) break;
  }
  // Modules : r = 0, un chacun ; puis le plus long des successeurs.
  modules_.push_back(std::vector<double>(NOMS_MODULES, 1.0));
  for (std::uint32_t r = 1; r <= niveau && r < PROFONDEUR_TABLE; ++r) {
    const std::vector<double>& avant = modules_.back();
    std::vector<double> ligne(NOMS_MODULES);
    for (NomModule n = 0; n < NOMS_MODULES; ++n) {
      double plus = avant[n];
      for (std::uint32_t k = 0; k < g.nombre[n]; ++k) {
        double s = 0;
        for (const ModuleEcrit& m : l.productions[g.ordre[g.premiere[n] + k]].successeur)
          s += avant[m.nom];
        plus = s > plus ? s : plus;
      }
      ligne[n] = plus < GRAND ? plus : GRAND;
    }
    const bool stable = ligne == avant;
    modules_.push_back(std::move(ligne));
    if (stable) break;
  }
}

std::uint32_t groupe_coupable(const IndependanceParam& ind, std::uint32_t niveau,
                              std::uint64_t grain, const Reserve& r) {
  const CadreParam& c = r.cadres.back();
  const std::uint32_t reste = niveau - c.profondeur;
  int ouverts = 0;
  double modules = 0;
  for (std::uint32_t i = c.suivant; i < c.fin; ++i) {
    const NomModule n = r.modules[i].nom;
    if (n == '[') {
      ++ouverts;
    } else if (n == ']') {
      if (--ouverts == 0)
        return modules + 1 < static_cast<double>(grain) ? 0 : i + 1 - c.suivant;
    } else if (!ind.equilibre(n, reste)) {
      return 0;
    }
    modules += ind.modules(n, reste);
  }
  return 0;
}

Reserve coupe(Reserve& r, std::uint32_t longueur) {
  Reserve suite = r;
  suite.cadres.back().suivant += longueur;
  CadreParam groupe = r.cadres.back();
  groupe.fin = groupe.suivant + longueur;
  r.cadres.assign(1, groupe);
  return suite;
}
