// The command loop under a fuzzer: an input is a sequence of command lines,
// split at newlines as the loop reads them, each handed to handle_command in
// this process; what the engine prints goes to /dev/null.
//
// What the target changes, so that every input runs in milliseconds and
// touches nothing outside the process:
// - each input starts from the defaults: options (with "Threads" 1 and
//   "Hash" 4), a new game, the start position;
// - every "go" line searches at most GoNodes nodes: the target drops each
//   "nodes" word with the word after it and puts "nodes GoNodes" first;
// - "Hash" never reads above MaxHashMb; the book and the search log are
//   pinned to /dev/null;
// - standard input is a pipe the target writes: the lines right after a "go"
//   line that begin with '>' are written there (without the '>') for the
//   search to read while it runs, followed by "stop" when the "go" line has
//   a word that makes the search wait ("infinite", "ponder", "movetime");
// - the lines a search keeps run after it, as the command loop runs them,
//   and under the same rules (a kept "go" gets only its "stop").
//
// Built as tarnwick-fuzz (libFuzzer) with the CMake option TARNWICK_FUZZ, and
// with replay_main.cpp as tarnwick-fuzz-replay, which runs saved inputs in
// the test builds.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "application.h"
#include "misc.h"
#include "position.h"
#include "uci.h"
#include "ucioption.h"

namespace {

// The node limit every search gets.
const char* const GoNodes = "300";
// The largest transposition table an input may ask for, in MB.
const int MaxHashMb = 8;
// Bytes of queued search input per "go"; the pipe holds more.
const size_t MaxQueuedBytes = 16384;

int InputWriteEnd = -1;

// Throws away what the last search left unread on standard input, in the
// pipe and in the engine's input buffer.
void drain_input() {
  char buf[4096];
  pollfd p = {0, POLLIN, 0};
  while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN))
    if (read(0, buf, sizeof buf) <= 0) break;
  StandardInput.discard();
}

void queue_input(const std::string& text) {
  if (write(InputWriteEnd, text.data(), text.size()) < 0) {
    // A full pipe drops the text; the search reads what is there.
  }
}

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream s(line);
  std::vector<std::string> words;
  std::string w;
  while (s >> w) words.push_back(w);
  return words;
}

// The "go" line with the target's node limit in force whatever the line says.
std::string limited_go(const std::vector<std::string>& words) {
  std::string line = std::string("go nodes ") + GoNodes;
  for (size_t i = 1; i < words.size(); i++) {
    if (words[i] == "nodes") {
      i++;
      continue;
    }
    line += " " + words[i];
  }
  return line;
}

bool waits_for_stop(const std::vector<std::string>& words) {
  for (const std::string& w : words)
    if (w == "infinite" || w == "ponder" || w == "movetime") return true;
  return false;
}

// Keeps the options that reach outside the process or size memory harmless.
void pin_options() {
  if (get_option_value_int_in_range("Hash") > MaxHashMb) set_option_value("Hash", std::to_string(MaxHashMb));
  if (get_option_text("Book File") != "/dev/null") set_option_value("Book File", "/dev/null");
  if (get_option_text("Search Log Filename") != "/dev/null")
    set_option_value("Search Log Filename", "/dev/null");
}

// Runs one command line with the target's rules; searchInput is what a
// "go" line's search reads. False when the line ends the loop.
bool run_line(const std::string& line, std::string searchInput) {
  std::vector<std::string> words = words_of(line);
  std::string command = line;
  if (!words.empty() && words[0] == "go") {
    command = limited_go(words);
    drain_input();
    if (waits_for_stop(words)) searchInput += "stop\n";
    queue_input(searchInput);
  }
  bool more = handle_command(command);
  pin_options();
  return more;
}

std::vector<std::string> lines_of(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  const char* p = reinterpret_cast<const char*>(data);
  const char* end = p + size;
  while (p < end) {
    const char* nl = p;
    while (nl < end && *nl != '\n') nl++;
    lines.emplace_back(p, nl);
    p = nl + 1;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  int fds[2];
  if (pipe(fds) != 0 || dup2(fds[0], 0) < 0) std::abort();
  close(fds[0]);
  InputWriteEnd = fds[1];
  fcntl(InputWriteEnd, F_SETFL, O_NONBLOCK);

  int null = open("/dev/null", O_WRONLY);
  if (null < 0 || dup2(null, 1) < 0) std::abort();
  close(null);

  Application::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  init_uci_options();
  set_option_value("Threads", "1");
  set_option_value("Hash", "4");
  pin_options();
  handle_command("ucinewgame");

  std::vector<std::string> lines = lines_of(data, size);
  bool more = true;
  for (size_t i = 0; more && i < lines.size(); i++) {
    const std::string& line = lines[i];
    std::vector<std::string> words = words_of(line);
    std::string queued;
    if (!words.empty() && words[0] == "go")
      while (i + 1 < lines.size() && !lines[i + 1].empty() && lines[i + 1][0] == '>') {
        std::string l = lines[++i].substr(1) + "\n";
        if (queued.size() + l.size() <= MaxQueuedBytes) queued += l;
      }
    more = run_line(line, queued);
    std::string kept;
    while (more && KeptCommands.pop(kept)) more = run_line(kept, "");
  }
  KeptCommands.clear();
  drain_input();
  return 0;
}
