// Finds multiplier tables for the sliding-attack lookups of both arithmetic
// configurations and prints them as C++ tables ready to paste into
// src/bitboard.cpp. The search is seeded with a fixed value, so every run
// prints the same tables.
//
//   tarnwick-magics [64|32]   (no argument: both)
//   tarnwick-magics bench     (time this build's rook and bishop lookups)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bitboard.h"

namespace {

// splitmix64: small, fast, reproducible.
struct Rng {
  uint64_t s;
  uint64_t next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  uint64_t sparse() { return next() & next() & next(); }
};

const uint64_t Seed = 0x7A12C0FFEE5EEDULL;

const int RookSteps[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
const int BishopSteps[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

// Plain ray walk, independent of the engine's tables.
Bitboard attacks(int sq, Bitboard occ, const int steps[4][2], int lo, int hi) {
  Bitboard result = 0;
  for (int i = 0; i < 4; i++) {
    int df = steps[i][0], dr = steps[i][1];
    for (int f = (sq & 7) + df, r = (sq >> 3) + dr;
         (df == 0 || (f >= lo && f <= hi)) && (dr == 0 || (r >= lo && r <= hi)); f += df, r += dr) {
      Bitboard b = 1ULL << (r * 8 + f);
      result |= b;
      if (occ & b) break;
    }
  }
  return result;
}

unsigned index_of(Bitboard o, uint64_t m, int bits, bool wide) {
  if (wide) return unsigned((o * m) >> (64 - bits));
  uint32_t x = (uint32_t(o) * uint32_t(m)) ^ (uint32_t(o >> 32) * uint32_t(m >> 32));
  return x >> (32 - bits);
}

uint64_t find_multiplier(int sq, const int steps[4][2], bool wide, Rng& rng) {
  Bitboard mask = attacks(sq, 0, steps, 1, 6);
  int bits = count_1s(mask);
  int n = 1 << bits;
  std::vector<Bitboard> occ(n), att(n), used(n);
  std::vector<int> epoch(n, 0);
  for (int j = 0; j < n; j++) {
    occ[j] = index_to_bitboard(j, mask);
    att[j] = attacks(sq, occ[j], steps, 0, 7);
  }
  for (int tries = 1;; tries++) {
    uint64_t m = rng.sparse();
    // Cheap filter: the top bits of the product of the mask must be dense.
    if (wide && count_1s((mask * m) & 0xFF00000000000000ULL) < 6) continue;
    bool ok = true;
    for (int j = 0; j < n && ok; j++) {
      unsigned i = index_of(occ[j], m, bits, wide);
      if (epoch[i] != tries) {
        epoch[i] = tries;
        used[i] = att[j];
      } else if (used[i] != att[j])
        ok = false;
    }
    if (ok) return m;
  }
}

void print_table(const char* name, const uint64_t* v) {
  std::printf("const uint64_t %s[64] = {\n", name);
  for (int s = 0; s < 64; s++)
    std::printf("%s0x%016llXULL%s", s % 4 == 0 ? "    " : "", (unsigned long long)v[s],
                s == 63 ? "};\n" : (s % 4 == 3 ? ",\n" : ", "));
}

void run(bool wide) {
  Rng rng{Seed ^ (wide ? 64 : 32)};
  uint64_t rook[64], bishop[64];
  for (int s = 0; s < 64; s++) rook[s] = find_multiplier(s, RookSteps, wide, rng);
  for (int s = 0; s < 64; s++) bishop[s] = find_multiplier(s, BishopSteps, wide, rng);
  std::printf("// %s configuration\n", wide ? "64-bit" : "32-bit");
  print_table("RMult", rook);
  print_table("BMult", bishop);
}

// Nanoseconds per lookup over a fixed set of random squares and
// occupancies: independent lookups (throughput) and a chain in which each
// occupancy depends on the previous result (latency).
template <bool Rook>
void bench_lookups() {
  const int N = 4096, Rounds = 20000;
  static Square sq[N];
  static Bitboard occ[N];
  Rng rng{Seed};
  for (int i = 0; i < N; i++) {
    sq[i] = Square(rng.next() & 63);
    occ[i] = rng.next() & rng.next();
  }
  auto lookup = [](Square s, Bitboard o) { return Rook ? rook_attacks_bb(s, o) : bishop_attacks_bb(s, o); };
  Bitboard sink = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (int r = 0; r < Rounds; r++)
    for (int i = 0; i < N; i++) sink ^= lookup(sq[i], occ[i]);
  auto t1 = std::chrono::steady_clock::now();
  Bitboard chain = 0;
  for (int r = 0; r < Rounds; r++)
    for (int i = 0; i < N; i++) chain = lookup(sq[i], occ[i] ^ (chain & 1));
  auto t2 = std::chrono::steady_clock::now();
  double n = double(N) * Rounds;
  std::printf(
      "%s %d-bit: %.2f ns per lookup independent, %.2f ns dependent (%llx)\n", Rook ? "rook  " : "bishop",
      TARNWICK_64BIT ? 64 : 32, std::chrono::duration<double, std::nano>(t1 - t0).count() / n,
      std::chrono::duration<double, std::nano>(t2 - t1).count() / n, (unsigned long long)(sink ^ chain));
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc > 1 && std::strcmp(argv[1], "bench") == 0) {
    init_direction_table();
    init_bitboards();
    bench_lookups<true>();
    bench_lookups<false>();
    return 0;
  }
  bool want64 = argc < 2 || std::strcmp(argv[1], "64") == 0;
  bool want32 = argc < 2 || std::strcmp(argv[1], "32") == 0;
  if (!want64 && !want32) {
    std::fprintf(stderr, "Usage: tarnwick-magics [64|32|bench]\n");
    return 1;
  }
  if (want64) run(true);
  if (want32) run(false);
  return 0;
}
