// tampons : la réserve des blocs où les morceaux d'une course partagée
// écrivent leur écho et leur scène ; un bloc écrit y revient pour le morceau
// suivant au lieu de retourner au système.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

class Tampons {
 public:
  static constexpr std::size_t TAILLE = 64 << 10;  // octets d'un bloc

  Tampons() = default;
  ~Tampons();
  Tampons(const Tampons&) = delete;
  Tampons& operator=(const Tampons&) = delete;

  // Un bloc de TAILLE octets, repris ou neuf ; std::bad_alloc si la mémoire
  // manque. Sûr entre fils.
  char* prend();
  // Le bloc revient à la réserve ; ne lève rien. Sûr entre fils.
  void rend(char* bloc) noexcept;

 private:
  std::mutex verrou_;
  std::vector<char*> libres_;
};
