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
  std::uint32_t numero;  // le niveau construit
  std::size_t deja;      // ce que tient le niveau d'avant
  std::size_t permis;
  int saut = -1;  // après "%" : les "[" ouverts depuis ; -1 hors coupe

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
    const std::size_t apres =
        m * (sizeof(NomModule) + 1 + sizeof(std::uint32_t) + (lieux ? sizeof(std::uint64_t) : 0)) +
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

enum class Sorte { droite, fin, suivant };

// Le pas à droite de la sorte S depuis j ; la case d'un "]" tient sa
// paire, son pas se lit à son nom.
template <Sorte S>
std::uint32_t pas_droite(const Niveau& n, const std::vector<std::uint32_t>& t, std::size_t j) {
  if (j >= n.taille()) return SANS_VOISIN;
  if (n.noms[j] == ']') return S == Sorte::droite ? SANS_VOISIN : static_cast<std::uint32_t>(j);
  return t[j];
}

// Tire en place, de droite à gauche, les pas de la sorte S dans t, qui
// tient les paires : la case d'un "[" se lit avant d'être écrite, et ce
// qui suit son "]" est déjà tiré.
template <Sorte S>
void tire(const Niveau& n, const std::vector<bool>& compte, std::vector<std::uint32_t>& t) {
  for (std::size_t j = n.taille(); j-- > 0;) {
    const NomModule x = n.noms[j];
    if (x == ']') continue;
    if (x == '[') {
      if (S == Sorte::suivant)
        t[j] = static_cast<std::uint32_t>(j);
      else
        t[j] = t[j] == SANS_PAIRE ? SANS_VOISIN : pas_droite<S>(n, t, t[j] + 1);
    } else if (S != Sorte::fin && compte_dans(compte, x)) {
      t[j] = static_cast<std::uint32_t>(j);
    } else {
      t[j] = pas_droite<S>(n, t, j + 1);
    }
  }
}

// Vers la gauche du module i : les modules du motif, du dernier au premier.
bool gauche(const Niveau& n, const Voisins& v, std::size_t i, const std::vector<ModuleMotif>& motif,
            double* parametres) {
  // Sans contexte gauche, les pas à gauche n'existent pas (v.gauche nul).
  if (motif.empty()) return true;
  const std::vector<std::uint32_t>& t = v.*v.gauche;
  std::size_t fin = 0;
  for (const ModuleMotif& m : motif) fin += m.arite;
  std::size_t j = i;
  for (std::size_t k = motif.size(); k-- > 0;) {
    if (j == 0 || t[j - 1] == SANS_VOISIN) return false;
    j = t[j - 1];
    if (n.noms[j] != motif[k].nom || n.nombres[j] != motif[k].arite) return false;
    fin -= motif[k].arite;
    std::copy_n(n.valeurs.data() + n.places[j], motif[k].arite, parametres + fin);
  }
  return true;
}

