#include "cpu.h"

#include <cstdio>
#include <cstdlib>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#ifndef TARNWICK_POPCNT
#define TARNWICK_POPCNT 0
#endif

// This file is compiled without the population-count instruction in every
// build: it is what runs before the program knows whether it may use it.

bool processor_has_popcnt() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned eax, ebx, ecx, edx;
  // Leaf 1: feature flags; POPCNT is bit 23 of ecx.
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  return (ecx & (1u << 23)) != 0;
#else
  return false;
#endif
}

void check_popcnt(bool needed, bool present) {
  if (!needed || present) return;
  std::fputs(
      "This build of tarnwick needs a processor with the POPCNT instruction, and this one has none: "
      "use the portable build.\n",
      stderr);
  std::fflush(stderr);
  std::_Exit(EXIT_FAILURE);
}

#if TARNWICK_POPCNT
namespace {

// Runs before every other initialiser of the program (priority 101, the
// first one available to programs) and so before any code compiled for the
// instruction.
__attribute__((constructor(101))) void require_popcnt() { check_popcnt(true, processor_has_popcnt()); }

}  // namespace
#endif
