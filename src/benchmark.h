// The benchmark: searches a list of positions one after another under one
// limit (time, depth or nodes) and reports the total time, nodes and speed
// on standard error; optionally appends the time to a timing file. Run from
// the command line instead of UCI mode, on the main thread.
#ifndef TARNWICK_BENCHMARK_H
#define TARNWICK_BENCHMARK_H

#include <iosfwd>
#include <string>
#include <vector>

// The 16 default positions.
extern const char* const BenchmarkPositions[16];

// What the benchmark's command line asks for. Exactly one of the limits is
// non-zero, or none for a search without a limit.
struct BenchmarkArgs {
  std::string ttSize;   // the "Hash" value
  std::string threads;  // the "Threads" value
  int secsPerPos = 0;   // milliseconds per position
  int maxDepth = 0;
  int maxNodes = 0;
  std::string fileName;   // positions file, or "default"
  std::string limitType;  // "time", "depth", anything else: nodes
  std::string timFile;    // timing file; empty for none
};

// Reads the six words of the command line: hash size, threads, limit value,
// positions file, limit type, timing file. False, with the message for
// standard error (without its newline) in error, when a word is refused.
bool parse_benchmark_args(const std::string& commandLine, BenchmarkArgs& args, std::string& error);

// The positions of a positions file in file order: every line with a
// trailing carriage return dropped, blank lines skipped, and lines the
// position reader refuses skipped with a message on err naming the line.
std::vector<std::string> read_benchmark_positions(std::istream& in, const std::string& fileName,
                                                  std::ostream& err);

// Runs the benchmark for the command line; ends the process with status 1
// after a message on standard error when an argument or a file is refused.
void benchmark(const std::string& commandLine);

#endif
