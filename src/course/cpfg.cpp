#include "course/cpfg.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <utility>

#include "base/erreur.hpp"
#include "course/atelier_cpfg.hpp"
#include "course/equipe.hpp"
#include "course/generation.hpp"
#include "course/memoire.hpp"
#include "course/requetes_cpfg.hpp"
#include "course/troncons_cpfg.hpp"
#include "definition/couleurs_cpfg.hpp"
#include "definition/fonctions_cpfg.hpp"
#include "derivation/chaine_cpfg.hpp"
#include "derivation/homomorphisme_cpfg.hpp"
#include "scene/scene_pov.hpp"
#include "sortie/fichier_scene.hpp"

namespace {

// Les tiges d'un lot de l'atelier, au plus.
constexpr std::uint64_t PAR_LOT = 2048;

// Une faute d'exécution d'un programme du modèle (boucle sans fin, indice
// hors du tableau) est à sa ligne et sa colonne du fichier L-système :
// elle le nomme, comme les fautes de lecture.
template <class F>
void dans_le_fichier(const std::string& fichier, F&& f) {
  try {
    f();
  } catch (const Echec& e) {
    if (e.sorte == Echec::arret) throw;
    Texte t;
    t += Saisie{fichier};
    t += ", ligne " + std::to_string(e.position.ligne) + ", colonne " +
         std::to_string(e.position.colonne + 1) + " : ";
    t.ajoute(e.texte());
    t += '\n';
    echec(t);
  }
}

}  // namespace

void NotationCpfg::avant_fichier() {
  dans_le_fichier(m_.lsysteme.fichier, [&] { derive(); });
}

void NotationCpfg::derive() {
  const std::size_t permis = memoire_permise();
  budget_ = Budget{espace_pris(), permis, &espace_pris};
  prepare_hote_cpfg(hote_, m_, avertissements_);
  etat_.hote = hote_.hote;
  etat_.sortie = &console_;
  etat_.budget = &budget_;
  // Les piles des fils doivent tenir sous la limite de mémoire virtuelle.
  etat_.fils = fils_ > 1 && memoire_suffisante() ? fils_ : 1;
  etat_.grain = static_cast<std::size_t>(grain_);
  etat_.requetes = [this](ChaineCpfg& c, EtatCpfg& e) {
    tour_des_requetes_cpfg(m_.vue, &budget_, m_.lsysteme, c, e);
  };
  etat_.requetes_apres = m_.vue.environnement_avant;
  chaine_ = derive_cpfg(m_.lsysteme, etat_);
  // Assez de modules, plusieurs fils, une chaîne découpable : la marche à
  // blanc notera où reprendre la marche.
  if (etat_.fils > 1 && chaine_.symboles.size() >= grain_ &&
      decoupable_cpfg(m_.lsysteme, surface_des_lignes_cpfg(m_.surfaces) != nullptr))
    reprises_.pas = pas_des_troncons(chaine_.symboles.size(), grain_);
  std::array<Matiere, 256> matieres;
  for (std::uint32_t c = 0; c < 256; ++c) matieres[c] = matiere_cpfg(m_.couleurs, c);
  const double unite = m_.vue.style == StyleLigne::pixel ? unite_pixel() : 1;
  preparation_.emplace(prepare_dessin_cpfg(m_.vue, matieres, vue_.qualite, unite));
  preparation_->cylindres.contours = &m_.contours_lus;
  preparation_->reglages.surfaces = &m_.surfaces;
  preparation_->surface_des_lignes = surface_des_lignes_cpfg(m_.surfaces);
  // Les uv d'une surface la couvrent toute si une texture le demande (S:).
  bool par_surface = false;
  for (const auto& x : m_.textures) par_surface = par_surface || (x && x->par_surface);
  preparation_->surfaces = maille_surfaces_cpfg(m_.surfaces, par_surface);
  preparation_->textures = &m_.textures;
  preparation_->rampes = !m_.couleurs.materiaux && !preparation_->plate;
  if (!sortie_.empty() && !sortie_glb(sortie_.c_str()))
    preparation_->images_pov =
        chemins_images_pov(m_.textures, m_.dossier, sortie_, avertissements_);
}

