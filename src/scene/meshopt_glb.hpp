// meshopt_glb : la compression des vues du glTF compact
// (EXT_meshopt_compression, par libmeshoptimizer). Une vue compressée a ses
// octets décodés dans un tampon de repli, qui n'a pas de données dans le
// fichier : l'extension est donc exigée. Le codage de la bibliothèque ne
// dépend que des octets donnés (version 0 du format, celle que lisent tous
// les décodeurs) : les mêmes poses donnent les mêmes octets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr const char* EXTENSION_MESHOPT = "EXT_meshopt_compression";
inline constexpr const char* EXTENSION_QUANTIFICATION = "KHR_mesh_quantization";

// Les octets de nombre éléments de pas octets chacun (un multiple de 4, au
// plus 256), compressés en mode ATTRIBUTES.
std::string compresse_attributs(const void* donnees, std::size_t nombre, std::size_t pas);

// Les nombre indices d'une liste de triangles (sur sommets sommets),
// compressés en mode TRIANGLES.
std::string compresse_triangles(const std::uint32_t* indices, std::size_t nombre,
                                std::size_t sommets);

// Une vue compressée : sa place dans le tampon de repli (tampon 1, décodé),
// celle de ses octets compressés dans le tampon du fichier (tampon 0) ; sa
// cible (0 : aucune, des attributs d'instances) et son pas entre sommets
// (0 : serrés), son mode.
struct VueCompressee {
  std::uint64_t repli, compresse, octets_compresses;
  std::size_t nombre, pas;
  std::uint32_t cible = 0;
  std::size_t pas_sommets = 0;
  const char* mode = "ATTRIBUTES";
};

// Le texte JSON de la vue, à la suite de j.
void ecris_vue_compressee(std::string& j, const VueCompressee& v);

// Le tampon de repli, à la suite de j : {"byteLength":..,"extensions":..}.
void ecris_tampon_repli(std::string& j, std::uint64_t octets);
