// The command loop and the protocol-level commands. Each command word maps
// to one handler in the dispatch table; a handler reads the rest of its line
// word by word from the line's stream.
#include "uci.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "application.h"
#include "evaluate.h"
#include "misc.h"
#include "movegen.h"
#include "position.h"
#include "search.h"
#include "skill.h"
#include "ucioption.h"

const std::string StartPosition = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

Position RootPosition;

CommandQueue KeptCommands;

namespace {

typedef std::istringstream UCIInputParser;

// Writes a reply in one piece.
void reply(const std::string& text) { std::cout << text << std::flush; }

bool cmd_quit(UCIInputParser&) { return false; }

bool cmd_uci(UCIInputParser&) {
  std::ostringstream s;
  s << "id name " << engine_name() << "\n"
    << "id author Halvek, Quennir, Dravost\n";
  print_uci_options(s);
  s << "uciok\n";
  reply(s.str());
  return true;
}

// A new "Hash" value and a press of "Clear Hash" (the GUI sends them in a
// run of "setoption" lines) are carried out here, so the table is ready when
// the engine says so, and no search clock pays for the work.
bool cmd_isready(UCIInputParser&) {
  update_table_from_options();
  reply("readyok\n");
  return true;
}

bool cmd_ucinewgame(UCIInputParser&) {
  push_button("Clear Hash");
  update_table_from_options();
  forget_earlier_searches();
  Position::init_piece_square_tables();
  RootPosition.from_fen(StartPosition);
  skill_new_game();
  return true;
}

// "setoption name <name words> [value <rest of the line>]"; without "value"
// the command presses the named button.
bool cmd_setoption(UCIInputParser& uip) {
  std::string token, name;
  if (!(uip >> token) || token != "name") return true;

  uip >> name;
  bool hasValue = false;
  while (uip >> token) {
    if (token == "value") {
      hasValue = true;
      break;
    }
    name += " " + token;
  }
  if (!hasValue) {
    push_button(name);
    return true;
  }

  std::string value;
  std::getline(uip, value);
  value.erase(0, value.find_first_not_of(" \t\r\n"));
  set_option_value(name, value);
  return true;
}

// "position [startpos | fen <FEN>] [moves <move>...]". A FEN the engine
// refuses keeps the previous position and ignores the move list; the list
// ends at the first word that is no legal move of the position reached.
bool cmd_position(UCIInputParser& uip) {
  std::string token;
  if (!(uip >> token)) return true;

  if (token == "startpos") {
    RootPosition.from_fen(StartPosition);
  } else if (token == "fen") {
    std::string fen;
    while (uip >> token && token != "moves") fen += token + " ";
    if (!RootPosition.from_fen(fen)) return true;
  }

  if (token != "moves" && !(uip >> token)) return true;
  if (token != "moves") return true;

  StateInfo st;
  while (uip >> token) {
    Move m = move_from_string(RootPosition, token);
    if (m == MOVE_NONE || !move_is_legal(RootPosition, m)) break;
    RootPosition.do_move(m, st);
    // Re-base on every move, so the scratch record is free for the next one.
    RootPosition.saveState();
    if (RootPosition.reversible_plies() == 0) RootPosition.reset_game_ply();
    RootPosition.compact_history();
  }
  return true;
}

bool cmd_d(UCIInputParser&) {
  RootPosition.print(MOVE_NONE);
  return true;
}

bool cmd_flip(UCIInputParser&) {
  Position p(RootPosition);
  RootPosition.flipped_copy(p);
  return true;
}

// The incremental values and the full evaluation of the root position, as
// search thread 0 would see it: the weights are read from the current
// options first, with the root's side to move, as a search reads them.
bool cmd_eval(UCIInputParser&) {
  read_weights(RootPosition.side_to_move());
  EvalInfo ei;
  Value v = evaluate(RootPosition, ei, 0);
  std::ostringstream s;
  s << "Incremental mg: " << int(RootPosition.mg_value()) << "\nIncremental eg: " << int(RootPosition.eg_value())
    << "\nFull eval: " << int(v) << "\n";
  reply(s.str());
  return true;
}

bool cmd_key(UCIInputParser&) {
  std::ostringstream s;
  s << std::hex << "key: " << RootPosition.get_key() << "\nmaterial key: " << RootPosition.get_material_key()
    << "\npawn key: " << RootPosition.get_pawn_key() << "\n";
  reply(s.str());
  return true;
}

// "go [limits]": searches RootPosition and answers with "bestmove"; false
// when "quit" arrived during the search.
bool cmd_go(UCIInputParser& uip) {
  GoLimits g = parse_go(uip, RootPosition);
  if (TARNWICK_64BIT && !RootPosition.is_ok()) {
    std::cerr << "go: the root position failed its consistency check" << std::endl;
    std::abort();
  }
  return think(RootPosition, g.infinite, g.ponder, g.sideToMove, g.time, g.inc, g.movesToGo, g.depth, g.nodes,
               g.moveTime, g.searchMoves);
}

// "stop" and "ponderhit" mean something only during a search, which reads
// them itself; arriving afterwards (a race every GUI can run into) they are
// dropped without a word.
bool cmd_ignored(UCIInputParser&) { return true; }

typedef bool (*CommandHandler)(UCIInputParser&);

struct Command {
  const char* word;
  CommandHandler handler;
};

const Command Commands[] = {
    {"quit", cmd_quit},
    {"uci", cmd_uci},
    {"ucinewgame", cmd_ucinewgame},
    {"isready", cmd_isready},
    {"setoption", cmd_setoption},
    {"position", cmd_position},
    {"go", cmd_go},
    {"stop", cmd_ignored},
    {"ponderhit", cmd_ignored},
    {"d", cmd_d},
    {"flip", cmd_flip},
    {"eval", cmd_eval},
    {"key", cmd_key},
};

// Names the first word and then every further word on a line of its own.
void unknown_command(const std::string& first, UCIInputParser& uip) {
  std::string text = "Unknown command: " + first + "\n", token;
  while (uip >> token) text += token + "\n";
  reply(text);
}

// The next word read as a limit: 0 when there is none or when it is not a
// decimal integer; numbers beyond the int range are held at its ends.
int read_limit(std::istream& uip) {
  std::string word;
  if (!(uip >> word)) return 0;
  size_t i = word[0] == '-' || word[0] == '+' ? 1 : 0;
  if (i == word.size() || word.find_first_not_of("0123456789", i) != std::string::npos) return 0;
  long long v = std::strtoll(word.c_str(), nullptr, 10);  // saturates on overflow
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int(v);
}

// The "go" words that take a number, and the limit each one sets.
struct LimitWord {
  const char* word;
  int& (*field)(GoLimits&);
};

const LimitWord LimitWords[] = {
    {"wtime", [](GoLimits& g) -> int& { return g.time[WHITE]; }},
    {"btime", [](GoLimits& g) -> int& { return g.time[BLACK]; }},
    {"winc", [](GoLimits& g) -> int& { return g.inc[WHITE]; }},
    {"binc", [](GoLimits& g) -> int& { return g.inc[BLACK]; }},
    {"movestogo", [](GoLimits& g) -> int& { return g.movesToGo; }},
    {"depth", [](GoLimits& g) -> int& { return g.depth; }},
    {"nodes", [](GoLimits& g) -> int& { return g.nodes; }},
    {"movetime", [](GoLimits& g) -> int& { return g.moveTime; }},
};

}  // namespace

