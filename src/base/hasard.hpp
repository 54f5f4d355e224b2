// hasard : des nombres tirés du lieu d'un symbole dans la dérivation.
//
// Le lieu d'un symbole est un entier de 64 bits : celui de la racine vient
// de la graine ; celui d'un symbole, du lieu de son parent et de son indice
// dans la production choisie pour ce parent (un symbole dont la règle ne
// fait que le recopier garde son lieu). Tout tirage est une fonction pure de
// ce lieu, jamais un générateur qui avance d'un symbole à l'autre : les mêmes
// nombres sur toute machine, dans n'importe quel ordre de tracé.
#pragma once

#include <cstdint>

// Le finaliseur de SplitMix64 : une bijection qui mêle tous les bits.
inline std::uint64_t melange(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// Le lieu de la racine, parent des symboles de l'axiome.
inline std::uint64_t lieu_racine(std::uint32_t graine) {
  return melange(0x42726f6c69780000ull ^ graine);
}

// Le lieu du symbole d'indice i dans la production choisie pour le parent.
inline std::uint64_t lieu_enfant(std::uint64_t parent, std::uint64_t i) {
  return melange(parent + (i + 1) * 0x9e3779b97f4a7c15ull);
}

// Sels : chaque usage tire un nombre à part du même lieu.
inline constexpr std::uint64_t SEL_VARIANTE = 0x56415249414e5445ull;
inline constexpr std::uint64_t SEL_ANGLE = 0x414e474c45000000ull;
inline constexpr std::uint64_t SEL_PAS = 0x5041530000000000ull;
// Les tirages ran et nran des expressions, un par rang.
inline constexpr std::uint64_t SEL_TIRAGE = 0x5449524147450000ull;

// Un réel uniforme dans [-1, 1), de 53 bits.
inline double uniforme(std::uint64_t lieu, std::uint64_t sel) {
  const std::uint64_t r = melange(lieu ^ sel);
  return static_cast<double>(r >> 11) * 0x1p-52 - 1.0;
}

// Un réel uniforme dans [0, 1), le tirage de ce rang pour ce lieu (les
// tirages d'une production de la notation paramétrique).
inline double tirage01(std::uint64_t lieu, std::uint32_t rang) {
  const std::uint64_t r = melange(lieu ^ melange(SEL_TIRAGE + rang));
  return static_cast<double>(r >> 11) * 0x1p-53;
}

// Un entier uniforme dans [0, total), total > 0.
inline std::uint64_t tirage(std::uint64_t lieu, std::uint64_t sel, std::uint64_t total) {
  const unsigned __int128 r = melange(lieu ^ sel);
  return static_cast<std::uint64_t>((r * total) >> 64);
}
