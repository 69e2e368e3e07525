// The UCI command loop: reads one command line at a time from standard input,
// hands it to its handler and answers on standard output. The loop owns the
// root position that "position" sets and "go" searches; it and the option
// registry are command-loop state: touched by the main thread only, and only
// while no search runs (docs/ownership.md).
#ifndef TARNWICK_UCI_H
#define TARNWICK_UCI_H

#include <deque>
#include <iosfwd>
#include <string>

#include "color.h"
#include "move.h"

class Position;

// The position the next "go" searches; changed by "position", "flip" and
// "ucinewgame" only.
extern Position RootPosition;

// The standard start position.
extern const std::string StartPosition;

// Runs until "quit" or the end of standard input.
void uci_main_loop();

// What a line read while a search runs (or waits for "stop" or "ponderhit")
// asks for. The search's own commands act at once; every other line is kept
// for the command loop, which runs it after the "bestmove" as if it had come
// then. "isready" is answered at once while nothing is kept; after a kept
// line it is kept too, so its "readyok" still follows all that came before.
enum SearchInput {
  SEARCH_INPUT_STOP,
  SEARCH_INPUT_PONDERHIT,
  SEARCH_INPUT_QUIT,
  SEARCH_INPUT_ISREADY,
  SEARCH_INPUT_KEEP
};
SearchInput search_input(const std::string& line, bool linesKept);

// Lines kept during a search, oldest first.
class CommandQueue {
 public:
  void push(const std::string& line) { lines_.push_back(line); }
  // Takes the oldest line; false when there is none.
  bool pop(std::string& line);
  bool empty() const { return lines_.empty(); }
  size_t size() const { return lines_.size(); }
  void clear() { lines_.clear(); }

 private:
  std::deque<std::string> lines_;
};

// The lines the command loop runs before it reads standard input again.
extern CommandQueue KeptCommands;

// Handles one command line; false ends the loop.
bool handle_command(const std::string& command);

// Room for search moves, including the closing MOVE_NONE.
const int MaxSearchMoves = 500;

// The limits of a "go" line, in the form the search driver takes them.
struct GoLimits {
  bool infinite = false;  // "infinite", or a "movetime" search
  bool ponder = false;
  Color sideToMove = WHITE;
  int time[2] = {0, 0};  // by colour, milliseconds
  int inc[2] = {0, 0};
  int movesToGo = 0, depth = 0, nodes = 0, moveTime = 0;
  Move searchMoves[MaxSearchMoves] = {};  // ended by MOVE_NONE; empty = all moves
};

// Parses the words after "go" against the position to search.
GoLimits parse_go(std::istream& uip, const Position& pos);

#endif
