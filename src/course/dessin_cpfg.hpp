// dessin_cpfg : le chemin d'un module de la chaîne d'un modèle cpfg (son
// image par l'homomorphisme, déjà faite) jusqu'à la scène : la tortue cpfg
// (tortue/tortue_cpfg), puis ce qu'elle trace, au texte POV-Ray ou au glTF,
// et la boîte.
//
// Au texte POV-Ray, chaque indice de couleur est une texture déclarée une
// fois, à sa première primitive, juste avant elle (dans l'union Arbre :
// POV-Ray lit un #declare partout, et il reste connu après) ; chaque
// primitive la nomme. Une course qui déclarerait les textures avant Arbre
// (ecris_textures_cpfg) les marque déclarées d'avance.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "base/budget.hpp"
#include "base/flux.hpp"
#include "course/pose.hpp"
#include "definition/matiere.hpp"
#include "definition/modele_cpfg.hpp"
#include "definition/texture_cpfg.hpp"
#include "scene/cylindre_cpfg.hpp"
#include "scene/etiquette_cpfg.hpp"
#include "scene/fond_cpfg.hpp"
#include "scene/glb.hpp"
#include "scene/maillage.hpp"
#include "scene/pov.hpp"
#include "scene/pov_cpfg.hpp"
#include "scene/pov_surface_cpfg.hpp"
#include "scene/primitives_cpfg.hpp"
#include "scene/surface_cpfg.hpp"
#include "scene/texture_cpfg.hpp"
#include "tortue/boite.hpp"
#include "tortue/surface_tortue_cpfg.hpp"
#include "tortue/tortue_cpfg.hpp"

// Ce que la course d'un modèle cpfg calcule une fois : les réglages de la
// tortue, la matière de chaque indice (nommée : Cpfg_i sans nom), son texte
// " texture { Nom }", et les indices dont la texture est à déclarer (ceux
// qui ont une couleur). La vue doit durer autant que la préparation.
struct PreparationCpfg {
  ReglagesCpfg reglages;
  Habillage habillage;
  std::bitset<256> a_declarer;
  std::uint32_t qualite;
  // Des couleurs plates : des lignes en pixels, ou une vue sans ombrage
  // (render mode wireframe ou filled), que cpfg dessine sans lumière.
  bool plate = false;
  ReglagesCylindreCpfg cylindres{};           // les contours lus, twist of cylinders:
  std::vector<MailleSurfaceCpfg> surfaces{};  // découpées une fois (~c)
  // Les textures du modèle (ModeleCpfg::textures), et au texte POV-Ray le
  // nom de l'image de chacune depuis l'include (chemins_images_pov ; vide :
  // tracée sans image).
  const TexturesCpfg* textures = nullptr;
  std::vector<std::string> images_pov{};
  // Une carte de couleurs (-m) et une vue ombrée : une surface de l'indice c
  // prend sa rampe de 64 entrées (c / 64), que cpfg parcourt selon
  // l'ombrage ; ici, son milieu.
  bool rampes = false;
  // La surface de line:, qui trace les F et les G à la place des lignes ;
  // nulle : des lignes.
  const SurfaceCpfg* surface_des_lignes = nullptr;
};
PreparationCpfg prepare_dessin_cpfg(const VueCpfg& vue, const std::array<Matiere, 256>& matieres,
                                    std::uint32_t qualite, double unite_pixel = 1);
PreparationCpfg prepare_dessin_cpfg(const VueCpfg&& vue, const std::array<Matiere, 256>& matieres,
                                    std::uint32_t qualite, double unite_pixel = 1) = delete;

// Les textures à déclarer, toutes, avant Arbre (pour une course qui ne sait
// pas d'avance lesquelles serviront) ; rend les indices déclarés.
std::bitset<256> ecris_textures_cpfg(Flux& out, const PreparationCpfg& p);

// Le texte d'un avertissement de la tortue, le module nommé ; arrêt sur un
// module qu'elle refuse.
Texte avertissement_cpfg(const PasCpfg& pas);
[[noreturn]] void refus_cpfg(const PasCpfg& pas);
// « N étiquettes @L non écrites en glTF » (au singulier pour une), et la fin
// de ligne.
std::string texte_etiquettes_sautees_cpfg(std::uint64_t n);

// Qui reçoit les tiges des segments (cylindres) au lieu du texte de la
// scène : l'atelier qui les met en texte sur d'autres fils (course/atelier_cpfg).
class ReleveTigesCpfg {
 public:
  virtual void tige(const Tige& t) = 0;

