// The search: the driver with time allocation and iterative deepening, the
// root search, the main and quiescence searches, extensions and pruning,
// polling of the input and the clock, the search log. Each search thread
// owns an array of SearchStack records, one per ply; a split point holds
// private copies for the threads working there.
#ifndef TARNWICK_SEARCH_H
#define TARNWICK_SEARCH_H

#include <cassert>
#include <cstdint>

#include "bitboard.h"
#include "depth.h"
#include "move.h"
#include "value.h"

class Position;
struct SplitPoint;

// Killer moves kept per ply.
const int KILLER_MAX = 2;

// The per-ply record of the search: the principal variation from this ply,
// the move being searched, the move that mated here, the reply that refuted
// a null move here, the two latest quiet cutoff moves, and the reduction
// applied to the current move.
struct SearchStack {
  // Room for the deepest node (ply PLY_MAX - 1), which clears one ply ahead.
  Move pv[PLY_MAX_PLUS_2];
  Move currentMove;
  Move mateKiller;
  Move threatMove;
  Move killers[KILLER_MAX];
  // The quiet move that last refuted the move before this ply's, where it
  // was played from (the counter-move), for the move picker.
  Move counterMove;
  Depth reduction;
  // The static evaluation where the node computed one, else VALUE_NONE.
  Value eval;

  // Clears what a node at ply must not inherit from its previous sibling.
  void init(int ply) {
    assert(ply >= 0 && ply + 1 < PLY_MAX_PLUS_2);
    pv[ply] = pv[ply + 1] = MOVE_NONE;
    currentMove = threatMove = counterMove = MOVE_NONE;
    reduction = DEPTH_ZERO;
    eval = VALUE_NONE;
  }
  // Clears the killers and the mate killer.
  void initKillers() {
    mateKiller = MOVE_NONE;
    for (int i = 0; i < KILLER_MAX; i++) killers[i] = MOVE_NONE;
  }
};

// Searches pos under the limits of a "go" line (times by colour in
// milliseconds; 0 means none for movesToGo, maxDepth, maxNodes, maxTime;
// searchMoves ends with MOVE_NONE, empty for all moves) and prints the
// "info" lines and "bestmove". False when "quit" (or the end of input)
// arrived meanwhile.
bool think(const Position& pos, bool infinite, bool ponder, int side_to_move, int time[], int increment[],
           int movesToGo, int maxDepth, int maxNodes, int maxTime, Move searchMoves[]);

// Whether the end of standard input during a search counts as "quit" (true,
// the command loop's rule) and lines read during a search are kept for the
// command loop (KeptCommands); the benchmark clears it, so it can run with
// no input, and drops such lines.
extern bool EndOfInputIsQuit;

// Sizes the transposition table from "Hash" and empties it when "Clear
// Hash" was pressed; a size that cannot be had is reported (on standard
// error and as "info string" lines) and the engine goes on. The command
// loop calls it at start-up and before it answers "isready" or starts a new
// game, so no search clock pays for it.
void update_table_from_options();

// Forgets what earlier searches learned that the next one would read (the
// history table: the depth-1 scoring of the root moves orders evasions by
// it before the search clears it), so that after "ucinewgame" a search is
// node for node the search of a fresh engine.
void forget_earlier_searches();

// Makes wanted search threads ready (the "Threads" option; at most what the
// platform runs): the helpers and every thread's tables, those already made
// kept. When the memory runs out the engine goes on with the threads it
// has, and says so in an "info string" line when that count changes.
// Returns the number of threads the search uses.
int start_search_threads(int wanted);

// Nodes visited by all threads of the current (or last) search.
int64_t nodes_searched();

// The time budget of one move, in milliseconds.
struct TimeBudget {
  int maxSearchTime;          // the normal budget
  int absoluteMaxSearchTime;  // never exceeded
};
// The budget for myTime left on the clock with myIncrement per move and
// movesToGo moves to the next control (0 or less: none); ponder stretches the
// normal budget. Both stay between 0 and the time left minus a safety margin.
TimeBudget allocate_time(int myTime, int myIncrement, int movesToGo, bool ponder);

// --- between the search and its split points (thread.cpp) ---

// What the move loop of a node reads from the node itself. The serial loop
// and a split point's threads search each move from the same frame, so a
// move gets the same extensions, reductions and pruning wherever it is
// searched.
struct NodeFrame {
  int ply;
  Depth depth;
  bool isCheck;
  bool mateThreat;
  // Non-PV nodes: futility pruning applies, with the node's futility value
  // (static evaluation plus margin) and quick evaluation.
  bool useFutilityPruning;
  Value futilityValue;
  Value approximateEval;
  // Whether the static evaluation is better than two plies before (or
  // either is unknown).
  bool improving;
  Bitboard dcCandidates;
  // The table move when it is singular (searched a ply deeper), or none.
  Move singularMove;
};

// One move of a non-PV node with the window [beta - 1, beta], not yet made:
// extension, pruning, the reduced and the full search. False when the move
// was pruned; *value is then the futility bound it stands for, or
// -VALUE_INFINITE.
bool search_move(Position& pos, SearchStack ss[], const NodeFrame& f, Move move, int moveCount,
                 bool singleReply, Value beta, Value* value, int threadID);
// One move of a PV node with the window [alpha, beta], not yet made: its
// score from a full-window search (the first move) or from a (reduced)
// null-window probe and, when that beats alpha, the full-window re-search.
Value search_pv_move(Position& pos, SearchStack ss[], const NodeFrame& f, Move move, int moveCount,
                     bool singleReply, Value alpha, Value beta, int threadID);
// A PV reply at ply 1 scoring value: when it drops the first root move well
// below the last iteration, the root has a problem (and gets more time).
void note_ply1_reply(int ply, Value value);
// Root move i searched by a thread at the root's split point, its result
// entered as the serial root would; false when the thread must stop.
bool search_shared_root_move(Position& pos, SearchStack ss[], SplitPoint* sp, int i, int threadID);
// Adds what the thread counted since it last did (nodes, beta cutoffs) to
// the root move it works under (Thread::rootMove), if any: called whenever
// the thread starts or stops working under a root move or a split point.
void tally_root_move(int threadID);
// Whether the search as a whole is stopping ("stop", "quit", time, nodes).
bool search_is_aborted();
// Thread 0 waiting at its own split point: polls the input and the clock
// when due, or at once when the threads have reached the node limit. True
// when it polled.
bool poll_while_waiting(bool due);

// For the tests: a quiescence search of pos by thread 0 with the window
// [alpha, beta] that a clock already run out stops, as "stop" would, at its
// first look at the clock after pollNodes nodes. Standard input must have
// nothing pending. The search settings are those of the options.
Value qsearch_stopped_after(Position& pos, Value alpha, Value beta, int pollNodes);
// For the tests: how many half-plies beyond its iteration's depth the last
// search searched a root move at most (a root extension allows OnePly).
Depth root_depth_excess();
// For the tests: the time budget of the last search, after its "Skill
// Level" took its share.
TimeBudget last_time_budget();
// For the tests: reads the search settings from the options, as a search
// does at its start.
void read_search_options();

#endif