double NotationCpfg::unite_pixel() {
  EtatCpfg sec = etat_;
  sec.sortie = nullptr;
  sec.hote.avertissements = nullptr;
  ReglagesCpfg r = prepare_reglages_cpfg(m_.vue);
  r.surfaces = &m_.surfaces;
  Boite b;
  if (reprises_.pas > 0) {
    // Sans homomorphisme : la chaîne même, les reprises notées en passant.
    b = marche_a_blanc_cpfg(r, chaine_, reprises_);
  } else {
    TortueCpfg t = tortue_cpfg(r);
    b = {t.etat.position, t.etat.position};
    interprete_cpfg(m_.lsysteme, sec, chaine_,
                    [&](unsigned char s, const float* p, std::uint32_t n) {
                      dessine_cpfg(r, t, s, p, static_cast<std::uint8_t>(n));
                      elargit(b, t.etat.position);
                    });
  }
  // Le modèle tient dans la fenêtre : la dimension qui le borne donne le pixel.
  const double pixel = std::max((b.coin_max.x - b.coin_min.x) / PIXELS_FENETRE,
                                (b.coin_max.y - b.coin_min.y) / PIXELS_FENETRE_HAUTEUR);
  const double f = m_.vue.facteur_echelle > 0 ? m_.vue.facteur_echelle : 1;
  return pixel > 0 ? pixel / f : 1;
}

void NotationCpfg::trace_seul(const Sorties& s, Avancement& a) const {
  dans_le_fichier(m_.lsysteme.fichier, [&] { trace(s, a); });
}

namespace {

// L'écho de la chaîne, écrit par un autre fil pendant que celui-ci trace :
// la console ne reçoit rien d'autre d'ici là. Rejoint avant de disparaître.
struct EchoAPart {
  Flux& echo;
  const ChaineCpfg& chaine;
  std::exception_ptr faute{};
  Equipe fil{};

  static void* corps(void* a) {
    auto* e = static_cast<EchoAPart*>(a);
    try {
      ecris_chaine_cpfg(e->echo, e->chaine);
    } catch (...) {
      e->faute = std::current_exception();
    }
    return nullptr;
  }
  void lance() {
    if (fil.lance(1, corps, this) == 0) ecris_chaine_cpfg(echo, chaine);
  }
  void attend() {
    fil.rejoint();
    if (faute) std::rethrow_exception(std::exchange(faute, nullptr));
  }
};

}  // namespace

void NotationCpfg::trace(const Sorties& s, Avancement& a) const {
  const unsigned troncons = m_.homomorphisme_en_sortie ? 0 : fils_des_troncons(s);
  if (troncons > 1) {
    if (trace_en_troncons(s, a, troncons)) return;
  } else if (m_.homomorphisme_en_sortie) {
    // L'image, d'un tracé à blanc comme celui de la largeur des pixels.
    EtatCpfg sec = etat_;
    sec.sortie = nullptr;
    sec.hote.avertissements = nullptr;
    ChaineCpfg image;
    interprete_cpfg(
        m_.lsysteme, sec, chaine_,
        [&](unsigned char c, const float* p, std::uint32_t n) { ajoute_module(image, c, p, n); });
    ecris_chaine_cpfg(s.echo, image);
  } else {
    ecris_chaine_cpfg(s.echo, chaine_);
  }
  reprises_.reprises = {};  // inutiles ici : leur mémoire revient
  // Assez de modules et plusieurs fils : les cylindres se mettent en texte
  // sur d'autres fils (course/atelier_cpfg), la marche reste ici.
  std::optional<AtelierCpfg> atelier;
  const unsigned fils = fils_ > 1 && memoire_suffisante() ? fils_utiles(fils_) : 0;
  if (fils > 1 && !s.maillage && !s.glb && chaine_.symboles.size() >= grain_ &&
      atelier_cpfg_possible(*preparation_, s.scene, s.echo)) {
    atelier.emplace(*preparation_, s.scene, grain_ < PAR_LOT ? grain_ : PAR_LOT);
    if (!atelier->lance(fils)) atelier.reset();
  }
  DessinCpfg<Boite> d{*preparation_,  s.echo,     atelier ? atelier->texte() : s.scene,
                      s.boite,        s.maillage, s.glb,
                      avertissements_};
  d.t.budget = &budget_;
  d.releve = atelier ? &*atelier : nullptr;
  interprete_cpfg(m_.lsysteme, etat_, chaine_,
                  [&](unsigned char c, const float* p, std::uint32_t n) {
                    d.module(c, p, static_cast<std::uint8_t>(n));
                    if (d.traces < a.controle) return;
                    if (!atelier) return a.passe(d.traces);
                    // La scène est à l'écrivain : ses octets écrits viennent de l'atelier.
                    a.progres->montre(d.traces, atelier->octets());
                    a.controle += Progres::PAS;
                  });
  d.finit();
  if (atelier) atelier->termine();
  boite_ = s.boite;
}

unsigned NotationCpfg::fils_des_troncons(const Sorties& s) const {
  if (reprises_.pas == 0 || s.maillage || s.glb) return 0;
  const unsigned fils = memoire_suffisante() ? fils_utiles(fils_) : 0;
  return fils > 1 && atelier_cpfg_possible(*preparation_, s.scene, s.echo) ? fils : 0;
}

