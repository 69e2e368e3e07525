// Operating-system services: a millisecond clock, the processor count, a
// non-blocking test for pending input, and debugging counters with their
// report lines. The counters are process-wide relaxed atomics: any thread may
// count (a report taken while others count may mix old and new counts).
#ifndef TARNWICK_MISC_H
#define TARNWICK_MISC_H

#include <atomic>
#include <cstdint>
#include <iosfwd>

// Milliseconds of a monotonic clock since the process started: never
// negative, and it does not wrap, so differences of two readings are plain
// subtractions (in 64 bits; an int holds them for 24 days).
int64_t get_system_time();

// Online processors, at most 8; 1 when the system cannot tell.
int cpu_count();
// The rule of cpu_count() applied to a count the system reported.
int cpu_count_from(long reported);

// 1 when a read on standard input would not block, else 0; consumes nothing.
int Bioskey();

// Counting hooks for development; nothing in the engine calls them.
void dbg_hit_on(bool b);
void dbg_hit_on_c(bool c, bool b);
void dbg_before();
void dbg_after();
void dbg_mean_of(int v);

// The report lines, to standard output or to the given stream (the search
// log).
void dbg_print_hit_rate();
void dbg_print_hit_rate(std::ostream& os);
void dbg_print_mean();
void dbg_print_mean(std::ostream& os);

// Set by the counting hooks: which reports have counts to show.
extern std::atomic<bool> dbg_show_hit_rate;
extern std::atomic<bool> dbg_show_mean;

#endif