// Vers la droite du module i.
bool droite(const Niveau& n, const Voisins& v, std::size_t i, const std::vector<ModuleMotif>& motif,
            double* parametres) {
  std::size_t j = i + 1, place = 0;
  for (const ModuleMotif& m : motif) {
    if (m.nom == ']') {
      // La fin de la branche courante, ses branches sautées.
      const std::uint32_t r = pas_droite<Sorte::fin>(n, v.fin, j);
      if (r == SANS_VOISIN) return false;
      j = r + 1;
      continue;
    }
    if (m.nom == '[') {
      // Le prochain crochet ou module qui compte ; un "]" : la branche
      // finit avant le motif.
      const std::uint32_t r = pas_droite<Sorte::suivant>(n, v.suivant, j);
      if (r == SANS_VOISIN || n.noms[r] == ']') return false;
      j = r + 1;
      continue;
    }
    const std::uint32_t r = pas_droite<Sorte::droite>(n, v.droite, j);
    if (r == SANS_VOISIN) return false;
    j = r;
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

std::size_t Voisins::octets() const {
  return (droite.capacity() + fin.capacity() + suivant.capacity() + seul.capacity()) *
         sizeof(std::uint32_t);
}

PasVoisins pas_voisins(const std::vector<Production>& productions) {
  PasVoisins r;
  for (const Production& p : productions) {
    r.gauche = r.gauche || !p.gauche.empty();
    for (const ModuleMotif& m : p.droite) {
      r.fin = r.fin || m.nom == ']';
      r.suivant = r.suivant || m.nom == '[';
      r.droite = r.droite || (m.nom != '[' && m.nom != ']');
    }
  }
  return r;
}

Voisins voisins(const Niveau& n, const std::vector<bool>& compte, PasVoisins pas) {
  using Tableau = std::vector<std::uint32_t> Voisins::*;
  Voisins v;
  Tableau tableaux[3];
  int k = 0;
  if (pas.droite) tableaux[k++] = &Voisins::droite;
  if (pas.fin) tableaux[k++] = &Voisins::fin;
  if (pas.suivant) tableaux[k++] = &Voisins::suivant;
  if (pas.gauche) v.gauche = k > 0 ? tableaux[0] : &Voisins::seul;
  if (k == 0 && !pas.gauche) return v;
  // Chaque tableau part des paires : les autres d'une copie, le premier
  // (ou celui des seuls pas à gauche) des paires mêmes.
  std::vector<std::uint32_t> p = paires(n);
  for (int t = k; t-- > 1;) v.*tableaux[t] = p;
  v.*(k > 0 ? tableaux[0] : &Voisins::seul) = std::move(p);
  if (pas.droite) tire<Sorte::droite>(n, compte, v.droite);
  if (pas.fin) tire<Sorte::fin>(n, compte, v.fin);
  if (pas.suivant) tire<Sorte::suivant>(n, compte, v.suivant);
  return v;
}

void passe(Voisins& v, const Niveau& n, const std::vector<bool>& compte, std::size_t j) {
  if (!v.gauche) return;
  std::vector<std::uint32_t>& t = v.*v.gauche;
  const NomModule x = n.noms[j];
  if (x == ']') {
    // Toute la branche qu'il ferme est sautée : le pas de son "[", qui est
    // celui d'avant la branche.
    t[j] = t[j] == SANS_PAIRE ? SANS_VOISIN : t[t[j]];
  } else if (x != '[' && compte_dans(compte, x)) {
    t[j] = static_cast<std::uint32_t>(j);
  } else {
    t[j] = j == 0 ? SANS_VOISIN : t[j - 1];
  }
}

bool contextes(const Niveau& n, const Voisins& v, std::size_t i, const Production& p,
               double* parametres) {
  std::size_t g = 0;
  for (const ModuleMotif& m : p.gauche) g += m.arite;
  return gauche(n, v, i, p.gauche, parametres) && droite(n, v, i, p.droite, parametres + g);
}

void memoire_depassee(std::uint32_t niveau, std::size_t modules, std::size_t octets,
                      std::size_t permis) {
  echec("M\xE9moire insuffisante pour d\xE9river ce mod\xE8le : au niveau " +
        std::to_string(niveau) + ", plus de " + std::to_string(modules) + " modules (" +
        std::to_string(octets >> 20) + " Mo, " + std::to_string(permis >> 20) + " Mo permis)\n");
}

DerivationNiveaux::DerivationNiveaux(const Regles& g, std::uint64_t racine, std::size_t permis)
    : g_(g), permis_(permis), pas_(pas_voisins(g.l->productions)) {
  const LSysteme& l = *g.l;
  // La place des paramètres d'un module et de ses contextes.
  std::size_t formels = 256;
  for (const Production& p : l.productions) {
    std::size_t f = p.arite;
    for (const ModuleMotif& m : p.gauche) f += m.arite;
    for (const ModuleMotif& m : p.droite) f += m.arite;
    formels = std::max(formels, f);
  }
  parametres_.resize(formels);
  Construction a{{}, g.lieux, 0, 0, permis};
  const ChaineModules& ax = l.axiome;
  for (std::size_t i = 0, v = 0; i < ax.noms.size(); v += ax.nombres[i], ++i) {
    if (!a.garde(ax.noms[i])) continue;
    a.ajoute(ax.noms[i], ax.nombres[i], g.lieux ? lieu_enfant(racine, i) : 0);
    for (std::size_t k = 0; k < ax.nombres[i]; ++k) a.valeur(ax.valeurs[v + k]);
  }
  courant_ = std::move(a.n);
}

void DerivationNiveaux::pas() {
  const LSysteme& l = *g_.l;
  const Regles& g = g_;
  const Niveau& courant = courant_;
  double* const parametres = parametres_.data();
  Voisins v = voisins(courant, l.compte, pas_);
  Construction c{{}, g.lieux, numero_ + 1, octets(courant) + v.octets(), permis_};
  for (std::size_t i = 0; i < courant.taille(); ++i) {
    if (i > 0) passe(v, courant, l.compte, i - 1);
    const ModuleLivre m = courant.module(i);
    const Production* pr = nullptr;
    Contexte x{parametres, m.lieu, 0};
    if (g.derivation.nombre[m.nom] != 0) {
      std::copy_n(m.parametres, m.nombre, parametres);
      pr = choisit(g.derivation, m.nom, m.nombre, x, [&](const Production& q, Contexte&) {
        return !q.contexte() || contextes(courant, v, i, q, parametres + m.nombre);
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
      for (const Expression& ex : e.parametres) {
        const double r = ex.evalue(x);
        if (garde) c.valeur(r);
      }
    }
  }
  courant_ = std::move(c.n);
  ++numero_;
}

Niveau derive_niveaux(const Regles& g, std::uint64_t racine, std::size_t permis,
                      const EntrePas& entre) {
  DerivationNiveaux d(g, racine, permis);
  while (!d.fini()) {
    d.pas();
    if (entre) entre(d.numero(), d.niveau());
  }
  return d.rend();
}
