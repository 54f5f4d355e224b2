// inclusions : les fichiers que lit le préprocesseur d'un modèle cpfg, vus
// avant lui. Chaque #include de chaque fichier atteint est vérifié : il ne
// lit qu'un fichier ordinaire du dossier du modèle (ni chemin absolu, ni
// sortie par « .. » ou par un lien), et aucun fichier ne s'inclut, même de
// loin. Le préprocesseur ne peut alors ni lire hors du dossier, ni attendre
// sur un fichier spécial, ni tourner en rond.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// Un fichier lu : son nom relatif au dossier du modèle (celui des messages
// et des marques de ligne) et ses lignes, telles qu'écrites.
struct Source {
  std::string nom;
  std::vector<std::string> lignes;
};

struct Sources {
  std::string racine;                        // le dossier du modèle, chemin réel
  std::string principal;                     // le chemin réel du fichier demandé
  std::map<std::string, Source> par_chemin;  // chemin réel -> fichier
  std::map<std::string, std::string> alias;  // nom qu'écrit le préprocesseur -> chemin réel
  std::set<std::string> verifies;            // fichiers dont les #include sont vus
  // Le nom relatif d'un fichier que le préprocesseur nomme ainsi (le nom
  // écrit s'il n'est pas connu).
  std::string nom(const std::string& ecrit) const;
  // Le fichier de ce nom relatif ; nul s'il n'a pas été lu.
  const Source* source(const std::string& nom_relatif) const;
};

// La ligne n (à partir de 1) de s, vide hors du fichier ou sans fichier.
const std::string& ligne_de(const Source* s, std::uint32_t n);

// Les lignes d'un texte (sans leur fin de ligne).
std::vector<std::string> coupe_lignes(const std::string& texte);

// Lit chemin (relatif à dossier) et tous les fichiers qu'il inclut,
// vérifiés. Lève Echec : dossier ou fichier absent ou illisible, #include
// refusé (à sa ligne, la colonne de son nom).
Sources lis_sources(const std::string& dossier, const std::string& chemin);
