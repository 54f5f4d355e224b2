// Les générateurs des modèles cpfg : les tirages d'erand48 de la libc,
// bit pour bit, et la méthode polaire qui sert d'abord sa garde.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/hasard48.hpp"

TEST(Hasard48, TiragesDErand48) {
  for (const std::uint32_t graine : {0u, 1u, 155u, 0x12345678u, 0xFFFFFFFFu}) {
    unsigned short libc[3] = {0x330E, static_cast<unsigned short>(graine & 0xFFFF),
                              static_cast<unsigned short>(graine >> 16)};
    Hasard48 h;
    seme48(h, graine);
    for (int k = 0; k < 1000; ++k) EXPECT_EQ(tire48(h), erand48(libc)) << graine << " " << k;
  }
  // L'état des productions : (graine, 0, 155).
  unsigned short libc[3] = {7, 0, 155};
  Hasard48 h = hasard48(7, 0, 155);
  for (int k = 0; k < 100; ++k) EXPECT_EQ(tire48(h), erand48(libc));
}

TEST(Hasard48, LaGardeSertDAbord) {
  Hasard48 h;
  EXPECT_EQ(normal48(h), 0.0);  // avant tout srand : la moyenne exacte
  seme48(h, 3);
  const double a = normal48(h), b = normal48(h);
  EXPECT_NE(a, b);
  seme48(h, 3);
  EXPECT_EQ(normal48(h), a);  // srand vide la garde et recommence
}
