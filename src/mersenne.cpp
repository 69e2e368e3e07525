/*
 * Draws pseudo-random words from one shared block, mt, with mti as the index of the next word.
 * Both seeding routines leave mti at N, so the first draw renews the block before using it. Later
 * draws scramble one word each until the block runs out.
 */
#include "mersenne.h"

namespace {

const int N = 624;
const int M = 397;
const uint32_t MATRIX_A = 0x9908B0DFu;
const uint32_t UPPER_MASK = 0x80000000u;
const uint32_t LOWER_MASK = 0x7FFFFFFFu;

uint32_t mt[N];
int mti = N + 1;  // N + 1: never seeded

const uint32_t mag01[2] = {0x0u, MATRIX_A};

// Regenerates the whole state block.
void next_state() {
  int kk;
  uint32_t y;
  for (kk = 0; kk < N - M; kk++) {
    y = (mt[kk] & UPPER_MASK) | (mt[kk + 1] & LOWER_MASK);
    mt[kk] = mt[kk + M] ^ (y >> 1) ^ mag01[y & 0x1u];
  }
  // From kk = 227 on, kk + M would pass the end, so the index wraps to kk - 227, a word already
  // renewed in this pass.
  for (; kk < N - 1; kk++) {
    y = (mt[kk] & UPPER_MASK) | (mt[kk + 1] & LOWER_MASK);
    mt[kk] = mt[kk + (M - N)] ^ (y >> 1) ^ mag01[y & 0x1u];
  }
  y = (mt[N - 1] & UPPER_MASK) | (mt[0] & LOWER_MASK);
  mt[N - 1] = mt[M - 1] ^ (y >> 1) ^ mag01[y & 0x1u];
  mti = 0;
}

}  // namespace

void init_genrand(uint32_t s) {
  mt[0] = s;
  for (mti = 1; mti < N; mti++) mt[mti] = 1812433253u * (mt[mti - 1] ^ (mt[mti - 1] >> 30)) + uint32_t(mti);
}

// keyLength must be at least 1, since initKey[0] is read at once. The second pass continues from
// the i the first one reached.
void init_by_array(const uint32_t initKey[], int keyLength) {
  init_genrand(19650218u);
  int i = 1, j = 0;
  for (int k = (N > keyLength ? N : keyLength); k; k--) {
    mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1664525u)) + initKey[j] + uint32_t(j);
    i++;
    j++;
    if (i >= N) {
      mt[0] = mt[N - 1];
      i = 1;
    }
    if (j >= keyLength) j = 0;
  }
  for (int k = N - 1; k; k--) {
    mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1566083941u)) - uint32_t(i);
    i++;
    if (i >= N) {
      mt[0] = mt[N - 1];
      i = 1;
    }
  }
  mt[0] = 0x80000000u;  // the state is never all zero
}

void init_mersenne() {
  const uint32_t key[4] = {0x123, 0x234, 0x345, 0x456};
  init_by_array(key, 4);
}

uint32_t genrand_int32() {
  if (mti >= N) {
    if (mti == N + 1) init_genrand(5489u);
    next_state();
  }
  uint32_t y = mt[mti++];
  y ^= (y >> 11);
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= (y >> 18);
  return y;
}

uint64_t genrand_int64() {
  // Drawn in its own statement because C++ leaves the order of two calls around one | open.
  uint64_t first = genrand_int32();
  return (first << 32) | genrand_int32();
}
