#include "misc.h"

#include <sys/select.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <iostream>
#include <sstream>

namespace {

uint64_t dbg_cnt0 = 0;
uint64_t dbg_cnt1 = 0;

// Descriptor-set bound handed to select: standard input is descriptor 0.
const int PollDescriptorBound = 16;

}  // namespace

bool dbg_show_hit_rate = false;
bool dbg_show_mean = false;

int get_system_time() {
  // A monotonic clock: a wall clock that jumps (time zone, network time)
  // would cut a search short or run a clock out.
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
  return int(uint32_t(ms));  // wraps; callers use differences only
}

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
  dbg_cnt0++;
  dbg_show_hit_rate = true;
  if (b) dbg_cnt1++;
}

void dbg_hit_on_c(bool c, bool b) {
  if (c) dbg_hit_on(b);
}

void dbg_before() {
  dbg_cnt0++;
  dbg_show_hit_rate = true;
}

void dbg_after() {
  dbg_cnt1++;
  dbg_show_hit_rate = true;
}

void dbg_mean_of(int v) {
  dbg_cnt0++;
  dbg_cnt1 += uint64_t(int64_t(v));
  dbg_show_mean = true;
}

void dbg_print_hit_rate(std::ostream& os) {
  std::ostringstream ss;
  ss << "Total " << dbg_cnt0 << " Hit " << dbg_cnt1 << " hit rate (%) "
     << (100 * dbg_cnt1) / (dbg_cnt0 ? dbg_cnt0 : 1) << "\n";
  os << ss.str() << std::flush;
}

void dbg_print_mean(std::ostream& os) {
  std::ostringstream ss;
  ss << "Total " << dbg_cnt0 << " Mean " << float(double(dbg_cnt1) / double(dbg_cnt0 ? dbg_cnt0 : 1)) << "\n";
  os << ss.str() << std::flush;
}

void dbg_print_hit_rate() { dbg_print_hit_rate(std::cout); }
void dbg_print_mean() { dbg_print_mean(std::cout); }
