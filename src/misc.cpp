#include "misc.h"

#include <sys/select.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

InputReader StandardInput(STDIN_FILENO);

int Bioskey() { return StandardInput.pending(); }

bool InputReader::descriptor_readable() const {
  // select cannot watch such a descriptor; a read will tell.
  if (fd_ < 0 || fd_ >= FD_SETSIZE) return true;
  fd_set readfds;
  FD_ZERO(&readfds);
  FD_SET(fd_, &readfds);
  timeval timeout = {0, 0};
  int n = select(std::max(PollDescriptorBound, fd_ + 1), &readfds, nullptr, nullptr, &timeout);
  // A failed test (other than an interruption) says readable: the read then
  // fails too, which ends the input, instead of the search never seeing it.
  return n > 0 ? bool(FD_ISSET(fd_, &readfds)) : n < 0 && errno != EINTR;
}

bool InputReader::pending() {
  if (ended_ || buf_.find('\n', start_ + scanned_) != std::string::npos) return true;
  scanned_ = buf_.size() - start_;
  return descriptor_readable();
}

void InputReader::fill(bool wait) {
  if (ended_) return;
  // Drop the bytes taken: all of them, or a block's worth once there are
  // that many, so a long line is moved at most once per block.
  if (start_ == buf_.size())
    buf_.clear(), start_ = 0;
  else if (start_ >= BlockSize)
    buf_.erase(0, start_), start_ = 0;

  size_t old = buf_.size();
  buf_.resize(old + BlockSize);
  ssize_t n;
  bool end = false;
  while (true) {
    n = read(fd_, &buf_[old], BlockSize);
    if (n > 0) break;
    if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      end = true;  // the end of input, or a read error
      break;
    }
    if (errno == EINTR) continue;
    // A descriptor set not to block has nothing yet: wait for it, or not.
    if (!wait) break;
    fd_set readfds;
    FD_ZERO(&readfds);
    FD_SET(fd_, &readfds);
    if (fd_ >= FD_SETSIZE || (select(fd_ + 1, &readfds, nullptr, nullptr, nullptr) < 0 && errno != EINTR)) {
      end = true;
      break;
    }
  }
  buf_.resize(old + size_t(std::max<ssize_t>(n, 0)));
  ended_ = end;
}

void InputReader::read_available() {
  if (!ended_ && descriptor_readable()) fill(false);
}

bool InputReader::buffered_line(std::string& line) {
  size_t end = buf_.find('\n', start_ + scanned_);
  if (end == std::string::npos) {
    scanned_ = buf_.size() - start_;
    if (!ended_ || start_ == buf_.size()) return false;
    end = buf_.size();  // the last line, without a newline
  }
  line.assign(buf_, start_, end - start_);
  start_ = std::min(end + 1, buf_.size());
  scanned_ = 0;
  return true;
}

bool InputReader::read_line(std::string& line) {
  while (!buffered_line(line)) {
    if (ended_) return false;
    fill(true);
  }
  return true;
}

void InputReader::discard() {
  buf_.clear();
  start_ = scanned_ = 0;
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
