#include "derivation/coupe_parametrique.hpp"

#include "definition/symboles.hpp"
#include "derivation/coupe_commune.hpp"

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

// Le successeur suite donne sûrement une chaîne équilibrée si chacun de ses
// modules, à la profondeur d'avant, en donne une (avant) : lui-même
// équilibré en crochets et accolades, chaque autre module sûr.
bool sur(const std::vector<ModuleEcrit>& suite, const std::vector<bool>& avant) {
  if (!equilibree(suite)) return false;
  for (const ModuleEcrit& m : suite)
    if (!crochet(m.nom) && !accolade(m.nom) && !avant[m.nom]) return false;
  return true;
}

// r = 0 : tout module sauf les crochets et les accolades, et sauf ceux que
// l'homomorphisme trace en une image déséquilibrée (la tortue ne
// reviendrait pas, ou un polygone resterait ouvert). L'image se déroule sur
// maximum depth niveaux : un module l'est si lui-même (qu'aucune production
// ne prendrait) et chacune de ses images le sont, jusqu'à stabilité (la
// suite décroît).
std::vector<bool> equilibres_seuls(const LSysteme& l) {
  std::vector<bool> seul(NOMS_MODULES);
  for (NomModule n = 0; n < NOMS_MODULES; ++n) seul[n] = !crochet(n) && !accolade(n);
  std::vector<std::vector<bool>> images{seul};
  tire_jusqu_a_stabilite(images, l.profondeur_homomorphisme, UINT32_MAX,
                         [&](const std::vector<bool>& avant) {
                           std::vector<bool> ligne = seul;
                           for (const Production& h : l.homomorphisme)
                             if (!sur(h.successeur, avant)) ligne[h.nom] = false;
                           return ligne;
                         });
  return images.back();
}

// Vrai si la dérivation peut couper (un % dans l'axiome ou un successeur)
// et qu'un polygone s'ouvre quelque part (dérivation ou homomorphisme).
bool coupe_et_polygone(const LSysteme& l) {
  bool coupe = false, polygone = false;
  auto voit = [&](NomModule n, bool derivation) {
    coupe = coupe || (derivation && n == '%');
    polygone = polygone || n == '{';
  };
  for (const NomModule n : l.axiome.noms) voit(n, true);
  for (const Production& p : l.productions)
    for (const ModuleEcrit& m : p.successeur) voit(m.nom, true);
  for (const Production& p : l.homomorphisme)
    for (const ModuleEcrit& m : p.successeur) voit(m.nom, false);
  return coupe && polygone;
}

}  // namespace

IndependanceParam::IndependanceParam(const Regles& g, std::uint32_t niveau) {
  const LSysteme& l = *g.l;
  // Un crochet ou une accolade qu'une production ou l'homomorphisme
  // réécrit ne se trace plus tel quel : le groupe ne rend plus sûrement la
  // tortue comme il l'a prise. Rien ne se coupe alors.
  for (const NomModule n : {NomModule('['), NomModule(']'), NomModule('{'), NomModule('}')})
    if (g.derivation.nombre[n] || g.homomorphisme.nombre[n]) permise_ = false;
  // La coupe % efface le reste de sa branche, une accolade fermante
  // comprise : un polygone resterait ouvert après le groupe, et ses
  // sommets iraient à ce qu'un autre fil trace. Avec % et des polygones,
  // rien ne se coupe.
  if (coupe_et_polygone(l)) permise_ = false;
  // Les successeurs du nom n, dans l'ordre du fichier.
  auto pour_chaque_successeur = [&](NomModule n, auto&& f) {
    for (std::uint32_t k = 0; k < g.derivation.nombre[n]; ++k)
      f(l.productions[g.derivation.ordre[g.derivation.premiere[n] + k]].successeur);
  };
  // Puis, de même que pour l'homomorphisme, les productions.
  equilibres_.push_back(equilibres_seuls(l));
  tire_jusqu_a_stabilite(equilibres_, niveau, UINT32_MAX, [&](const std::vector<bool>& avant) {
    std::vector<bool> ligne(NOMS_MODULES);
    for (NomModule n = 0; n < NOMS_MODULES; ++n) {
      bool ok = avant[n];
      pour_chaque_successeur(
          n, [&](const std::vector<ModuleEcrit>& suite) { ok = ok && sur(suite, avant); });
      ligne[n] = ok;
    }
    return ligne;
  });
  // Modules : r = 0, un chacun ; puis le plus long des successeurs.
  modules_.push_back(std::vector<double>(NOMS_MODULES, 1.0));
  tire_jusqu_a_stabilite(modules_, niveau, PROFONDEUR_TABLE, [&](const std::vector<double>& avant) {
    std::vector<double> ligne(NOMS_MODULES);
    for (NomModule n = 0; n < NOMS_MODULES; ++n) {
      double plus = avant[n];
      pour_chaque_successeur(n, [&](const std::vector<ModuleEcrit>& suite) {
        double s = 0;
        for (const ModuleEcrit& m : suite) s += avant[m.nom];
        plus = s > plus ? s : plus;
      });
      ligne[n] = plus < GRAND ? plus : GRAND;
    }
    return ligne;
  });
}

std::uint32_t groupe_coupable(const IndependanceParam& ind, std::uint32_t niveau,
                              std::uint64_t grain, const Reserve& r) {
  if (!ind.permise()) return 0;
  const CadreParam& c = r.cadres.back();
  const std::uint32_t reste = niveau - c.profondeur;
  const ModuleOuvert* const m = r.modules.data() + c.suivant;
  int accolades = 0;
  const std::uint32_t longueur = mesure_groupe(
      c.fin - c.suivant, static_cast<double>(grain), [m](std::uint32_t i) { return m[i].nom; },
      [](NomModule n) {
        return n == '[' ? Crochet::ouvre : n == ']' ? Crochet::ferme : Crochet::aucun;
      },
      [&](NomModule n) {
        // Un polygone ouvert dans le groupe s'y ferme.
        if (accolade(n)) return (accolades += n == '{' ? 1 : -1) >= 0;
        return ind.equilibre(n, reste);
      },
      [&](NomModule n) { return ind.modules(n, reste); });
  return accolades != 0 ? 0 : longueur;
}

Reserve coupe(Reserve& r, std::uint32_t longueur) {
  Reserve suite = r;
  suite.cadres.back().suivant += longueur;
  CadreParam groupe = r.cadres.back();
  groupe.fin = groupe.suivant + longueur;
  r.cadres.assign(1, groupe);
  return suite;
}
