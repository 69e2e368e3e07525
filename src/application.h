// The one Application object: its construction is the engine's start-up (every
// precomputed table and service, in a fixed order), its destruction at a
// normal process exit the teardown (teardown()). Also the engine's identity
// and the command line.
#ifndef TARNWICK_APPLICATION_H
#define TARNWICK_APPLICATION_H

#include <string>

class Application {
 public:
  // The first call runs the start-up; later calls do nothing.
  static void initialize();
  // Ends the process with status 1 at once: the standard streams are
  // flushed, but neither the teardown nor any static destructor runs, so
  // search threads that still run never meet a destroyed table, and any
  // thread (a search thread too) may call it. Callers print their message on
  // standard error first.
  [[noreturn]] static void exit_with_failure();

  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

 private:
  Application();
  ~Application();
  static void teardown();
};

// Whether the engine counts bits with the processor's population-count
// instruction: true in the build for such processors (TARNWICK_POPCNT),
// false in the portable build.
extern const bool CpuHasPOPCNT;

// The name of the "id name" reply and the banner.
std::string engine_name();
// The name built from a build date in the form "Mar  9 2013", used when the
// engine has no version.
std::string date_derived_engine_name(const std::string& date);

// What the command line asks for.
enum class RunMode { UCI, BENCH, USAGE };

// Reads the command line; for BENCH, benchArgs receives the benchmark's
// command line: hash size, threads, limit value, positions file, limit type,
// timing file, joined by single blanks.
RunMode parse_command_line(int argc, const char* const argv[], std::string* benchArgs);

// The usage line printed for a wrong command line (without its newline).
extern const char* const UsageLine;

#endif