 protected:
  ~ReleveTigesCpfg() = default;
};

// B : Boite (un seul fil) ou BoiteTroncon (un morceau).
template <class B>
struct DessinCpfg {
  const PreparationCpfg& p;
  Flux& echo;   // la console, vidée avant un avertissement
  Flux& scene;  // le texte POV-Ray (hors glTF)
  B& boite;
  Maillage* maillage = nullptr;            // les segments en mesh2 ou en glTF
  Glb* glb = nullptr;                      // en glTF : sphères, disques, polygones
  Flux* avertissements = nullptr;          // nul : les avertissements se taisent
  TortueCpfg t = tortue_cpfg(p.reglages);  // t.budget : la mémoire de sa pile
  MemoTiges memo{};
  std::bitset<256> declarees{};
  std::uint64_t traces = 0;              // segments, sphères, disques et polygones tracés
  std::uint64_t etiquettes_sautees = 0;  // les @L, en glTF
  bool fond_ecrit = false;
  std::vector<EtiquettePoseeCpfg> etiquettes{};  // au texte POV-Ray, écrites à la fin
  std::bitset<512> surfaces_declarees{};         // id, + 256 pour celles de line:
  DeclareesImagesCpfg images_declarees{};
  ReleveTigesCpfg* releve = nullptr;  // nul : les cylindres vont à scene

  void module(unsigned char s, const float* v, std::uint8_t n) {
    if (!fond_ecrit) fond();
    ecris(dessine_cpfg(p.reglages, t, s, v, n));
    if (maillage && !t.saute)
      maille_crochet(*maillage, s == '['   ? Crochet::ouvre
                                : s == ']' ? Crochet::ferme
                                           : Crochet::aucun);
    elargit(boite, t.etat.position);
  }

  // La fin de la chaîne : le dernier segment.
  void finit() {
    if (!fond_ecrit) fond();
    ecris(finit_cpfg(p.reglages, t));
    if (etiquettes_sautees) echo.texte(texte_etiquettes_sautees_cpfg(etiquettes_sautees));
    if constexpr (std::is_same_v<B, Boite>) {
      // Les étiquettes à la taille du modèle, maintenant connue.
      const RepereVueCpfg r = repere_vue_cpfg(*p.reglages.vue);
      const double h = hauteur_etiquette_cpfg(boite.coin_min, boite.coin_max);
      for (const EtiquettePoseeCpfg& e : etiquettes)
        trace_etiquette_cpfg(scene, r, e.position, h, e.texte, texture(e.couleur));
    }
  }

  // La scène de fond, avant la plante, dans la boîte.
  void fond() {
    fond_ecrit = true;
    const SceneFondCpfg& f = p.reglages.vue->fond;
    if (f.primitives.empty()) return;
    if (glb)
      ecris_fond_glb_cpfg(*glb, f);
    else
      ecris_fond_pov_cpfg(scene, f, p.plate);
    borne_fond_cpfg(f, [&](Pos q) { elargit(boite, q); });
  }

  void ecris(const PasCpfg& pas) {
    if (pas.note == PasCpfg::refuse) refus_cpfg(pas);
    if (pas.note != PasCpfg::aucune && avertissements)
      ecris_avertissement(echo, *avertissements, avertissement_cpfg(pas));
    for (std::uint8_t i = 0; i < pas.n; ++i) trace(pas.traces[i]);
  }

  // Au texte POV-Ray, la texture de l'indice c, déclarée à son premier usage.
  const std::string& texture(std::uint8_t c) {
    if (!glb && p.a_declarer[c] && !declarees[c]) {
      declare_texture_cpfg(scene, p.habillage.matiere[c].texture, p.habillage.matiere[c], p.plate);
      declarees[c] = true;
    }
    return p.habillage.texture[c];
  }

  // La matière de l'indice c texturée de la texture k (@Tx, ou celle d'une
  // surface : texture_de_surface), pour une primitive qui a ses uv : au
  // glTF telle quelle ; au texte POV-Ray, sa texture déclarée à la
  // première demande du couple, et la matière de l'indice seule si l'image
  // n'a pas de nom.
  Matiere texturee(std::uint8_t c, std::int32_t k) {
    const Matiere& m = p.habillage.matiere[c];
    if (!p.textures || !texture_numero(*p.textures, k)) return m;
    const std::size_t i = static_cast<std::size_t>(k) - 1;
    if (!glb && (i >= p.images_pov.size() || p.images_pov[i].empty())) return m;
    Matiere t = matiere_texturee(m, k, *p.textures);
    if (!glb && images_declarees.premiere(c, k))
      declare_texture_image_cpfg(scene, t, p.images_pov[i], p.plate);
    return t;
  }

