#include "derivation/contexte.hpp"

#include <algorithm>
#include <string>

#include "base/erreur.hpp"
#include "derivation/construction_niveau.hpp"
#include "derivation/niveau_partage.hpp"

namespace {

bool compte_dans(const std::vector<bool>& compte, NomModule n) {
  return compte.empty() || compte[n];
}

enum class Sorte { droite, fin, suivant };

// Le pas à droite de la sorte S depuis j ; la case d'un "]" tient sa
// paire, son pas se lit à son nom.
template <Sorte S>
std::uint32_t pas_droite(const Niveau& n, const Tableau<std::uint32_t>& t, std::size_t j) {
  if (j >= n.taille()) return SANS_VOISIN;
  if (n.noms[j] == ']') return S == Sorte::droite ? SANS_VOISIN : static_cast<std::uint32_t>(j);
  return t[j];
}

// Tire en place, de droite à gauche, les pas de la sorte S dans t, qui
// tient les paires : la case d'un "[" se lit avant d'être écrite, et ce
// qui suit son "]" est déjà tiré.
template <Sorte S>
void tire(const Niveau& n, const std::vector<bool>& compte, Tableau<std::uint32_t>& t) {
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
  const Tableau<std::uint32_t>& t = v.*v.gauche;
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

Tableau<std::uint32_t> paires(const Niveau& n) {
  Tableau<std::uint32_t> r(n.taille(), SANS_PAIRE);
  Tableau<std::uint32_t> ouverts;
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
  return (droite.capacity() + fin.capacity() + suivant.capacity() + seul.capacity() +
          gauches.capacity()) *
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
  using Case = Tableau<std::uint32_t> Voisins::*;
  Voisins v;
  Case tableaux[3];
  int k = 0;
  if (pas.droite) tableaux[k++] = &Voisins::droite;
  if (pas.fin) tableaux[k++] = &Voisins::fin;
  if (pas.suivant) tableaux[k++] = &Voisins::suivant;
  if (pas.gauche) v.gauche = k > 0 ? tableaux[0] : &Voisins::seul;
  if (k == 0 && !pas.gauche) return v;
  // Chaque tableau part des paires : les autres d'une copie, le premier
  // (ou celui des seuls pas à gauche) des paires mêmes.
  Tableau<std::uint32_t> p = paires(n);
  for (int t = k; t-- > 1;) v.*tableaux[t] = p;
  v.*(k > 0 ? tableaux[0] : &Voisins::seul) = std::move(p);
  if (pas.droite) tire<Sorte::droite>(n, compte, v.droite);
  if (pas.fin) tire<Sorte::fin>(n, compte, v.fin);
  if (pas.suivant) tire<Sorte::suivant>(n, compte, v.suivant);
  return v;
}

void passe(Voisins& v, const Niveau& n, const std::vector<bool>& compte, std::size_t j) {
  if (!v.gauche) return;
  Tableau<std::uint32_t>& t = v.*v.gauche;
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

DerivationNiveaux::DerivationNiveaux(const Regles& g, std::uint64_t racine, std::size_t permis,
                                     PartageNiveaux partage)
    : g_(g), permis_(permis), pas_(pas_voisins(g.l->productions)), partage_(std::move(partage)) {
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
  const Niveau& courant = courant_;
  const std::size_t avant = courant.taille();
  // Un grand niveau se réécrit par tranches sur plusieurs fils, s'il tient
  // dans la mémoire permise ; sinon, et pour les petits, d'un seul fil.
  Niveau suivant;
  bool partage = false;
  if (partage_.fils > 1 && partage_.taches &&
      courant.taille() >= std::max<std::size_t>(2, partage_.seuil)) {
    try {
      partage = pas_partage(g_, courant, pas_, numero_ + 1, permis_, parametres_.size(),
                            croissance_, partage_, recyclage_, suivant);
    } catch (...) {
      // La place des tableaux, des attentes, des fils a manqué : le pas
      // d'un seul fil dira ce qu'il en est.
      partage = false;
    }
  }
  if (partage) {
    // Le niveau d'avant, vidé, servira au pas d'après.
    recyclage_.libre = std::move(courant_);
    vide(recyclage_.libre);
    courant_ = std::move(suivant);
  } else {
    // La place gardée rendue : le pas d'un seul fil compte sans elle.
    recyclage_ = Recyclage{};
    Voisins v = voisins(courant, l.compte, pas_);
    Construction c{{}, g_.lieux, numero_ + 1, octets(courant) + v.octets(), permis_};
    reecrit_tranche<true>(g_, courant, v, 0, courant.taille(), parametres_.data(), c);
    courant_ = std::move(c.n);
  }
  ++numero_;
  // Borné : un pas qui a tout effacé ne fait pas réserver des gigaoctets.
  croissance_ =
      std::min(4.0, static_cast<double>(courant_.taille() + 1) / static_cast<double>(avant + 1)) *
      1.02;
}

Niveau derive_niveaux(const Regles& g, std::uint64_t racine, std::size_t permis,
                      const EntrePas& entre, const PartageNiveaux& partage) {
  DerivationNiveaux d(g, racine, permis, partage);
  while (!d.fini()) {
    d.pas();
    if (entre) entre(d.numero(), d.niveau());
  }
  return d.rend();
}
