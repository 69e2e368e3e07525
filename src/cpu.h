// What the processor offers that a build may rely on. The build for
// processors with a population-count instruction (TARNWICK_POPCNT) checks for
// it before any other code of the program runs.
#ifndef TARNWICK_CPU_H
#define TARNWICK_CPU_H

// Whether the processor executes the population-count instruction (POPCNT):
// the x86 processor identification; false on every other processor.
bool processor_has_popcnt();

// When the build needs the instruction and the processor has none, says so
// on standard error and ends the process with status 1; otherwise returns.
void check_popcnt(bool needed, bool present);

#endif
