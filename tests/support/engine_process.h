// Runs a built engine as a child process with pipes on its standard streams,
// for the end-to-end tests. Every read has a timeout: a hang, a crash or an
// unexpected end of output is reported as a test failure (ADD_FAILURE), and
// the child is killed when the object goes.
//
//   EngineProcess e;                       // the engine of this configuration
//   e.send("uci");
//   auto lines = e.read_until("uciok");    // the lines up to and with "uciok"
//   e.send("quit");
//   EXPECT_EQ(e.wait_exit(), 0);
//
//   RunResult r = run_engine("isready\n"); // whole script, stdin then closed
//   EXPECT_EQ(r.lines[1], "readyok");
#ifndef TARNWICK_ENGINE_PROCESS_H
#define TARNWICK_ENGINE_PROCESS_H

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// Milliseconds a single read waits before the engine counts as hung.
// TARNWICK_TEST_TIMEOUT_SCALE (a factor) stretches it on slow builds.
int default_timeout_ms();

// The engine binary of the test program's configuration; with
// TARNWICK_ENGINE_DIR set, the program of the same name in that folder.
std::string engine_path();

class EngineProcess {
 public:
  explicit EngineProcess(const std::vector<std::string>& args = {}, const std::string& path = engine_path());
  ~EngineProcess();
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  // Writes one line (a newline is added).
  void send(const std::string& line);
  // Writes raw text as it is.
  void send_raw(const std::string& text);
  // Closes the engine's standard input (end of input).
  void close_input();

  // The next output line without its newline; false (and a test failure) on
  // a timeout or when the output ended.
  bool read_line(std::string& line, int timeoutMs = default_timeout_ms());
  // Lines up to and including the first that equals last.
  std::vector<std::string> read_until(const std::string& last, int timeoutMs = default_timeout_ms());
  // Exactly n lines.
  std::vector<std::string> read_lines(int n, int timeoutMs = default_timeout_ms());
  // True when a line arrives within timeoutMs (it is kept for read_line); no
  // failure either way. For checking that the engine stays silent.
  bool line_pending(int timeoutMs);

  // Waits for the process to end and reads what output remains; returns the
  // exit status. A crash (signal) or a hang is a test failure and gives -1.
  int wait_exit(int timeoutMs = default_timeout_ms());

  // Output after the lines read so far (available after wait_exit), and
  // everything written on standard error so far.
  const std::string& pending_output() const { return out_; }
  const std::string& error_output() const { return err_; }
  pid_t pid() const { return pid_; }
  // Whether the POPCNT line followed the banner. The population-count build
  // greets with it as a second line; it is taken out of the output, so the
  // tests read the same lines from every build.
  bool popcnt_line_seen() const { return popcntLine_; }

 private:
  // Reads what is available within timeoutMs; false on timeout.
  bool pump(int timeoutMs);
  // Adds standard output to out_, without the POPCNT line after the banner
  // (the first lines wait in head_ until that is decided).
  void take_output(const char* data, size_t n);
  void end_output();
  // Waits up to timeoutMs for the process to end, reading its output; false
  // when it is still running.
  bool reap(int timeoutMs);
  // How the process ended, for failure messages.
  std::string describe_end() const;
  void kill_child();

  pid_t pid_ = -1;
  int in_ = -1, outFd_ = -1, errFd_ = -1;
  std::string out_, err_;
  bool exited_ = false;
  int status_ = -1;
  std::string head_;
  bool headDone_ = false;
  bool popcntLine_ = false;
};

// The line the engine prints after its banner when it counts bits with the
// processor's instruction.
extern const char* const PopcntLine;
// Whether this is the population-count build.
extern const bool PopcntBuild;

// The outcome of a whole script run.
// Whether s begins with prefix.
bool starts_with(const std::string& s, const std::string& prefix);
// The words of a line of output, split at white space.
std::vector<std::string> words(const std::string& line);
// Milliseconds since start on the steady clock.
long ms_since(std::chrono::steady_clock::time_point start);

struct RunResult {
  std::string out, err;
  std::vector<std::string> lines;  // out split into lines
  int status = -1;                 // exit status; -1 after a crash or a hang
  bool popcntLine = false;         // the POPCNT line followed the banner (not in out)
};

// Starts the engine with args, writes the script to its standard input,
// closes it and collects all output until the process ends.
RunResult run_engine(const std::string& script, const std::vector<std::string>& args = {},
                     int timeoutMs = default_timeout_ms(), const std::string& path = engine_path());

// Splits text into lines (a last line without newline counts too).
std::vector<std::string> split_lines(const std::string& text);

#endif