  void trace(const TraceCpfg& x) {
    const Habillage& h = p.habillage;
    const std::uint8_t c = x.couleur;
    switch (x.genre) {
      case TraceCpfg::segment: segment(x); break;
      case TraceCpfg::sphere:
        if (glb)
          glb->sphere(x.debut, x.rayon_debut, h.matiere[c]);
        else
          trace_sphere(scene, x.debut, x.rayon_debut, texture(c));
        break;
      case TraceCpfg::disque:
        if (glb)
          glb->disque(x.debut, x.normale, x.rayon_debut, x.cotes, h.matiere[c]);
        else
          trace_disque(scene, x.debut, x.normale, x.rayon_debut, texture(c));
        break;
      case TraceCpfg::cylindre: cylindre(x); break;
      case TraceCpfg::anneau:
        if (glb)
          glb->anneau(x.debut, x.normale, x.rayon_debut, x.rayon_trou, x.cotes, h.matiere[c]);
        else
          trace_anneau_cpfg(scene, x.debut, x.normale, x.rayon_debut, x.rayon_trou, texture(c));
        break;
      case TraceCpfg::etiquette:
        // Le glTF n'a pas de texte : compté, dit à la fin.
        if (glb) {
          ++etiquettes_sautees;
          return;
        }
        demande_place(t.budget, etiquettes, 1, [&](std::size_t octets) {
          memoire_insuffisante(
              "tracer ce mod\xE8le : " + std::to_string(etiquettes.size()) + " \xE9tiquettes",
              octets, t.budget->permis);
        });
        etiquettes.push_back({x.debut, t.etiquette, c});
        break;
      case TraceCpfg::surface: surface(x); break;
      case TraceCpfg::carreau: carreau(x); break;
      case TraceCpfg::polygone:
        if (glb)
          glb->polygone(t.ferme, h.matiere[c]);
        else
          trace_polygone(scene, t.ferme, texture(c));
        break;
      default: return;
    }
    ++traces;
  }

  // Un cylindre généralisé : un morceau de maillage, un mesh2 ou une
  // primitive glTF ; les textures de ses couleurs déclarées avant lui,
  // texturées de son @Tx (R: : l'aspect de l'image le long de lui).
  void cylindre(const TraceCpfg& trace) {
    std::vector<std::uint8_t> couleurs;
    ReglagesCylindreCpfg reglages = p.cylindres;
    const TextureCpfg* image = p.textures ? texture_numero(*p.textures, trace.texture) : nullptr;
    if (image) reglages.rapport_texture = image->rapport;
    MorceauMaillage m = maille_cylindre_cpfg(t.cylindre_fini, reglages, couleurs);
    std::vector<Matiere> matieres;
    std::vector<std::uint32_t> rang(couleurs.size() + 1, 0);
    for (std::size_t k = 0; k < couleurs.size(); ++k) {
      const Matiere x = texturee(couleurs[k], trace.texture);
      if (x.vide()) continue;  // la scène donne la sienne
      if (!glb) texture(couleurs[k]);
      matieres.push_back(x);
      rang[k + 1] = static_cast<std::uint32_t>(matieres.size());
    }
    for (FaceMaillage& f : m.faces) f.texture = rang[f.texture];
    if (glb) {
      glb->morceau(m, matieres, false);
    } else {
      Mesh2Pov ecrivain(scene);
      ecrivain.morceau(m, matieres, false);
    }
  }

