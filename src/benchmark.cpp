// The benchmark: argument checks, the positions, the searches and the report.
#include "benchmark.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "application.h"
#include "evaluate.h"  // THREAD_MAX
#include "misc.h"
#include "platform.h"
#include "position.h"
#include "search.h"
#include "ucioption.h"

// The default set, copied into the run list when the file word is "default". It does not pass
// through read_benchmark_positions, so nothing reports an entry that from_fen refuses; check a new
// one before adding it.
const char* const BenchmarkPositions[16] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r4rk1/1b2qppp/p1n1p3/1p6/1b1PN3/3BRN2/PP3PPP/R2Q2K1 b - - 7 16",
    "4r1k1/ppq3pp/3b4/2pP4/2Q1p3/4B1P1/PP5P/R5K1 b - - 0 20",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
    "rq3rk1/ppp2ppp/1bnpb3/3N2B1/3NP3/7P/PPPQ1PP1/2KR3R w - - 7 14",
    "r1bq1r1k/1pp1n1pp/1p1p4/4p2Q/4Pp2/1BNP4/PPP2PPP/3R1RK1 w - - 2 14",
    "r3r1k1/2p2ppp/p1p1bn2/8/1q2P3/2NPQN2/PPP3PP/R4RK1 b - - 2 15",
    "r1bbk1nr/pp3p1p/2n5/1N4p1/2Np1B2/8/PPP2PPP/2KR1B1R w kq - 0 13",
    "r1bq1rk1/ppp1nppp/4n3/3p3Q/3P4/1BP1B3/PP1N2PP/R4RK1 w - - 1 16",
    "4r1k1/r1q2ppp/ppp2n2/4P3/5Rb1/1N1BQ3/PPP3PP/R5K1 w - - 1 17",
    "2rqkb1r/ppp2p2/2npb1p1/1N1Nn2p/2P1PP2/8/PP2B1PP/R1BQK2R b KQ - 0 11",
    "r1bq1r1k/b1p1npp1/p2p3p/1p6/3PP3/1B2NN2/PP3PPP/R2Q1RK1 w - - 1 16",
    "3r1rk1/p5pp/bpp1pp2/8/q1PP1P2/b3P3/P2NQRPP/1R2B1K1 b - - 6 22",
    "r1q2rk1/2p1bppp/2Pp4/p6b/Q1PNp3/4B3/PP1R1PPP/2K4R w - - 2 18",
    "4k2r/1pb2ppp/1p2p3/1R1p4/3P4/2r1PN2/P4PPP/1R4K1 b  - 3 22",
    "3q2k1/pb3p1p/4pbp1/2r5/PpN2N2/1P2P2P/5PP1/Q2R2K1 b - - 4 26",
};

namespace {

// Both ends of each range are accepted. The error messages are built from these same constants, so
// a changed bound shows up in the text too.
const int HashSizeMin = 4, HashSizeMax = 1024;
const int ThreadsMin = 1, ThreadsMax = THREAD_MAX;
const int MillisecondsPerSecond = 1000;

// The number a whole word spells (an optional sign, then digits), if it
// spells one that fits an int.
bool read_int(const std::string& word, int& value) {
  // A sign is skipped only when something follows it: a lone "-" stays at index 0 and is refused
  // as a non-digit, and an empty word is refused on the next line.
  size_t i = word.size() > 1 && (word[0] == '-' || word[0] == '+') ? 1 : 0;
  if (i == word.size()) return false;
  int64_t v = 0;
  for (; i < word.size(); i++) {
    if (word[i] < '0' || word[i] > '9') return false;
    v = v * 10 + (word[i] - '0');
    // Tested after every digit, so a very long word is refused before v can overflow 64 bits. One
    // more than INT_MAX is let through because "-2147483648" needs it; the range test after the
    // loop refuses the same digits without the minus.
    if (v > int64_t(INT_MAX) + 1) return false;
  }
  if (word[0] == '-') v = -v;
  if (v < INT_MIN || v > INT_MAX) return false;
  value = int(v);
  return true;
}

// Prints the message on standard error and ends the process with status 1.
[[noreturn]] void fail(const std::string& message) {
  std::cerr << message + "\n" << std::flush;
  // This never returns, so the code after a failed check in benchmark() can rely on the check
  // having passed.
  Application::exit_with_failure();
}

}  // namespace

