#include "derivation/contexte.hpp"

#include <algorithm>
#include <string>

#include "base/erreur.hpp"

namespace {

std::size_t octets(const Niveau& n) {
  return n.noms.capacity() * sizeof(NomModule) + n.nombres.capacity() +
         n.places.capacity() * sizeof(std::uint32_t) + n.valeurs.capacity() * sizeof(double) +
         n.lieux.capacity() * sizeof(std::uint64_t);
}

bool compte_dans(const std::vector<bool>& compte, NomModule n) {
  return compte.empty() || compte[n];
}

// Le niveau en construction. Chaque module passe par la coupe de "%" ; les
// tableaux grandissent de moitié, sans que les deux niveaux passent le
// permis.
struct Construction {
  Niveau n;
  bool lieux;
  std::uint32_t numero;   // le niveau construit
  std::size_t deja;       // ce que tient le niveau d'avant
  std::size_t permis;
  int saut = -1;          // après "%" : les "[" ouverts depuis ; -1 hors coupe

  template <class T>
  std::size_t plus(const std::vector<T>& v, std::size_t ajout) const {
    if (v.size() + ajout <= v.capacity()) return v.capacity();
    return std::max(v.size() + ajout, v.capacity() + v.capacity() / 2 + 64);
  }

  // De la place pour un module et ses k paramètres.
  void place(std::size_t k) {
    const std::size_t m = plus(n.noms, 1), v = plus(n.valeurs, k);
    if (m == n.noms.capacity() && v == n.valeurs.capacity()) return;
    // Pendant qu'un tableau grandit, l'ancien et le nouveau coexistent.
    const std::size_t apres = m * (sizeof(NomModule) + 1 + sizeof(std::uint32_t) +
                                   (lieux ? sizeof(std::uint64_t) : 0)) +
                              v * sizeof(double) + octets(n);
    if (deja + apres > permis) memoire_depassee(numero, n.taille(), deja + apres, permis);
    n.noms.reserve(m);
    n.nombres.reserve(m);
    n.places.reserve(m);
    if (lieux) n.lieux.reserve(m);
    n.valeurs.reserve(v);
  }

  // Le module entre-t-il dans le niveau ? Non s'il est coupé par un "%"
  // (ou en est un) ; le "]" qui ferme la branche coupée entre, lui.
  bool garde(NomModule nom) {
    if (saut >= 0) {
      if (nom == '[') {
        ++saut;
      } else if (nom == ']') {
        if (saut == 0) {
          saut = -1;
          return true;
        }
        --saut;
      }
      return false;
    }
    if (nom == '%') {
      saut = 0;
      return false;
    }
    return true;
  }

  // Ajoute un module ; ses k paramètres suivent par valeur().
  void ajoute(NomModule nom, std::uint8_t k, std::uint64_t lieu) {
    place(k);
    n.noms.push_back(nom);
    n.nombres.push_back(k);
    n.places.push_back(static_cast<std::uint32_t>(n.valeurs.size()));
    if (lieux) n.lieux.push_back(lieu);
  }
  void valeur(double v) { n.valeurs.push_back(v); }
};

// Vers la gauche du module i : les modules du motif, du dernier au premier.
bool gauche(const Niveau& n, const std::vector<std::uint32_t>& paires,
            const std::vector<bool>& compte, std::size_t i,
            const std::vector<ModuleMotif>& motif, double* parametres) {
  std::size_t fin = 0;
  for (const ModuleMotif& m : motif) fin += m.arite;
  std::size_t j = i;
  for (std::size_t k = motif.size(); k-- > 0;) {
    for (;;) {
      if (j == 0) return false;
      --j;
      const NomModule x = n.noms[j];
      if (x == ']') {
        // Toute la branche qu'il ferme est sautée.
        if (paires[j] == SANS_PAIRE) return false;
        j = paires[j];
      } else if (x != '[' && compte_dans(compte, x)) {
        break;
      }
    }
    if (n.noms[j] != motif[k].nom || n.nombres[j] != motif[k].arite) return false;
    fin -= motif[k].arite;
    std::copy_n(n.valeurs.data() + n.places[j], motif[k].arite, parametres + fin);
  }
  return true;
}

// Vers la droite du module i.
bool droite(const Niveau& n, const std::vector<std::uint32_t>& paires,
            const std::vector<bool>& compte, std::size_t i,
            const std::vector<ModuleMotif>& motif, double* parametres) {
  const std::size_t taille = n.taille();
  std::size_t j = i + 1, place = 0;
  for (const ModuleMotif& m : motif) {
    if (m.nom == ']') {
      // La fin de la branche courante, ses branches sautées.
      for (;;) {
        if (j >= taille) return false;
        const NomModule x = n.noms[j];
        if (x == ']') break;
        if (x == '[') {
          if (paires[j] == SANS_PAIRE) return false;
          j = paires[j];
        }
        ++j;
      }
      ++j;
      continue;
    }
    for (;;) {
      if (j >= taille) return false;
      const NomModule x = n.noms[j];
      if (x == ']') return false;  // la branche finit avant le motif
      if (x == '[') {
        if (m.nom == '[') break;
        // Une branche que le motif ne contient pas : sautée entière.
        if (paires[j] == SANS_PAIRE) return false;
        j = paires[j] + 1;
        continue;
      }
      if (compte_dans(compte, x)) break;
      ++j;
    }
    if (m.nom == '[') {
      ++j;
      continue;
    }
    if (n.noms[j] != m.nom || n.nombres[j] != m.arite) return false;
    std::copy_n(n.valeurs.data() + n.places[j], m.arite, parametres + place);
    place += m.arite;
    ++j;
  }
  return true;
}

}  // namespace

