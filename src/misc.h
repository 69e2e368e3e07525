// Operating-system services: a millisecond clock, the processor count,
// standard input read in blocks with a non-blocking test for pending input,
// and debugging counters with their report lines. The counters are
// process-wide relaxed atomics: any thread may count (a report taken while
// others count may mix old and new counts).
#ifndef TARNWICK_MISC_H
#define TARNWICK_MISC_H

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <string>

// Milliseconds of a monotonic clock since the process started: never
// negative, and it does not wrap, so differences of two readings are plain
// subtractions (in 64 bits; an int holds them for 24 days).
int64_t get_system_time();

// The processors the process may run on (its affinity set, else the
// processors online), at most 8; 1 when the system cannot tell.
int cpu_count();
// The rule of cpu_count() applied to a count the system reported.
int cpu_count_from(long reported);

// A descriptor read in blocks into a buffer of its own and cut into lines at
// each newline. A line keeps every other byte (NULs, lone carriage returns)
// but the carriage return of a CR LF line end; a last line without a
// newline counts once the input has ended. The end of
// input (or a read error) is final. Every reader of the engine's standard
// input goes through StandardInput, so no line waits where the input test
// cannot see it. A reader is not shared between threads: StandardInput
// belongs to the main thread (the command loop, and the search's thread 0,
// which polls it).
class InputReader {
 public:
  // Bytes asked of the descriptor per read.
  static const size_t BlockSize = 65536;

  explicit InputReader(int fd) : fd_(fd) {}

  // True when a line or the end of input can be had without waiting: a whole
  // line waits in the buffer, or the descriptor is readable (it has bytes or
  // is at its end).
  bool pending();

  // The next line without its newline, waiting for it as long as it takes;
  // false at the end of input, once every line before it has been returned.
  bool read_line(std::string& line);

  // Reads one block when the descriptor is readable now; never waits.
  void read_available();
  // The next line if the buffer holds it whole (at the end of input also the
  // last one without a newline); false, leaving the buffer alone, otherwise.
  bool buffered_line(std::string& line);
  // The input has ended and every line has been taken.
  bool at_end() const { return ended_ && start_ == buf_.size(); }

  // Drops what the buffer holds (not the end of input).
  void discard();

 private:
  bool descriptor_readable() const;
  // One read of up to BlockSize bytes into the buffer; with wait, waits for
  // them even on a descriptor set not to block. Sets ended_ at the end of
  // input or on a read error.
  void fill(bool wait);

  int fd_;
  std::string buf_;     // the bytes read; those from start_ on are not taken yet
  size_t start_ = 0;    // the first byte not taken
  size_t scanned_ = 0;  // the bytes from start_ on searched for a newline, in vain
  bool ended_ = false;
};

extern InputReader StandardInput;

// 1 when standard input has something to take without waiting (a whole line
// in its buffer, or bytes or the end on the descriptor), else 0; consumes
// nothing. Main thread only, as StandardInput.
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
