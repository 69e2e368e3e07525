/*
 * Cuts a byte stream into lines, keeps debugging counters and reads the clock relative to program
 * start. In InputReader, fill appends a block to buf_ and buffered_line takes lines from start_
 * on; read_line alternates them until a line or the end comes. scanned_ marks where the last
 * newline search gave up, so a long line arriving in pieces is not searched from its beginning
 * again.
 */
#include "misc.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <sstream>

#include "platform.h"

namespace {

// Events go to dbg_cnt0, hits or the sum to dbg_cnt1. Hit and mean hooks share both, so using the
// two kinds in one run mixes their figures.
std::atomic<uint64_t> dbg_cnt0{0};
std::atomic<uint64_t> dbg_cnt1{0};

void add(std::atomic<uint64_t>& counter, uint64_t v) { counter.fetch_add(v, std::memory_order_relaxed); }

// The clock reading that get_system_time() counts from, taken when the
// program starts.
const int64_t ClockBase = platform_clock_ms();

// The descriptor of standard input.
const int StandardInputDescriptor = 0;

}  // namespace

std::atomic<bool> dbg_show_hit_rate{false};
std::atomic<bool> dbg_show_mean{false};

int64_t get_system_time() { return platform_clock_ms() - ClockBase; }

int cpu_count_from(long reported) { return reported < 1 ? 1 : reported > 8 ? 8 : int(reported); }

int cpu_count() { return cpu_count_from(processor_count()); }

InputReader StandardInput(StandardInputDescriptor);

int Bioskey() { return StandardInput.pending(); }

bool InputReader::descriptor_readable() const { return input_readable(fd_); }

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
  // Grows by a full block so the read can write in place, then shrinks to the bytes received; a
  // negative count adds nothing.
  buf_.resize(old + BlockSize);
  int64_t n = read_input(fd_, &buf_[old], BlockSize, wait);
  buf_.resize(old + size_t(std::max<int64_t>(n, 0)));
  ended_ = n == 0;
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
  // A line that ends in CR LF (as Windows programs write) ends at the CR.
  size_t length = end - start_;
  if (end < buf_.size() && length > 0 && buf_[end - 1] == '\r') length--;
  line.assign(buf_, start_, length);
  // The limit keeps start_ inside the buffer after an unterminated last line: with "ab\r\ncd" at
  // the end of input, start_ goes to 4, then to 6, not 7.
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
  // A leftover offset would make the next search skip new bytes.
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
  // Negative values wrap in the unsigned sum and return when it is read as int64_t: -3 and 5 leave
  // 2, a mean of 1.
  add(dbg_cnt1, uint64_t(int64_t(v)));
  dbg_show_mean.store(true, std::memory_order_relaxed);
}

void dbg_print_hit_rate(std::ostream& os) {
  uint64_t total = dbg_cnt0.load(std::memory_order_relaxed), hits = dbg_cnt1.load(std::memory_order_relaxed);
  std::ostringstream ss;
  // Integer division drops the fraction: 1 hit in 3 prints 33.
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
