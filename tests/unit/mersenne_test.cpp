#include "mersenne.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(MersenneTest, ArraySeedGivesTheReferenceSequence) {
  // The reference program's published output for init_by_array with this key.
  const uint32_t expected[] = {1067595299u, 955945823u, 477289528u, 4107218783u, 4228976476u};
  init_mersenne();
  for (uint32_t e : expected) EXPECT_EQ(genrand_int32(), e);

  init_mersenne();
  EXPECT_EQ(genrand_int64(), (uint64_t(1067595299u) << 32) | 955945823u);
  EXPECT_EQ(genrand_int64(), (uint64_t(477289528u) << 32) | 4107218783u);
}

TEST(MersenneTest, SingleSeedMatchesTheStandardLibrary) {
  for (uint32_t seed : {5489u, 0u, 19650218u, 0xFFFFFFFFu}) {
    std::mt19937 reference(seed);
    init_genrand(seed);
    for (int i = 0; i < 2000; i++)
      ASSERT_EQ(genrand_int32(), reference()) << "seed " << seed << " draw " << i;
  }
  // The standard's required check value: the 10000th output for seed 5489.
  init_genrand(5489u);
  uint32_t v = 0;
  for (int i = 0; i < 10000; i++) v = genrand_int32();
  EXPECT_EQ(v, 4123659995u);
}

}  // namespace
