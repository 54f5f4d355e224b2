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
#include <vector>

#include "base/flux.hpp"
#include "course/pose.hpp"
#include "definition/matiere.hpp"
#include "definition/modele_cpfg.hpp"
#include "definition/texture_cpfg.hpp"
#include "scene/glb.hpp"
#include "scene/maillage.hpp"
#include "scene/pov.hpp"
#include "scene/pov_cpfg.hpp"
#include "scene/texture_cpfg.hpp"
#include "tortue/boite.hpp"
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
  // Les textures du modèle (ModeleCpfg::textures), et au texte POV-Ray le
  // nom de l'image de chacune depuis l'include (chemins_images_pov ; vide :
  // tracée sans image).
  const TexturesCpfg* textures = nullptr;
  std::vector<std::string> images_pov{};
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
  std::uint64_t traces = 0;  // segments, sphères, disques et polygones tracés
  DeclareesImagesCpfg images_declarees{};

  void module(unsigned char s, const float* v, std::uint8_t n) {
    ecris(dessine_cpfg(p.reglages, t, s, v, n));
    if (maillage && !t.saute)
      maille_crochet(*maillage, s == '['   ? Crochet::ouvre
                                : s == ']' ? Crochet::ferme
                                           : Crochet::aucun);
    elargit(boite, t.etat.position);
  }

  // La fin de la chaîne : le dernier segment.
  void finit() { ecris(finit_cpfg(p.reglages, t)); }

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

  // Un segment : un tube du maillage (de son rayon de départ : l'anneau
  // d'une jointure prend celui du segment qui part de lui), sinon un
  // cylindre si ses deux rayons sont les mêmes, un cône sinon.
  void segment(const TraceCpfg& x) {
    const std::uint8_t c = x.couleur;
    const Tige tige{x.debut, x.fin, x.rayon_debut, x.normale, c};
    // La texture se déclare avant le mesh2 qui la nommera, ou la primitive.
    if (!glb) texture(c);
    if (maillage)
      maillage->tige(tige, p.habillage.matiere[c]);
    else if (memes_bits(x.rayon_debut, x.rayon_fin))
      trace_tige(scene, memo, p.qualite, p.habillage, tige);
    else
      trace_cone(scene, p.qualite, x.debut, x.rayon_debut, x.fin, x.rayon_fin, texture(c));
  }
};
