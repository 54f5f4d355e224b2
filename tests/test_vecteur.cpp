#include <gtest/gtest.h>
#include "vecteur.hpp"
TEST(Vecteur, Base) { EXPECT_EQ(prodScal({1,0,0},{1,0,0}), 1.0); }