  // Une surface : au texte POV-Ray, chaque groupe déclaré à son premier
  // usage puis posé ; en glTF, un nœud. La boîte prend ses sommets posés.
  void surface(const TraceCpfg& x, bool ligne = false) {
    const SurfaceTraceeCpfg& st = *x.posee;
    const MailleSurfaceCpfg* m = maille_cpfg(p.surfaces, st.id, ligne);
    if (!m) return;
    const PoseSurfaceCpfg pose{x.debut, {st.axes[0], st.axes[1], st.axes[2]}};
    const std::size_t rang = m->id + (m->ligne ? 256u : 0u);
    const std::int32_t k = texture_de_la_surface(m->id, m->ligne, x.texture);
    std::vector<const Forme*> formes;
    std::vector<Matiere> matieres;
    for (const GroupeSurfaceCpfg& g : m->groupes) {
      const auto c = rampe(g.couleur ? static_cast<std::uint8_t>(g.couleur % 256) : x.couleur);
      // Sans second nombre à initial color:, le dessous a la couleur du dessus.
      const std::uint8_t dos = p.reglages.vue->dos_a_part ? rampe(x.couleur_dos) : c;
      const auto b =
          g.couleur_dessous ? rampe(static_cast<std::uint8_t>(g.couleur_dessous % 256)) : dos;
      for (const Pos& s : g.forme.s) elargit(boite, place_cpfg(pose, s));
      formes.push_back(&g.forme);
      matieres.push_back(texturee(c, k));
      if (glb) continue;
      const std::string nom = nom_surface_cpfg(m->id, m->ligne, g.couleur, g.couleur_dessous);
      if (!surfaces_declarees[rang]) declare_surface_pov(scene, nom, g.forme);
      // Un dessous d'une autre couleur : interior_texture, pour les faces vues de dos.
      std::string habits = matieres.back().image ? texte_texture(matieres.back()) : texture(c);
      if (b != c && !p.habillage.matiere[b].texture.empty()) {
        texture(b);
        habits += " interior_texture { " + p.habillage.matiere[b].texture + " }";
      }
      pose_surface_pov(scene, nom, x.debut, st.axes, habits);
    }
    surfaces_declarees[rang] = true;
    const Dir* a = st.axes;
    const double matrice[16] = {a[0].x, a[0].y, a[0].z, 0, a[1].x,    a[1].y,    a[1].z,    0,
                                a[2].x, a[2].y, a[2].z, 0, x.debut.x, x.debut.y, x.debut.z, 1};
    if (glb) glb->surface(nom_surface_cpfg(m->id, m->ligne, 0), formes, matieres, matrice);
  }

  // L'indice d'une surface : le milieu de sa rampe avec une carte.
  std::uint8_t rampe(std::uint8_t c) const {
    return p.rampes ? static_cast<std::uint8_t>((c & 0xC0) + 32) : c;
  }

  // La texture d'une surface posée : celle de sa ligne de la vue, sinon le
  // @Tx de la tortue.
  std::int32_t texture_de_la_surface(unsigned char id, bool ligne, std::int32_t tortue) const {
    if (!p.textures) return 0;
    for (const SurfaceVueCpfg& s : p.reglages.vue->surfaces)
      if (s.id == id && (s.genre == 1) == ligne) return texture_de_surface(s, tortue, *p.textures);
    return tortue;
  }

  // Un carreau @PD : ses triangles sur place ; la boîte prend ses sommets.
  void carreau(const TraceCpfg& x) {
    for (const CarreauLSystemeCpfg& c : t.carreaux) {
      if (c.id != x.posee->id_carreau) continue;
      const Forme f = maille_carreau_cpfg(c, x.posee->decoupe_s, x.posee->decoupe_t);
      for (const Pos& s : f.s) elargit(boite, s);
      if (glb)
        glb->forme(f, p.habillage.matiere[x.couleur]);
      else
        trace_carreau_pov(scene, f, texture(x.couleur));
    }
  }

  // Un segment : un tube du maillage (de son rayon de départ : l'anneau
  // d'une jointure prend celui du segment qui part de lui), sinon un
  // cylindre si ses deux rayons sont les mêmes, un cône sinon.
  void segment(const TraceCpfg& x) {
    // Avec line:, la surface des lignes à la place du segment.
    const SurfaceCpfg* l = p.surface_des_lignes;
    if (l) {
      TraceCpfg y;
      SurfaceTraceeCpfg st;
      if (segment_en_surface_cpfg(*l, x, y, st)) surface(y, true);
      return;
    }
    const std::uint8_t c = x.couleur;
    const Tige tige{x.debut, x.fin, x.rayon_debut, x.normale, c};
    // La texture se déclare avant le mesh2 qui la nommera, ou la primitive.
    if (!glb) texture(c);
    if (maillage)
      maillage->tige(tige, p.habillage.matiere[c]);
    else if (!memes_bits(x.rayon_debut, x.rayon_fin))
      trace_cone(scene, p.qualite, x.debut, x.rayon_debut, x.fin, x.rayon_fin, texture(c));
    else if (releve)
      releve->tige(tige);
    else
      trace_tige(scene, memo, p.qualite, p.habillage, tige);
  }
};