GoLimits parse_go(std::istream& uip, const Position& pos) {
  GoLimits g;
  bool infinite = false;
  std::string token;
  bool pending = false;  // token holds a word not yet acted on

  while (pending || uip >> token) {
    pending = false;
    if (token == "infinite")
      infinite = true;
    else if (token == "ponder")
      g.ponder = true;
    else if (token == "searchmoves") {
      // The first word that is no legal move ends the list and is read as
      // an ordinary word again.
      int n = 0;
      while (uip >> token) {
        Move m = move_from_string(pos, token);
        if (m == MOVE_NONE || !move_is_legal(pos, m)) {
          pending = true;
          break;
        }
        if (n < MaxSearchMoves - 1) g.searchMoves[n++] = m;
      }
      g.searchMoves[n] = MOVE_NONE;
    } else
      for (const LimitWord& l : LimitWords)
        if (token == l.word) {
          l.field(g) = read_limit(uip);
          break;
        }
  }

  // A "movetime" search runs as an infinite search with a fixed time limit.
  g.infinite = g.moveTime != 0 ? true : infinite;
  g.sideToMove = pos.side_to_move();
  return g;
}

bool handle_command(const std::string& command) {
  UCIInputParser uip(command);
  std::string token;
  uip >> token;

  for (const Command& c : Commands)
    if (token == c.word) return c.handler(uip);

  unknown_command(token, uip);
  return true;
}

SearchInput search_input(const std::string& line, bool linesKept) {
  UCIInputParser uip(line);
  std::string token;
  uip >> token;
  if (token == "stop") return SEARCH_INPUT_STOP;
  if (token == "ponderhit") return SEARCH_INPUT_PONDERHIT;
  if (token == "quit") return SEARCH_INPUT_QUIT;
  if (token == "isready" && !linesKept) return SEARCH_INPUT_ISREADY;
  return SEARCH_INPUT_KEEP;
}

bool CommandQueue::pop(std::string& line) {
  if (lines_.empty()) return false;
  line.swap(lines_.front());
  lines_.pop_front();
  return true;
}

// The lines a search kept come first, then standard input; its end is
// "quit".
void uci_main_loop() {
  RootPosition.from_fen(StartPosition);
  update_table_from_options();
  std::string command;
  do {
    if (!KeptCommands.pop(command) && !StandardInput.read_line(command)) command = "quit";
  } while (handle_command(command));
}