bool parse_benchmark_args(const std::string& commandLine, BenchmarkArgs& args, std::string& error) {
  // Words are split at white space. A missing one leaves its string empty, which read_int refuses,
  // so the first three words are mandatory and the rest have defaults.
  std::istringstream words(commandLine);
  std::string hashWord, threadsWord, limitWord;
  words >> hashWord >> threadsWord >> limitWord;

  int hashSize = 0, threads = 0, limit = 0;
  if (!read_int(hashWord, hashSize) || hashSize < HashSizeMin || hashSize > HashSizeMax) {
    error = "The hash table size must be between " + std::to_string(HashSizeMin) + " and " +
            std::to_string(HashSizeMax);
    return false;
  }
  if (!read_int(threadsWord, threads) || threads < ThreadsMin || threads > ThreadsMax) {
    error = "The number of threads must be between " + std::to_string(ThreadsMin) + " and " +
            std::to_string(ThreadsMax);
    return false;
  }
  // A limit that silently became 0 would mean no limit at all.
  if (!read_int(limitWord, limit) || limit < 0) {
    error = "The limit value must be a whole number from 0 to " + std::to_string(INT_MAX) + ", not \"" +
            limitWord + "\"";
    return false;
  }

  // Reached only when all three numbers are valid, so a refusal leaves the caller's args as they
  // were. The reset zeroes every limit before one of them is set below.
  args = BenchmarkArgs();
  args.ttSize = std::to_string(hashSize);
  args.threads = std::to_string(threads);
  if (!(words >> args.fileName)) args.fileName = "default";
  if (!(words >> args.limitType)) args.limitType = "time";
  if (!(words >> args.timFile)) args.timFile.clear();

  // The product is formed in 64 bits and then capped: 60 gives 60000, while 3000000 would give
  // 3000000000 and becomes 2147483647.
  if (args.limitType == "time")
    args.secsPerPos = int(std::min(int64_t(limit) * MillisecondsPerSecond, int64_t(INT_MAX)));
  else if (args.limitType == "depth")
    args.maxDepth = limit;
  else
    args.maxNodes = limit;
  return true;
}

std::vector<std::string> read_benchmark_positions(std::istream& in, const std::string& fileName,
                                                  std::ostream& err) {
  std::vector<std::string> positions;
  std::string line;
  for (int lineNumber = 1; std::getline(in, line); lineNumber++) {
    // Dropped before the blank test, so that a line holding only a carriage return counts as blank
    // and draws no message.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    Position pos;
    // The parse serves only as a check: pos is discarded, the text is kept, and benchmark() parses
    // it again.
    if (!pos.from_fen(line)) {
      err << "Skipping line " + std::to_string(lineNumber) + " of " + fileName + ": not a position\n"
          << std::flush;
      continue;
    }
    positions.push_back(line);
  }
  return positions;
}

void benchmark(const std::string& commandLine) {
  BenchmarkArgs args;
  std::string error;
  if (!parse_benchmark_args(commandLine, args, error)) fail(error);

  // The options are changed only after the arguments have passed, and benchmark() does not put the
  // old values back.
  set_option_value("Hash", args.ttSize);
  set_option_value("Threads", args.threads);
  set_option_value("OwnBook", "false");
  set_option_value("Use Search Log", "true");
  set_option_value("Search Log Filename", "bench.txt");

  std::vector<std::string> positions;
  if (args.fileName == "default")
    positions.assign(std::begin(BenchmarkPositions), std::end(BenchmarkPositions));
  else {
    std::error_code ec;
    std::ifstream file;
    // On some platforms opening a directory as a stream succeeds, so it is ruled out first; the
    // file then stays closed and gets the same message as a missing one.
    if (!std::filesystem::is_directory(file_path(args.fileName), ec)) file.open(file_path(args.fileName));
    if (!file.is_open()) fail("Unable to open positions file " + args.fileName);
    positions = read_benchmark_positions(file, args.fileName, std::cerr);
  }

  std::ofstream timingFile;
  if (!args.timFile.empty()) {
    // Opened before the first search, so a bad path ends the run at once instead of after all the
    // work. Append mode keeps the times of earlier runs.
    timingFile.open(file_path(args.timFile), std::ios::out | std::ios::app | std::ios::binary);
    if (!timingFile.is_open()) fail("Unable to open timing file " + args.timFile);
  }

  // Scripts run the benchmark with no input at all.
  EndOfInputIsQuit = false;

  int startTime = get_system_time();
  int64_t totalNodes = 0;
  const int n = int(positions.size());
  for (int i = 0; i < n; i++) {
    Position pos;
    pos.from_fen(positions[i]);  // read once already
    std::cerr << "\nBench position: " + std::to_string(i + 1) + "/" + std::to_string(n) + "\n\n"
              << std::flush;

    int time[2] = {0, 0}, increment[2] = {0, 0};
    Move searchMoves[1] = {MOVE_NONE};
    // A false result ends the whole run, not just this position. The report still follows, without
    // this position's nodes but with its time included.
    if (!think(pos, true, false, WHITE, time, increment, 0, args.maxDepth, args.maxNodes, args.secsPerPos,
               searchMoves))
      break;
    totalNodes += nodes_searched();
  }

  // The clock wraps; the difference of two readings does not.
  int elapsed = int(uint32_t(get_system_time()) - uint32_t(startTime));
  // At least 1 ms is assumed, which avoids a division by zero. For example, 500000 nodes in 2000
  // ms give 250000 per second.
  int64_t speed = int64_t(double(totalNodes) / (std::max(elapsed, 1) * 0.001));

  std::ostringstream report;
  report << "===============================\nTotal time (ms) : " << elapsed
         << "\nNodes searched  : " << totalNodes << "\nNodes/second    : " << speed << "\n\n";
  std::cerr << report.str() << std::flush;

  if (timingFile.is_open()) {
    timingFile << elapsed << "\n\n";
    timingFile.close();
  }
}
