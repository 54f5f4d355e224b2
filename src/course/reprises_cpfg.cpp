#include "course/reprises_cpfg.hpp"

#include <algorithm>
#include <cmath>

#include "base/erreur.hpp"
#include "tortue/gestes_cpfg.hpp"
#include "tortue/tropismes_cpfg.hpp"

namespace {

constexpr std::size_t PAS_MAX = 8192;
constexpr std::size_t REPRISES_MAX = 4096;
constexpr std::size_t OCTETS_MAX = 16 << 20;

// La mémoire d'une reprise, à peu près.
std::size_t octets(const TortueCpfg& t) {
  std::size_t n = sizeof(RepriseCpfg) + t.etat.elasticites.size() * sizeof(double);
  for (const EtatTortueCpfg& e : t.pile)
    n += sizeof(EtatTortueCpfg) + e.elasticites.size() * sizeof(double);
  for (const std::vector<Pos>& p : t.polygones)
    n += sizeof(std::vector<Pos>) + p.size() * sizeof(Pos);
  return n + t.ferme.size() * sizeof(Pos);
}

bool trace_suivi(const TraceCpfg& x) {
  return x.genre == TraceCpfg::segment || x.genre == TraceCpfg::sphere ||
         x.genre == TraceCpfg::disque || x.genre == TraceCpfg::polygone;
}

// La marche à blanc des modules les plus courants (pas et virages sans
// paramètre de virage), sans passer par dessine_cpfg : les mêmes opérations
// sur la tortue, dans le même ordre, donc les mêmes bits ; le segment en
// attente n'est écrit dans la tortue qu'à la demande (ecris_attente).
struct MarcheRapide {
  const ReglagesCpfg& r;
  TortueCpfg& t;
  std::bitset<256>& couleurs;
  bool attente = false;  // t.segment pas encore écrit
  Pos debut{};
  Dir u{};
  std::int32_t couleur = 0;

  // La tortue est-elle dans l'état où ces modules ne font que cela ?
  bool libre() const {
    return r.mouvements.empty() && t.n_prefixe == 0 && !t.saute && t.polygones.empty() &&
           !t.etat.cylindre.ouvert && t.etat.elasticite == 0;
  }
  void ecris_attente() {
    if (!attente) return;
    attente = false;
    const EtatTortueCpfg& e = t.etat;
    t.segment = {TraceCpfg::segment,
                 debut,
                 e.position,
                 rayon_ligne_cpfg(r, e.largeur),
                 0,
                 u,
                 static_cast<std::uint8_t>(couleur),
                 e.cotes};
  }
  // ferme_segment_cpfg : le segment fermé ne compte ici que par sa couleur.
  void ferme() {
    if (!t.en_cours) return;
    t.en_cours = false;
    couleurs.set(attente ? static_cast<std::uint8_t>(couleur) : t.segment.couleur);
    attente = false;
  }
  // Vrai si le module est de ceux-là (et fait).
  bool module(unsigned char s, const float* p, std::uint8_t n) {
    EtatTortueCpfg& e = t.etat;
    switch (s) {
      case 'F':
      case 'f':
      case 'G':
      case 'g': {
        for (std::uint8_t k = 0; k < n; ++k)
          if (!std::isfinite(p[k])) echec(MESSAGE_NON_FINI);
        ferme();
        const double l = (n ? p[0] : 1.0) * e.echelle;
        const Pos d = e.position;
        e.position = {e.position.x + e.h.x * l, e.position.y + e.h.y * l, e.position.z + e.h.z * l};
        if (s == 'F' || s == 'G') {
          t.en_cours = attente = true;
          debut = d;
          u = e.u;
          couleur = e.couleur;
        }
        return true;
      }
      case '|':
        if (n) return false;
        e.h = {e.h.x * -1, e.h.y * -1, e.h.z * -1};
        e.l = {e.l.x * -1, e.l.y * -1, e.l.z * -1};
        return true;
      default: break;
    }
    if (n) return false;
    const SinCos v = r.virage;
    switch (s) {
      case '+': tourne_cpfg(e.h, e.l, v.s, v.c); return true;
      case '-': tourne_cpfg(e.h, e.l, -v.s, v.c); return true;
      case '&': tourne_cpfg(e.h, e.u, -v.s, v.c); return true;
      case '^': tourne_cpfg(e.h, e.u, v.s, v.c); return true;
      case '\\': tourne_cpfg(e.u, e.l, v.s, v.c); return true;
      case '/': tourne_cpfg(e.u, e.l, -v.s, v.c); return true;
      default: return false;
    }
  }
};

}  // namespace

bool decoupable_cpfg(const LSystemeCpfg& l, bool surface_des_lignes) {
  return l.homomorphisme.productions.empty() && !surface_des_lignes;
}

namespace {

// Un module dont la tortue ne garde rien que la reprise ne copie.
bool module_decoupable(const ChaineCpfg& c, std::size_t k) {
  const unsigned char s = c.symboles[k];
  if (s == '~' || s == '?' || s == '$') return false;
  if ((s == '{' || s == '}' || s == '.') && c.nombres[k]) return false;
  if (s != '@') return true;
  const unsigned char x = k + 1 < c.symboles.size() ? c.symboles[k + 1] : 0;
  return x == 'O' || x == 'o' || x == 'c';
}

}  // namespace

std::size_t pas_des_troncons(std::size_t modules, std::uint64_t grain) {
  const std::size_t g = grain < PAS_MAX ? static_cast<std::size_t>(grain) : PAS_MAX;
  return std::max({g, modules / REPRISES_MAX + 1, std::size_t{1}});
}

Boite marche_a_blanc_cpfg(const ReglagesCpfg& r, const ChaineCpfg& c, ReprisesCpfg& reprises,
                          bool jusqu_au_bout) {
  TortueCpfg t = tortue_cpfg(r);
  Boite b{t.etat.position, t.etat.position};
  const std::size_t pas = reprises.pas;
  reprises.reprises.clear();
  reprises.possible = pas > 0;
  std::bitset<256> couleurs;
  std::size_t tenu = 0, v = 0;
  MarcheRapide rapide{r, t, couleurs};
  // La prochaine reprise : un compte, non une division par module.
  std::size_t prochaine = 0;
  for (std::size_t k = 0; k < c.symboles.size(); ++k) {
    if (reprises.possible && k == prochaine) {
      prochaine += pas;
      rapide.ecris_attente();
      tenu += octets(t);
      if (tenu > OCTETS_MAX) {
        reprises.possible = false;
        reprises.reprises = {};
        if (!jusqu_au_bout) break;
      } else {
        reprises.reprises.push_back({k, v, t, couleurs});
      }
    }
    const std::uint8_t n = c.nombres[k];
    const float* valeurs = c.valeurs.data() + v;
    v += n;
    if (rapide.libre() && rapide.module(c.symboles[k], valeurs, n)) {
      elargit(b, t.etat.position);
      continue;
    }
    rapide.ecris_attente();
    const PasCpfg p = dessine_cpfg(r, t, c.symboles[k], valeurs, n);
    elargit(b, t.etat.position);
    if (!reprises.possible) continue;
    bool suivi = p.note == PasCpfg::aucune && module_decoupable(c, k);
    for (std::uint8_t i = 0; i < p.n; ++i) {
      suivi = suivi && trace_suivi(p.traces[i]);
      couleurs.set(p.traces[i].couleur);
    }
    if (!suivi) {
      reprises.possible = false;
      reprises.reprises = {};
      if (!jusqu_au_bout) break;
    }
  }
  return b;
}
