#include "misc.h"

#include <sys/select.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <iostream>
#include <sstream>

namespace {

std::atomic<uint64_t> dbg_cnt0{0};
std::atomic<uint64_t> dbg_cnt1{0};

void add(std::atomic<uint64_t>& counter, uint64_t v) { counter.fetch_add(v, std::memory_order_relaxed); }

// The clock reading that get_system_time() counts from, taken when the
// program starts.
int64_t monotonic_ms() {
  // A monotonic clock: a wall clock that jumps (time zone, network time)
  // would cut a search short or run a clock out.
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + int64_t(ts.tv_nsec) / 1000000;
}

const int64_t ClockBase = monotonic_ms();

// Descriptor-set bound handed to select: standard input is descriptor 0.
const int PollDescriptorBound = 16;

}  // namespace

std::atomic<bool> dbg_show_hit_rate{false};
std::atomic<bool> dbg_show_mean{false};

int64_t get_system_time() { return monotonic_ms() - ClockBase; }

int cpu_count_from(long reported) { return reported < 1 ? 1 : reported > 8 ? 8 : int(reported); }

int cpu_count() { return cpu_count_from(sysconf(_SC_NPROCESSORS_ONLN)); }

int Bioskey() {
  fd_set readfds;
  FD_ZERO(&readfds);
  FD_SET(STDIN_FILENO, &readfds);
  timeval timeout = {0, 0};
  return select(PollDescriptorBound, &readfds, nullptr, nullptr, &timeout) > 0 &&
         FD_ISSET(STDIN_FILENO, &readfds);
}

void dbg_hit_on(bool b) {
  add(dbg_cnt0, 1);
  dbg_show_hit_rate.store(true, std::memory_order_relaxed);
  if (b) add(dbg_cnt1, 1);
}

void dbg_hit_on_c(bool c, bool b) {
  if (c) dbg_hit_on(b);
}

void dbg_before() {
  add(dbg_cnt0, 1);
  dbg_show_hit_rate.store(true, std::memory_order_relaxed);
}

void dbg_after() {
  add(dbg_cnt1, 1);
  dbg_show_hit_rate.store(true, std::memory_order_relaxed);
}

void dbg_mean_of(int v) {
  add(dbg_cnt0, 1);
  add(dbg_cnt1, uint64_t(int64_t(v)));
  dbg_show_mean.store(true, std::memory_order_relaxed);
}

void dbg_print_hit_rate(std::ostream& os) {
  uint64_t total = dbg_cnt0.load(std::memory_order_relaxed), hits = dbg_cnt1.load(std::memory_order_relaxed);
  std::ostringstream ss;
  ss << "Total " << total << " Hit " << hits << " hit rate (%) " << (100 * hits) / (total ? total : 1)
     << "\n";
  os << ss.str() << std::flush;
}

void dbg_print_mean(std::ostream& os) {
  uint64_t total = dbg_cnt0.load(std::memory_order_relaxed), sum = dbg_cnt1.load(std::memory_order_relaxed);
  std::ostringstream ss;
  ss << "Total " << total << " Mean " << float(double(int64_t(sum)) / double(total ? total : 1)) << "\n";
  os << ss.str() << std::flush;
}

void dbg_print_hit_rate() { dbg_print_hit_rate(std::cout); }
void dbg_print_mean() { dbg_print_mean(std::cout); }