bool NotationCpfg::trace_en_troncons(const Sorties& s, Avancement& a, unsigned fils) const {
  EchoAPart echo{s.echo, chaine_};
  echo.lance();
  // Sans lignes en pixels, pas de marche à blanc avant le fichier : la voici,
  // arrêtée dès que la chaîne ne se découpe pas.
  if (m_.vue.style != StyleLigne::pixel)
    marche_a_blanc_cpfg(preparation_->reglages, chaine_, reprises_, false);
  if (!reprises_.possible || reprises_.reprises.empty()) {
    echo.attend();
    return false;
  }
  TronconsCpfg t(*preparation_, chaine_, reprises_, &budget_);
  if (!t.lance(fils - 1)) {
    echo.attend();
    return false;
  }
  t.ecrit(s.scene, s.boite, a);
  echo.attend();
  boite_ = s.boite;
  return true;
}

void moulinette_partagee(const PreparationCpfg&, unsigned, std::uint64_t, Flux&, Flux&, Progres*,
                         Boite&) {
  echec("Erreur interne : la course d'un mod\xE8le cpfg ne se partage pas\n");
}

namespace {

// La première ligne des scènes que Brolix écrit.
constexpr const char* SIGNATURE = "// Scene POV-Ray ecrite par Brolix";

// Vrai si le fichier manque, ou si Brolix l'a écrit.
bool remplacable(const std::string& nom) {
  std::ifstream f(nom, std::ios::binary);
  if (!f) return true;
  std::string premiere;
  std::getline(f, premiere);
  return premiere.rfind(SIGNATURE, 0) == 0;
}

// Le fond de cpfg : l'entrée 0 de la carte, ou l'émission de la matière 0.
Couleur fond(const ModeleCpfg& m) {
  const Matiere z = matiere_cpfg(m.couleurs, 0);
  if (m.couleurs.materiaux) return z.emission;
  return z.couleur.value_or(Couleur{0, 0, 0});
}

}  // namespace

std::string ecris_scene_cpfg(const ModeleCpfg& m, const std::string& include, const Boite& b,
                             const struct stat* entree, Flux& console, Flux* avertissements) {
  const std::size_t point = include.rfind('.');
  const std::size_t barre = include.rfind('/');
  std::string nom = (point == std::string::npos || (barre != std::string::npos && point < barre)
                         ? include
                         : include.substr(0, point)) +
                    ".pov";
  if (!remplacable(nom)) {
    if (avertissements)
      ecris_avertissement(console, *avertissements,
                          Texte("La sc\xE8ne ") + Saisie{nom} +
                              " n'a pas \xE9t\xE9 \xE9"
                              "crite par Brolix : elle est gard\xE9"
                              "e\n");
    return {};
  }
  // L'échelle de l'include (resize) : la plus grande étendue, en float.
  const float ex = static_cast<float>(b.coin_max.x - b.coin_min.x);
  const float ey = static_cast<float>(b.coin_max.y - b.coin_min.y);
  const float ez = static_cast<float>(b.coin_max.z - b.coin_min.z);
  const float e = std::max(std::max(ex, ey), ez);
  FichierScene f(nom.c_str(), entree);
  ecris_scene_pov(f.flux(), m.vue, include.substr(barre == std::string::npos ? 0 : barre + 1),
                  b.coin_min, b.coin_max, fond(m), e > 0 && std::isfinite(e) ? e : 1);
  f.ferme();
  return nom;
}

void resume_cpfg(Flux& out, const ModeleCpfg& m) {
  const LSystemeCpfg& l = m.lsysteme;
  char e[32];
  std::snprintf(e, sizeof e, "%g", l.etiquette);
  out.texte(std::string("L-syst\xE8me ") + e + "\n");
  out.texte("Longueur de d\xE9rivation : " + std::to_string(l.longueur) + "\n");
  out.texte("Modules de l'axiome : " + std::to_string(l.axiome.size()) + "\n");
  out.texte("Productions : " + std::to_string(l.productions.productions.size()) + "\n");
  out.texte(
      "D\xE9"
      "composition : " +
      std::to_string(l.decomposition.productions.size()) + " (profondeur " +
      std::to_string(l.decomposition.profondeur) + ")\n");
  out.texte("Homomorphisme : " + std::to_string(l.homomorphisme.productions.size()) +
            " (profondeur " + std::to_string(l.homomorphisme.profondeur) + ")\n");
  out.texte(m.couleurs.materiaux ? "Couleurs : mati\xE8res\n" : "Couleurs : carte\n");
}
