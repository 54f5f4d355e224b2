/*
 * Passes each batch of blocks to the streams as views, without joining them, and keeps the stem
 * count in two parts, finished chunks and current head.
 */
#include "course/ecrivain.hpp"

#include <string_view>
#include <vector>

void Ecrivain::ecrit(const std::deque<Bloc>& echo, const std::deque<Bloc>& scene) {
  std::vector<std::string_view> textes;
  textes.reserve(echo.size() > scene.size() ? echo.size() : scene.size());
  for (const Bloc& b : echo) textes.emplace_back(b.octets, b.n);
  console_.direct(textes.data(), textes.size());
  textes.clear();
  if (projete_) {
    for (const Bloc& b : scene) projetes_ += b.n;
  } else {
    for (const Bloc& b : scene) textes.emplace_back(b.octets, b.n);
    scene_.direct(textes.data(), textes.size());
  }
  // Assigned, not added: the last block's count stands for the whole head so far; an empty batch
  // keeps the previous one.
  if (!scene.empty()) tiges_tete_ = scene.back().tiges;
  if (progres_) progres_->montre(tiges_achevees_ + tiges_tete_, scene_.octets() + projetes_);
}

void Ecrivain::acheve(const Morceau& tete) {
  // Dans l'ordre du flux, comme le pli d'un seul fil (fond).
  fond(boite_, tete.boite);
  tiges_achevees_ += tete.tiges;
  // Otherwise the next display would count this chunk twice.
  tiges_tete_ = 0;
}
