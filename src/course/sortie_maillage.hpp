// sortie_maillage : la course en maillage (maillage N). Les tiges vont au
// Maillage, ses trois listes et tout le reste (objets, sphères, polygones)
// à des fichiers de passage ; le fichier scène n'est écrit qu'à la fin,
// quand les nombres du mesh2 sont connus.
#pragma once

#include <cstdint>
#include <string>

#include "base/flux.hpp"
#include "base/vecteur.hpp"
#include "scene/maillage.hpp"
#include "sortie/passage.hpp"
#include "tortue/boite.hpp"

struct SortieMaillage {
  Passage sommets, normales, faces, autres;
  Maillage maillage;

  // Les passages à côté de la cible (ou dans TMPDIR, /tmp).
  SortieMaillage(const std::string& cible, std::uint32_t cotes, std::uint32_t qualite);

  // Le fichier scène entier : bandeau, Arbre (le mesh2 seul, ou une union
  // du mesh2 et des autres primitives ; une union sans mesh2 s'il n'y a
  // aucune tige), mise à la taille 1, translation, fin.
  void ecris(Flux& scene, const Boite& boite, Pos origine);
};
