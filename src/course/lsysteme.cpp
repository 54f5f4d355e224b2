#include "course/lsysteme.hpp"

#include <bit>
#include <charconv>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "base/hasard.hpp"
#include "course/generation.hpp"
#include "course/memoire.hpp"
#include "course/ouvriers.hpp"
#include "derivation/construction_niveau.hpp"
#include "derivation/coupe_parametrique.hpp"
#include "derivation/parametrique.hpp"

PreparationLSysteme prepare(const LSysteme& l) {
  PreparationLSysteme p{l,
                        prepare_regles(l),
                        prepare_reglages_lsysteme(l),
                        prepare_habillage(l.aspect),
                        std::vector<std::string>(NOMS_MODULES),
                        lieu_racine(l.vue.nature.graine.value_or(1))};
  for (const auto& [m, nom] : l.aspect.objets) p.objets[m] = nom;
  return p;
}

void ecris_module(Flux& out, MemoG& memo, const ModuleLivre& m) {
  // Au plus : le nom, chaque paramètre et son séparateur, la parenthèse.
  const std::size_t plus_long = 4 + m.nombre * (sizeof MemoG::Case::texte + 1);
  char local[4 + 256 * 32];
  char* const t = plus_long <= out.capacite() ? out.place(plus_long) : local;
  char* p = t;
  p = ecris_nom_module(p, m.nom);
  for (std::uint32_t k = 0; k < m.nombre; ++k) {
    *p++ = k ? ',' : '(';
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(m.parametres[k]);
    MemoG::Case& c = memo.cases[(bits ^ (bits >> 29) ^ (bits >> 47)) % MemoG::TAILLE];
    if (c.n == 0 || c.bits != bits) {
      c.bits = bits;
      c.n = static_cast<std::uint8_t>(std::to_chars(c.texte, c.texte + sizeof c.texte,
                                                    m.parametres[k], std::chars_format::general, 6)
                                          .ptr -
                                      c.texte);
    }
    // Longueur fixe : une copie sans appel, la place est là.
    std::memcpy(p, c.texte, sizeof c.texte);
    p += c.n;
  }
  if (m.nombre) *p++ = ')';
  *p++ = ' ';
  if (t == local)
    out.texte(std::string_view(t, static_cast<std::size_t>(p - t)));
  else
    out.ajoute(static_cast<std::size_t>(p - t));
}

// Chaque module que donne la dérivation (en profondeur, ou le dernier niveau
// d'une dérivation par niveaux) va au dessin.
void NotationLivre::trace_seul(const Sorties& s, Avancement& a) const {
  const PreparationLSysteme& p = *preparation_;
  Tortue3 t = tortue_de_depart(l_.vue);
  Pile3 pile;
  pile.budget = p.regles.budget;
  DessinLSysteme<Boite> d{p, s.echo, s.scene, t, pile, s.boite};
  d.maillage = s.maillage;
  d.glb = s.glb;
  // Deux appels écrits à part : un seul, appelé de deux endroits, ne serait
  // plus développé dans la boucle de la dérivation.
  if (l_.contextuel()) {
    for (std::size_t i = 0; i < dernier_.taille(); ++i) {
      d.module(dernier_.module(i));
      a.passe(d.tiges);
    }
    return;
  }
  moulinette_parametrique(p.regles, p.racine, [&](const ModuleLivre& m) {
    d.module(m);
    a.passe(d.tiges);
  });
}

void NotationLivre::avant_fichier() {
  // Ce que la course peut prendre de mémoire : les niveaux d'un modèle à
  // contextes, puis tout ce qui grandit avec le modèle pendant le tracé.
  const std::size_t permis = memoire_permise();
  permis_ = permis;
  budget_ = Budget{espace_pris(), permis, &espace_pris};
  preparation_.emplace(prepare(l_));
  preparation_->regles.budget = &budget_;
  if (!l_.contextuel()) return;
  // Les fils de la dérivation sont rejoints avant que la course ouvre le
  // fichier scène (sortie/signaux).
  const unsigned fils = fils_ > 1 && memoire_suffisante() ? fils_utiles(fils_) : 1;
  Ouvriers o(fils);
  // Un petit grain (BROLIX_GRAIN) coupe aussi les petits niveaux en
  // petites tranches.
  const std::size_t tranche = grain_ < TRANCHE_NIVEAU ? grain_ : TRANCHE_NIVEAU;
  PartageNiveaux partage{
      [&](std::size_t n, const std::function<void(std::size_t)>& t) { o.execute(n, t); }, o.fils(),
      tranche < SEUIL_PARTAGE_NIVEAU / 8 ? 8 * tranche : SEUIL_PARTAGE_NIVEAU, tranche};
  dernier_ = derive_niveaux(preparation_->regles, preparation_->racine, permis, {}, partage);
  // Les paires du dernier niveau, pour le tracer par morceaux, tirées par
  // les mêmes fils ; le tracé ne se partage pas sans elles.
  if (fils > 1 && octets(dernier_) + octets_partage_niveau(dernier_) <= permis) {
    try {
      paires_ = prepare_niveau(*preparation_, dernier_, &partage);
    } catch (const std::bad_alloc&) {
      // Sans la place des paires, le tracé reste d'un seul fil.
      paires_ = PairesNiveau{};
    }
  }
}

std::optional<Nombre128> NotationLivre::symboles_partages(std::uint64_t grain) const {
  if (l_.contextuel()) {
    // Les paires du niveau s'ajoutent à lui pendant le tracé.
    if (dernier_.taille() < grain || paires_.paires.size() != dernier_.taille() ||
        octets(dernier_) + octets_partage_niveau(dernier_) > permis_)
      return std::nullopt;
    return dernier_.taille();
  }
  const IndependanceParam ind(preparation_->regles, l_.longueur);
  double taille = 0;
  for (NomModule n : l_.axiome.noms) taille += ind.modules(n, l_.longueur);
  if (!(taille >= static_cast<double>(grain))) return std::nullopt;
  return taille < 1e38 ? static_cast<Nombre128>(taille) : NOMBRE_MAX;
}
