#include "derivation/coupe_parametrique.hpp"

#include "definition/symboles.hpp"

namespace {

// Profondeurs tabulées au plus : au-delà, la dernière ligne sert de borne.
constexpr std::uint32_t PROFONDEUR_TABLE = 512;
constexpr double GRAND = 1e300;

bool crochet(NomModule n) {
  return n < 256 && symbole(static_cast<char>(n)).crochet != Crochet::aucun;
}
bool accolade(NomModule n) { return n == '{' || n == '}'; }

// Crochets et accolades d'une suite de modules : aucun ne se ferme avant de
// s'ouvrir, tous se ferment.
bool equilibree(const std::vector<ModuleEcrit>& suite) {
  int crochets = 0, accolades = 0;
  for (const ModuleEcrit& m : suite) {
    crochets += m.nom == '[' ? 1 : m.nom == ']' ? -1 : 0;
    accolades += m.nom == '{' ? 1 : m.nom == '}' ? -1 : 0;
    if (crochets < 0 || accolades < 0) return false;
  }
  return crochets == 0 && accolades == 0;
}

}  // namespace

IndependanceParam::IndependanceParam(const Regles& g, std::uint32_t niveau) {
  const LSysteme& l = *g.l;
  // Un crochet ou une accolade qu'une production ou l'homomorphisme
  // réécrit ne se trace plus tel quel : le groupe ne rend plus sûrement la
  // tortue comme il l'a prise. Rien ne se coupe alors.
  for (const NomModule n : {NomModule('['), NomModule(']'), NomModule('{'), NomModule('}')})
    if (g.derivation.nombre[n] || g.homomorphisme.nombre[n]) permise_ = false;
  // r = 0 : tout module sauf les crochets et les accolades, et sauf ceux
  // que l'homomorphisme trace en une image déséquilibrée (la tortue ne
  // reviendrait pas, ou un polygone resterait ouvert). L'image se déroule
  // sur maximum depth niveaux : un module l'est si lui-même (qu'aucune
  // production ne prendrait) et chacune de ses images le sont, jusqu'à
  // stabilité (la suite décroît). Ensuite, de même pour les productions.
  std::vector<bool> seul(NOMS_MODULES);
  for (NomModule n = 0; n < NOMS_MODULES; ++n) seul[n] = !crochet(n) && !accolade(n);
  std::vector<bool> e = seul;
  for (std::uint32_t k = 0; k < l.profondeur_homomorphisme; ++k) {
    std::vector<bool> ligne = seul;
    for (const Production& h : l.homomorphisme) {
      bool ok = equilibree(h.successeur);
      for (std::size_t j = 0; ok && j < h.successeur.size(); ++j)
        ok =
            crochet(h.successeur[j].nom) || accolade(h.successeur[j].nom) || e[h.successeur[j].nom];
      if (!ok) ligne[h.nom] = false;
    }
    const bool stable = ligne == e;
    e = std::move(ligne);
    if (stable) break;
  }
  equilibres_.push_back(e);
  for (std::uint32_t r = 1; r <= niveau; ++r) {
    const std::vector<bool>& avant = equilibres_.back();
    std::vector<bool> ligne(NOMS_MODULES);
    for (NomModule n = 0; n < NOMS_MODULES; ++n) {
      bool ok = avant[n];
      for (std::uint32_t k = 0; ok && k < g.derivation.nombre[n]; ++k) {
        const std::vector<ModuleEcrit>& suite =
            l.productions[g.derivation.ordre[g.derivation.premiere[n] + k]].successeur;
        ok = equilibree(suite);
        for (std::size_t j = 0; ok && j < suite.size(); ++j)
          ok = crochet(suite[j].nom) || accolade(suite[j].nom) || avant[suite[j].nom];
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
      for (std::uint32_t k = 0; k < g.derivation.nombre[n]; ++k) {
        double s = 0;
        for (const ModuleEcrit& m :
             l.productions[g.derivation.ordre[g.derivation.premiere[n] + k]].successeur)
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
  if (!ind.permise()) return 0;
  const CadreParam& c = r.cadres.back();
  const std::uint32_t reste = niveau - c.profondeur;
  int ouverts = 0, accolades = 0;
  double modules = 0;
  for (std::uint32_t i = c.suivant; i < c.fin; ++i) {
    const NomModule n = r.modules[i].nom;
    if (n == '[') {
      ++ouverts;
    } else if (n == ']') {
      if (--ouverts == 0)
        return modules + 1 < static_cast<double>(grain) || accolades != 0 ? 0 : i + 1 - c.suivant;
    } else if (accolade(n)) {
      // Un polygone ouvert dans le groupe s'y ferme.
      if ((accolades += n == '{' ? 1 : -1) < 0) return 0;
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
