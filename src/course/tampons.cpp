#include "course/tampons.hpp"

Tampons::~Tampons() {
  for (char* b : libres_) delete[] b;
}

char* Tampons::prend() {
  {
    std::lock_guard<std::mutex> v(verrou_);
    if (!libres_.empty()) {
      char* b = libres_.back();
      libres_.pop_back();
      return b;
    }
  }
  return new char[TAILLE];
}

void Tampons::rend(char* bloc) noexcept {
  if (!bloc) return;
  std::lock_guard<std::mutex> v(verrou_);
  try {
    libres_.push_back(bloc);
  } catch (...) {
    // La réserve ne peut grandir : le bloc retourne au système.
    delete[] bloc;
  }
}