std::vector<std::uint32_t> paires(const Niveau& n) {
  std::vector<std::uint32_t> r(n.taille(), SANS_PAIRE);
  std::vector<std::uint32_t> ouverts;
  for (std::size_t i = 0; i < n.taille(); ++i) {
    if (n.noms[i] == '[') {
      ouverts.push_back(static_cast<std::uint32_t>(i));
    } else if (n.noms[i] == ']' && !ouverts.empty()) {
      r[i] = ouverts.back();
      r[ouverts.back()] = static_cast<std::uint32_t>(i);
      ouverts.pop_back();
    }
  }
  return r;
}

bool contextes(const Niveau& n, const std::vector<std::uint32_t>& paires,
               const std::vector<bool>& compte, std::size_t i, const Production& p,
               double* parametres) {
  std::size_t g = 0;
  for (const ModuleMotif& m : p.gauche) g += m.arite;
  return gauche(n, paires, compte, i, p.gauche, parametres) &&
         droite(n, paires, compte, i, p.droite, parametres + g);
}

void memoire_depassee(std::uint32_t niveau, std::size_t modules, std::size_t octets,
                      std::size_t permis) {
  echec("M\xE9moire insuffisante pour d\xE9river ce mod\xE8le : au niveau " +
        std::to_string(niveau) + ", plus de " + std::to_string(modules) + " modules (" +
        std::to_string(octets >> 20) + " Mo, " + std::to_string(permis >> 20) +
        " Mo permis)\n");
}

Niveau derive_niveaux(const Regles& g, std::uint64_t racine, std::size_t permis) {
  const LSysteme& l = *g.l;
  // La place des paramètres d'un module et de ses contextes.
  std::size_t formels = 256;
  for (const Production& p : l.productions) {
    std::size_t f = p.arite;
    for (const ModuleMotif& m : p.gauche) f += m.arite;
    for (const ModuleMotif& m : p.droite) f += m.arite;
    formels = std::max(formels, f);
  }
  std::vector<double> parametres(formels);

  Construction a{{}, g.lieux, 0, 0, permis};
  const ChaineModules& ax = l.axiome;
  for (std::size_t i = 0, v = 0; i < ax.noms.size(); v += ax.nombres[i], ++i) {
    if (!a.garde(ax.noms[i])) continue;
    a.ajoute(ax.noms[i], ax.nombres[i], g.lieux ? lieu_enfant(racine, i) : 0);
    for (std::size_t k = 0; k < ax.nombres[i]; ++k) a.valeur(ax.valeurs[v + k]);
  }
  Niveau courant = std::move(a.n);

  for (std::uint32_t niveau = 1; niveau <= l.longueur; ++niveau) {
    const std::vector<std::uint32_t> p = paires(courant);
    Construction c{{}, g.lieux, niveau, octets(courant) + p.capacity() * sizeof(std::uint32_t),
                   permis};
    for (std::size_t i = 0; i < courant.taille(); ++i) {
      const ModuleLivre m = courant.module(i);
      const Production* pr = nullptr;
      Contexte x{parametres.data(), m.lieu, 0};
      if (g.derivation.nombre[m.nom] != 0) {
        std::copy_n(m.parametres, m.nombre, parametres.data());
        pr = choisit(g.derivation, m.nom, m.nombre, x, [&](const Production& q, Contexte&) {
          return !q.contexte() ||
                 contextes(courant, p, l.compte, i, q, parametres.data() + m.nombre);
        });
      }
      if (!pr) {
        // Inchangé, avec son lieu.
        if (!c.garde(m.nom)) continue;
        c.ajoute(m.nom, static_cast<std::uint8_t>(m.nombre), m.lieu);
        for (std::uint32_t k = 0; k < m.nombre; ++k) c.valeur(m.parametres[k]);
        continue;
      }
      // Les paramètres sont tous calculés, même ceux d'un module coupé :
      // les tirages gardent leur rang.
      for (std::size_t k = 0; k < pr->successeur.size(); ++k) {
        const ModuleEcrit& e = pr->successeur[k];
        const bool garde = c.garde(e.nom);
        if (garde)
          c.ajoute(e.nom, static_cast<std::uint8_t>(e.parametres.size()),
                   g.lieux ? lieu_enfant(m.lieu, k) : 0);
        for (const Expression& v : e.parametres) {
          const double r = v.evalue(x);
          if (garde) c.valeur(r);
        }
      }
    }
    courant = std::move(c.n);
  }
  return courant;
}
