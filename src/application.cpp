#include "application.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "bitbase.h"
#include "bitboard.h"
#include "cpu.h"
#include "direction.h"
#include "evaluate.h"
#include "mersenne.h"
#include "position.h"
#include "search.h"
#include "thread.h"
#include "ucioption.h"

namespace {

const std::string AppName = "Velmora";
const std::string EngineVersion = "1.5055";
const std::string AppTag = "";

#if TARNWICK_64BIT
const std::string cpu64 = " 64bit";
#else
const std::string cpu64 = "";
#endif

#if TARNWICK_POPCNT
// The build counts bits with the processor's instruction throughout; on a
// processor without it the start-up check (cpu.cpp) has already ended the
// program.
bool cpu_has_popcnt() { return processor_has_popcnt(); }
#else
// The portable build: no run-time processor detection.
constexpr bool cpu_has_popcnt() { return false; }
#endif

// Random draws discarded at the end of start-up lie in 0..ClockDiscardRange-1.
const int ClockDiscardRange = 10000;

}  // namespace

const bool CpuHasPOPCNT = cpu_has_popcnt();

const char* const UsageLine =
    "Usage: tarnwick bench <hash size> <threads> "
    "[time = 60s] [fen positions file = default] "
    "[time, depth or node limited = time] "
    "[timing file name = none]";

// The start-up sequence. Later steps depend on earlier ones: keep the order.
Application::Application() {
  init_mersenne();
  init_direction_table();
  init_bitboards();
  init_uci_options();        // before anything reads an option
  Position::init_zobrist();  // first draws of the freshly seeded generator
  Position::init_piece_square_tables();
  // Material and pawn tables of thread 0 (they build the endgame registry):
  // without them nothing can be searched.
  if (init_eval(1) == 0) exit_with_failure();
  read_weights(WHITE);  // the weights of the options' defaults until a search or "eval" reads them again
  init_bitbases();
  init_threads();  // idle search threads

  // Hash keys are the same in every run; later draws (book choice, the
  // "Randomness" noise of "ucinewgame") should not be.
  int n = int(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) % ClockDiscardRange);
  for (int i = 0; i < n; i++) genrand_int32();
}

Application::~Application() { teardown(); }

// The teardown, run by the destructor at a normal end of the process (from
// main or "quit", with no search running): the search threads stop and are
// joined before the tables they read go.
void Application::teardown() {
  stop_threads();
  quit_eval();
}

void Application::initialize() { static Application app; }

// Ending without the teardown and without static destructors: a failure may
// come while search threads run (or from one of them), and a destructor run
// under a running thread would free what it reads; stopping the threads from
// here could wait for the caller itself. The system reclaims memory and
// threads; only the buffered output needs a flush.
void Application::exit_with_failure() {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(EXIT_FAILURE);
}

std::string engine_name() {
  if (!EngineVersion.empty()) return AppName + " " + EngineVersion + cpu64;
  return date_derived_engine_name(__DATE__);
}

std::string date_derived_engine_name(const std::string& date) {
  const std::string months("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec");
  std::string::size_type pos = months.find(date.substr(0, 3));
  int month = pos == std::string::npos ? 0 : int(pos / 4 + 1);
  std::string day = date.size() > 5 && date[4] == ' ' ? date.substr(5, 1) : date.substr(4, 2);

  std::ostringstream s;
  s << AppName << " " << AppTag << " " << date.substr(date.size() - 2) << std::setfill('0') << std::setw(2)
    << month << std::setw(2) << day << cpu64;
  return s.str();
}

RunMode parse_command_line(int argc, const char* const argv[], std::string* benchArgs) {
  if (argc <= 1) return RunMode::UCI;
  if (std::string(argv[1]) != "bench" || argc < 4 || argc > 8) return RunMode::USAGE;

  const char* const defaults[] = {"", "", "60", "default", "time", ""};
  std::string args;
  for (int i = 0; i < 6; i++) {
    if (i) args += " ";
    args += i + 2 < argc ? argv[i + 2] : defaults[i];
  }
  if (benchArgs) *benchArgs = args;
  return RunMode::BENCH;
}
