// The process-wide pseudo-random generator: 32-bit MT19937 as published by
// its authors. Seeded with a fixed key at start-up so the hash keys are the
// same in every run. No lock: used at start-up and by the main thread only.
#ifndef TARNWICK_MERSENNE_H
#define TARNWICK_MERSENNE_H

#include <cstdint>

// Seeds with init_by_array and the key {0x123, 0x234, 0x345, 0x456}.
void init_mersenne();

// The reference seeding routines.
void init_genrand(uint32_t s);
void init_by_array(const uint32_t initKey[], int keyLength);

// The next 32-bit output (an unseeded generator seeds itself with 5489).
uint32_t genrand_int32();

// Two consecutive outputs, the first in the high half.
uint64_t genrand_int64();

#endif
