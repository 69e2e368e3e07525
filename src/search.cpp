#include "search.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>

#include "bitboard.h"
#include "book.h"
#include "evaluate.h"
#include "history.h"
#include "misc.h"
#include "movegen.h"
#include "movepick.h"
#include "platform.h"
#include "position.h"
#include "san.h"
#include "skill.h"
#include "thread.h"
#include "tt.h"
#include "uci.h"
#include "ucioption.h"
#include "wdl.h"

namespace {

// --- constants --------------------------------------------------------------

// The first iteration searched (one ply).
const Depth InitialDepth = OnePly;
// A root move this far ahead of the second is an easy move.
const Value EasyMoveMargin = Value(512);
// A score drop of this much at the root is a problem (more time), one of
// less than NoProblemMargin ends it.
const Value ProblemMargin = Value(40);
const Value NoProblemMargin = Value(20);
// Scores at least this far out are mates.
const Value MateThreshold = Value(29900);

const Value NullMoveMargin = Value(768);
const Value FutilityMarginQS = Value(128);
const Depth SelectiveDepth = Depth(7 * int(OnePly));
const Depth RazorDepth = Depth(6 * int(OnePly));
// Depth of the "stand pat" lower bounds the quiescence search stores.
const Depth EvalBoundDepth = Depth(-127 * int(OnePly));
// A PV node at this depth or deeper without a table move is first searched
// two plies shallower for one.
const Depth IIDDepth = Depth(5 * int(OnePly));

// Margins by depth - OnePly (entry 0 is depth 2 half-plies, entry 11 is 13).
const int MarginTableSize = 12;
const Value FutilityMargins[MarginTableSize] = {Value(256), Value(288), Value(512), Value(544),
                                                Value(592), Value(624), Value(672), Value(704),
                                                Value(832), Value(864), Value(928), Value(960)};
const Value RazorMargins[MarginTableSize] = {Value(384),  Value(768),  Value(768),  Value(960),
                                             Value(1008), Value(1072), Value(1152), Value(1280),
                                             Value(1424), Value(1600), Value(1792), Value(2048)};
const Value RazorApprMargins[MarginTableSize] = {Value(1280), Value(1296), Value(1312), Value(1328),
                                                 Value(1344), Value(1376), Value(1408), Value(1440),
                                                 Value(1472), Value(1504), Value(1568), Value(1632)};

// Late-move reductions by depth and move number (in plies, up to the table
// sizes): a third of a ply plus ln(depth) x ln(moves) / 2.25 off the
// null-window searches of late quiet moves, a third of the logarithms'
// product at PV nodes; never less than one ply where a move is reduced.
const int ReductionDepths = 64, ReductionMoves = 64;
int8_t Reductions[2][ReductionDepths][ReductionMoves];  // [pvNode][depth in plies][move number]

// 10000 ln(i): whole numbers, so the reductions are the same on every
// processor and compiler.
const int64_t Log10000[64] = {
    0,     0,     6931,  10986, 13863, 16094, 17918, 19459, 20794, 21972, 23026, 23979, 24849,
    25649, 26391, 27081, 27726, 28332, 28904, 29444, 29957, 30445, 30910, 31355, 31781, 32189,
    32581, 32958, 33322, 33673, 34012, 34340, 34657, 34965, 35264, 35553, 35835, 36109, 36376,
    36636, 36889, 37136, 37377, 37612, 37842, 38067, 38286, 38501, 38712, 38918, 39120, 39318,
    39512, 39703, 39890, 40073, 40254, 40431, 40604, 40775, 40943, 41109, 41271, 41431,
};

void init_reductions() {
  const int64_t unit = 100000000;  // a ply, in units of the product of two table entries
  for (int d = 1; d < ReductionDepths; d++)
    for (int m = 1; m < ReductionMoves; m++) {
      int64_t product = Log10000[d] * Log10000[m];
      int64_t nonPV = unit / 100 * 33 + product * 100 / 225, pv = product / 3;
      Reductions[0][d][m] = int8_t(std::max(unit, nonPV) * int(OnePly) / unit);
      Reductions[1][d][m] = int8_t(std::max(unit, pv) * int(OnePly) / unit);
    }
}

const bool ReductionsReady = (init_reductions(), true);

// The reduction of a late quiet move at depth and move number moveCount.
Depth reduction(bool pvNode, Depth depth, int moveCount) {
  int d = std::min(int(depth) / int(OnePly), ReductionDepths - 1);
  int m = std::min(moveCount, ReductionMoves - 1);
  return Depth(Reductions[pvNode][d][m]);
}

// Where futility pruning applies, quiet moves after this many (by depth in
// plies) are not searched: 3 + d^2 while the static evaluation improves on
// that of two plies before, half as many when it does not.
const int LateMoveCounts[2][7] = {{0, 2, 4, 6, 10, 14, 20}, {0, 4, 7, 12, 19, 28, 39}};

// Non-PV nodes from this depth on without a table move lose a ply.
const Depth IIRDepth = Depth(6 * int(OnePly));

// From this depth on, a table move whose lower bound is at most this many
// plies shallower is tested for being the only good move: when every other
// move fails low against its bound less SingularMarginPerPly a ply, in a
// search of half the depth, it is searched a ply deeper.
const Depth SingularDepth = Depth(8 * int(OnePly));
const Depth SingularTableDepthSlack = Depth(3 * int(OnePly));
const int SingularMarginPerPly = 2;

// Reverse futility pruning below this depth, with this margin a ply.
const Depth ReverseFutilityDepth = Depth(7 * int(OnePly));
const int ReverseFutilityMarginPerPly = 160;

// Polling cadence in nodes, by the time left on the clock.
const int PollNodesShort = 1000;   // under one second
const int PollNodesMedium = 5000;  // under five seconds
const int PollNodesLong = 30000;
// The input and the clock are looked at at least this often (about a
// millisecond of search), so "stop" and time decisions take effect within a
// few milliseconds; a poll costs about a microsecond.
const int PollNodesMax = 1000;
// Time that the clock keeps back from the budget: this much, or half the
// time left when that is less.
const int TimeSafetyMargin = 100;
// Without moves to go, the part of the clock the absolute limit leaves alone.
const int ClockReserve = 300;
// Without moves to go the normal budget is the clock over this many moves,
// plus the increment.
const int SuddenDeathMoves = 40;
// Without moves to go no move takes more than this per-mille of the clock
// (unless the increment pays for it).
const int SuddenDeathMaxPerMille = 90;
// With moves to go the normal budget is the clock shared among the moves to
// go and this many more, so that something is left at the control.
const int MovesToGoReserveMoves = 5;
// With moves to go the absolute limit is this many normal budgets, and at
// most half the clock.
const int MovesToGoMaxBudgets = 3;
// How far past the normal budget the search may run: for the root moves
// after the first, and for any move while the root is unstable.
const int LaterMovesStretch = 2;
const int UnstableStretch = 3;

const int MaxRootMoves = 500;
// The root's moves after the first are shared out from this many threads
// on. With fewer, splits below the root keep the threads busy (4 threads are
// idle 5 to 10% of the time either way) and a shared root searches more
// nodes for no gain in time to depth; with 8 it reaches depth 12 and 13 7 to
// 11% sooner.
const int RootShareMinThreads = 8;
// From this many threads on, a split point takes up to ManyThreadsPerSplitPoint
// threads unless the user set the option to another value than its default:
// 8 and 14 threads then reach depth 12 some 3 to 6% sooner than with 5.
const int ManyThreadsMin = 8;
const int ManyThreadsPerSplitPoint = 8;

// --- root move list ---------------------------------------------------------

struct RootMove {
  Move move = MOVE_NONE;
  Value score = -VALUE_INFINITE;
  int64_t nodes = 0, cumulativeNodes = 0;
  Move pv[PLY_MAX_PLUS_2];
  int64_t ourBeta = 0, theirBeta = 0;

  bool operator<(const RootMove& m) const {
    return score != m.score ? score < m.score : theirBeta <= m.theirBeta;
  }
};

class RootMoveList {
 public:
  void clear() { count = 0; }
  void add(Move m, Value score) {
    RootMove& r = moves[count++];
    r = RootMove();
    r.move = m;
    r.score = score;
    r.pv[0] = m;
    r.pv[1] = MOVE_NONE;
  }
  Move get_move(int i) const { return moves[i].move; }
  Value get_move_score(int i) const { return moves[i].score; }
  void set_move_score(int i, Value v) { moves[i].score = v; }
  void set_move_nodes(int i, int64_t n) {
    moves[i].nodes = n;
    moves[i].cumulativeNodes += n;
  }
  void set_beta_counters(int i, int64_t our, int64_t their) {
    moves[i].ourBeta = our;
    moves[i].theirBeta = their;
  }
  void set_move_pv(int i, const Move pv[]) {
    int j = 0;
    for (; j < PLY_MAX_PLUS_2 - 1 && pv[j] != MOVE_NONE; j++) moves[i].pv[j] = pv[j];
    moves[i].pv[j] = MOVE_NONE;
  }
  Move get_move_pv(int i, int k) const { return moves[i].pv[k]; }
  const Move* move_pv(int i) const { return moves[i].pv; }
  int64_t get_move_cumulative_nodes(int i) const { return moves[i].cumulativeNodes; }
  int move_count() const { return count; }

  Move scan_for_easy_move() const {
    if (count == 1) return get_move(0);
    if (count > 1 && get_move_score(0) > get_move_score(1) + EasyMoveMargin) return get_move(0);
    return MOVE_NONE;
  }

  void sort() { sort_multipv(count - 1); }

  // Stable insertion sort of entries 0..n into descending order. The order
  // is not a strict weak ordering, so it must not go to std::sort.
  void sort_multipv(int n) {
    for (int i = 1; i <= n; i++) {
      RootMove rm = moves[i];
      int j = i;
      for (; j > 0 && moves[j - 1] < rm; j--) moves[j] = moves[j - 1];
      moves[j] = rm;
    }
  }

 private:
  RootMove moves[MaxRootMoves];
  int count = 0;
};

struct IterationInfoType {
  Value value = VALUE_ZERO, speculatedValue = VALUE_ZERO;
};

// --- search-wide state (written by thread 0, read by all) --------------------

int Iteration;
int MultiPV;
int SearchStartTime;
int MaxNodes, MaxDepth;
int MaxSearchTime, AbsoluteMaxSearchTime, ExtraSearchTime, ExactMaxTime;
// The highest root move number (1 for the first) being searched.
std::atomic<int> RootMoveNumber;
std::atomic<bool> InfiniteSearch, PonderSearch, StopOnPonderhit, AbortSearch, Quit;
// A "go infinite" without limits: the result waits for "stop" like a ponder search.
bool WaitForStop;
// The search runs on a clock: its absolute limit holds from the first iteration on.
bool ClockGiven;
std::atomic<bool> FailLow, Problem;
bool ShowCurrentLine, UseLogFile;
std::ofstream LogFile;
int NodesSincePoll, NodesBetweenPolls;
History H;
// The counter-moves: by the piece and destination of a move, the quiet reply
// that last cut off after it. Shared by the threads like the history (a
// racing write leaves one of the two moves, both legal where they were
// found; the picker checks legality anyway); cleared with it.
std::atomic<int> CounterMoves[16][64];

void clear_counter_moves() {
  for (auto& row : CounterMoves)
    for (auto& cell : row) cell.store(MOVE_NONE, std::memory_order_relaxed);
}

// The square the move before ply went to and the piece standing there now,
// or false when there was none (the root, a null move) or it castled (its
// destination is the rook's square, which the move may have left empty).
bool previous_move(const Position& pos, const SearchStack ss[], int ply, Piece* piece, Square* to) {
  if (ply < 1) return false;
  Move prev = ss[ply - 1].currentMove;
  if (prev == MOVE_NONE || prev == MOVE_NULL || move_is_castle(prev)) return false;
  *to = move_to(prev);
  *piece = pos.piece_on(*to);
  return true;
}

Move counter_move(const Position& pos, const SearchStack ss[], int ply) {
  Piece p;
  Square to;
  return previous_move(pos, ss, ply, &p, &to) ? Move(CounterMoves[p][to].load(std::memory_order_relaxed))
                                              : MOVE_NONE;
}

void update_counter_move(const Position& pos, const SearchStack ss[], int ply, Move m) {
  Piece p;
  Square to;
  if (previous_move(pos, ss, ply, &p, &to)) CounterMoves[p][to].store(m, std::memory_order_relaxed);
}
Move EasyMove;
int lastInfoTime = 0;

// How far the root search went beyond its iteration's depth (one ply less
// than the iteration number) at a root move, the most over the search.
std::atomic<int> RootDepthExcess;

IterationInfoType IterationInfo[PLY_MAX_PLUS_2];
int BestMoveChangesByIteration[PLY_MAX_PLUS_2];

RootMoveList Rml;
// While the root moves are scored the polls wait (PollsHeld); one that fell
// due meanwhile (PollHeld) runs as soon as every move has its score. The
// scoring takes a few thousand nodes in positions from games; in a made-up
// one whose captures go on and on it could take millions, so from this
// many nodes on the polls run again: a limit, "stop" and "quit" still end
// such a search in time (the moves not yet scored then score 0).
bool PollsHeld, PollHeld;
const int64_t RootScoringPollNodes = 100000;

// The lines last shown as the search's result, best first, as the GUI saw
// them (the root list is ranked again later, and equal scores may change
// places): a level below full strength chooses among these.
struct ShownLine {
  Value score;
  Move pv[PLY_MAX_PLUS_2];
};
ShownLine ShownLines[MaxSkillLines];
int ShownLineCount;

// Takes the first n entries of the root list (at most MaxSkillLines) as the
// lines just shown.
void note_shown_lines(int n) {
  ShownLineCount = std::min(n, MaxSkillLines);
  for (int i = 0; i < ShownLineCount; i++) {
    ShownLines[i].score = Rml.get_move_score(i);
    std::memcpy(ShownLines[i].pv, Rml.move_pv(i), sizeof(ShownLines[i].pv));
  }
}

// The "Skill Level" of the current search; FullStrength leaves the search as
// it is.
int SkillLevel = FullStrength;

// Extension amounts, [0] at non-PV nodes, [1] at PV nodes.
Depth CheckExtension[2], SingleReplyExtension[2], PawnPushTo7thExtension[2];
Depth PassedPawnExtension[2], PawnEndgameExtension[2], MateThreatExtension[2];
int LMRPVMoves, LMRNonPVMoves;
Depth ThreatDepth;

Lock IOLock;
// Serialises the results of root moves searched by several threads: the
// root list, the root's alpha and its "info" lines.
Lock RootLock;

// The deepest ply each thread has reached in the current iteration,
// quiescence included, one cache line each. Its thread raises it; thread 0
// clears all of them when an iteration starts.
struct alignas(64) SelDepthSlot {
  std::atomic<int> ply{0};
};
SelDepthSlot SelDepth[THREAD_MAX];
// Thread 0's record of the iteration before: the lines of MultiPV that still
// show it.
int PreviousSelDepth;

// --- small operations -------------------------------------------------------

int current_search_time() { return int(uint32_t(get_system_time()) - uint32_t(SearchStartTime)); }

int nps() {
  int t = current_search_time();
  return t > 0 ? int(nodes_searched() * 1000 / t) : 0;
}

void clear_sel_depth() {
  for (SelDepthSlot& s : SelDepth) s.ply.store(0, std::memory_order_relaxed);
}

int sel_depth() {
  int d = 0;
  for (const SelDepthSlot& s : SelDepth) d = std::max(d, s.ply.load(std::memory_order_relaxed));
  return d;
}

// Writes one whole line (or several) in one piece under the output lock.
void send(const std::string& text) {
  std::lock_guard<Lock> guard(IOLock);
  std::cout << text << std::flush;
}

bool value_is_mate(Value v) { return v <= -MateThreshold || v >= MateThreshold; }

void update_pv(SearchStack ss[], int ply) {
  ss[ply].pv[ply] = ss[ply].currentMove;
  int p;
  for (p = ply + 1; ss[ply + 1].pv[p] != MOVE_NONE; p++) ss[ply].pv[p] = ss[ply + 1].pv[p];
  ss[ply].pv[p] = MOVE_NONE;
}

void update_killers(Move m, SearchStack& ss) {
  if (m == ss.killers[0]) return;
  ss.killers[1] = ss.killers[0];
  ss.killers[0] = m;
}

bool move_is_killer(Move m, const SearchStack& ss) { return m == ss.killers[0] || m == ss.killers[1]; }

bool ok_to_use_TT(const TTEntry& tte, Depth depth, Value beta, int ply) {
  Value v = value_from_tt(tte.value(), ply);
  return (tte.depth() >= depth || v >= std::max(beta, MateThreshold) || v < std::min(beta, -MateThreshold)) &&
         (((tte.type() & VALUE_TYPE_LOWER) && v >= beta) || ((tte.type() & VALUE_TYPE_UPPER) && v < beta));
}

void add_beta_cutoff(Color us, Depth depth, int threadID) {
  owner_add(Threads[threadID].betaCutOffs[us], uint64_t(int(depth)));
}

// --- extensions and pruning --------------------------------------------------

Depth extension(const Position& pos, Move m, bool pvNode, bool capture, bool check, bool singleReply,
                bool mateThreat, bool* dangerous) {
  int i = pvNode ? 1 : 0;
  Depth result = DEPTH_ZERO;
  *dangerous = check || singleReply || mateThreat;
  if (*dangerous) {
    if (check) result += CheckExtension[i];
    if (singleReply) result += SingleReplyExtension[i];
    if (mateThreat) result += MateThreatExtension[i];
  }

  Color us = pos.side_to_move();
  Square to = move_to(m);
  if (pos.type_of_piece_on(move_from(m)) == PAWN) {
    if (relative_rank(us, to) == RANK_7) {
      result += PawnPushTo7thExtension[i];
      *dangerous = true;
    }
    if (pos.pawn_is_passed(us, to)) {
      result += PassedPawnExtension[i];
      *dangerous = true;
    }
  }

  if (capture && pos.type_of_piece_on(to) != PAWN &&
      pos.non_pawn_material(WHITE) + pos.non_pawn_material(BLACK) == pos.midgame_value_of_piece_on(to) &&
      !move_is_promotion(m) && !move_is_ep(m)) {
    result += PawnEndgameExtension[i];
    *dangerous = true;
  }

  if (pvNode && capture && pos.type_of_piece_on(to) != PAWN && pos.see_sign(m) >= 0) {
    result += Depth(1);
    *dangerous = true;
  }

  return std::min(result, OnePly);
}

bool ok_to_prune(const Position& pos, Move m, Move threat, Depth d) {
  if (move_is_castle(m)) return false;
  Square mfrom = move_from(m), mto = move_to(m);
  if (threat != MOVE_NONE) {
    Square tfrom = move_from(threat), tto = move_to(threat);
    if (mfrom == tto) return false;
    if (pos.move_is_capture(threat) &&
        (pos.midgame_value_of_piece_on(tfrom) >= pos.midgame_value_of_piece_on(tto) ||
         pos.type_of_piece_on(tfrom) == KING) &&
        pos.move_attacks_square(m, tto))
      return false;
  }
  if (!H.ok_to_prune(pos.piece_on(mfrom), mto, d)) return false;
  if (threat != MOVE_NONE) {
    Square tfrom = move_from(threat), tto = move_to(threat);
    if (piece_is_slider(pos.piece_on(tfrom)) && bit_is_set(BetweenBB[tfrom][tto], mto) &&
        pos.see_sign(m) >= 0)
      return false;
  }
  return true;
}

bool ok_to_history(const Position& pos, Move m) { return !pos.move_is_capture(m) && !move_is_promotion(m); }

// Credits the cutoff move m and debits every other quiet move tried here.
// Serially m is the last entry; after a split other threads may have found
// the cutoff, and every entry (all tried before it) is debited.
void update_history(const Position& pos, Move m, Depth depth, const Move movesSearched[], int moveCount) {
  H.success(pos.piece_on(move_from(m)), move_to(m), depth);
  for (int i = 0; i < moveCount; i++) {
    Move mv = movesSearched[i];
    if (mv != m && ok_to_history(pos, mv)) H.failure(pos.piece_on(move_from(mv)), move_to(mv), depth);
  }
}

bool connected_moves(const Position& pos, Move m1, Move m2) {
  if (m2 == MOVE_NONE || m2 == MOVE_NULL) return false;
  if (m1 == MOVE_NONE || m1 == MOVE_NULL) return false;
  Square f1 = move_from(m1), t1 = move_to(m1), f2 = move_from(m2), t2 = move_to(m2);

  if (f2 == t1) return true;
  if (t2 == f1) return true;
  if (piece_is_slider(pos.piece_on(f2)) && bit_is_set(BetweenBB[f2][t2], f1)) return true;
  if (pos.square_is_occupied(t1) && bit_is_set(pos.attacks_from(pos.piece_on(t1), t1), t2)) return true;

  if (pos.square_is_occupied(t1) && piece_is_slider(pos.piece_on(t1))) {
    Square ksq = pos.king_square(pos.side_to_move());
    if (bit_is_set(BetweenBB[t1][ksq], f2) && !bit_is_set(BetweenBB[t1][ksq], t2)) {
      Bitboard occ = pos.occupied_squares();
      clear_bit(&occ, f2);
      PieceType pt = pos.type_of_piece_on(t1);
      Bitboard att = pt == BISHOP ? bishop_attacks_bb(ksq, occ)
                     : pt == ROOK ? rook_attacks_bb(ksq, occ)
                                  : queen_attacks_bb(ksq, occ);
      if (bit_is_set(att, t1)) return true;
    }
  }
  return false;
}

// --- polling -----------------------------------------------------------------

void print_current_line(SearchStack ss[], int ply, int threadID) {
  if (!Threads[threadID].idle.load(std::memory_order_relaxed)) {
    std::string s = "info currline " + std::to_string(threadID + 1);
    for (int p = 0; p < ply; p++) s += " " + move_to_string(ss[p].currentMove);
    send(s + "\n");
  }
  Threads[threadID].printCurrentLine.store(false, std::memory_order_relaxed);
  if (threadID + 1 < ActiveThreads)
    Threads[threadID + 1].printCurrentLine.store(true, std::memory_order_relaxed);
}

// Whether the search at time t has used up its budget: the absolute limit
// always; the normal budget (with its extra time) while the first root move
// runs; a stretch of it for the later moves, and a longer one while the root
// is unstable (the last iteration failed low, the first move's score dropped,
// a move is being re-searched as the new best).
bool over_time(int t) {
  if (t > AbsoluteMaxSearchTime) return true;
  bool unstable = FailLow || Problem;
  for (int i = 0; i < ActiveThreads && !unstable; i++)
    unstable = Threads[i].failHighPly1.load(std::memory_order_relaxed) ||
               Threads[i].failHighRoot.load(std::memory_order_relaxed);
  int64_t budget = int64_t(MaxSearchTime) + ExtraSearchTime;
  int64_t limit = unstable              ? budget * UnstableStretch
                  : RootMoveNumber == 1 ? budget
                                        : budget * LaterMovesStretch;
  return t > limit;
}

void ponderhit() {
  int t = current_search_time();
  PonderSearch = false;
  if (Iteration >= 3 && !InfiniteSearch && (StopOnPonderhit || over_time(t))) AbortSearch = true;
}

// What the end of standard input means during a search: "quit" for the
// command loop, once the lines kept meanwhile have run (until then it stops
// the search, and the loop finds the end of input after them); for the
// benchmark nothing, except that a search without any limit stops, since no
// "stop" can come any more (SEARCH_INPUT_KEEP here keeps nothing: there is
// no line).
SearchInput end_of_input() {
  return EndOfInputIsQuit ? (KeptCommands.empty() ? SEARCH_INPUT_QUIT : SEARCH_INPUT_STOP)
         : WaitForStop    ? SEARCH_INPUT_STOP
                          : SEARCH_INPUT_KEEP;
}

// Keeps a line for the command loop; the benchmark has none and drops it.
void keep(const std::string& line) {
  if (EndOfInputIsQuit) KeptCommands.push(line);
}

void poll() {
  if (PollsHeld && nodes_searched() < RootScoringPollNodes) {
    PollHeld = true;
    return;
  }
  PollHeld = false;
  int t = current_search_time();

  // Every whole line already read, after at most one read of the input.
  // Once the search is stopping, what follows belongs to the command loop.
  if (!AbortSearch && Bioskey()) {
    StandardInput.read_available();
    std::string line;
    while (!AbortSearch) {
      bool ended = !StandardInput.buffered_line(line);
      if (ended && !StandardInput.at_end()) break;  // no whole line yet
      switch (ended ? end_of_input() : search_input(line, !KeptCommands.empty())) {
        case SEARCH_INPUT_QUIT:
          AbortSearch = true;
          PonderSearch = false;
          Quit = true;
          KeptCommands.clear();
          break;
        case SEARCH_INPUT_STOP:
          AbortSearch = true;
          PonderSearch = false;
          break;
        case SEARCH_INPUT_PONDERHIT:
          ponderhit();
          break;
        case SEARCH_INPUT_ISREADY:
          send("readyok\n");
          break;
        case SEARCH_INPUT_KEEP:
          if (!ended) keep(line);
          break;
      }
      if (ended) break;
    }
  }

  if (t < 1000 || lastInfoTime > t)
    lastInfoTime = 0;
  else if (t - lastInfoTime >= 1000) {
    lastInfoTime = t;
    std::ostringstream s;
    s << "info nodes " << nodes_searched() << " nps " << nps() << " time " << t << " hashfull " << TT.full()
      << "\n";
    {
      std::lock_guard<Lock> guard(IOLock);
      if (dbg_show_mean) dbg_print_mean();
      if (dbg_show_hit_rate) dbg_print_hit_rate();
      std::cout << s.str() << std::flush;
    }
    if (ShowCurrentLine) Threads[0].printCurrentLine.store(true, std::memory_order_relaxed);
  }

  if (PonderSearch) return;

  if ((Iteration >= 3 && !InfiniteSearch && over_time(t)) ||
      (ClockGiven && !InfiniteSearch && t > AbsoluteMaxSearchTime) ||
      (ExactMaxTime != 0 && t >= ExactMaxTime) || (MaxNodes != 0 && nodes_searched() >= int64_t(MaxNodes)))
    AbortSearch = true;
}

// Waits for "ponderhit", "stop" or "quit" (or the end of input) after a
// search that must not answer on its own; "isready" is answered meanwhile,
// other lines are kept. The helpers sleep meanwhile.
void wait_for_command() {
  end_of_search();
  std::string line;
  while (true) {
    if (!StandardInput.read_line(line)) {
      Quit = end_of_input() == SEARCH_INPUT_QUIT;
      return;
    }
    switch (search_input(line, !KeptCommands.empty())) {
      case SEARCH_INPUT_QUIT:
        Quit = true;
        KeptCommands.clear();
        return;
      case SEARCH_INPUT_STOP:
      case SEARCH_INPUT_PONDERHIT:
        return;
      case SEARCH_INPUT_ISREADY:
        send("readyok\n");
        break;
      case SEARCH_INPUT_KEEP:
        keep(line);
        break;
    }
  }
}

// --- the tree search -----------------------------------------------------------

Value qsearch(Position& pos, SearchStack ss[], Value alpha, Value beta, Depth depth, int ply, int threadID);
Value search(Position& pos, SearchStack ss[], Value beta, Depth depth, int ply, bool allowNullmove,
             int threadID, Move excludedMove = MOVE_NONE);

// Notes the depth a child of the root is searched to (ply 1), so the tests
// can check that no root move goes deeper than its iteration.
void note_root_depth(Depth d) {
  int excess = int(d) - (Iteration - 1) * int(OnePly);
  int seen = RootDepthExcess.load(std::memory_order_relaxed);
  while (excess > seen && !RootDepthExcess.compare_exchange_weak(seen, excess, std::memory_order_relaxed)) {
  }
}

// Where the count to the next poll starts after a poll: under a node limit
// the next poll comes no later than the limit (thread 0's share of the nodes
// left), so that the search stops at the limit and not at the next multiple
// of the cadence: limits between two multiples are other searches.
int nodes_since_poll_after_poll() {
  if (MaxNodes == 0) return 0;
  int64_t left = int64_t(MaxNodes) - nodes_searched();
  if (left <= 0) return 0;
  int64_t share = std::max<int64_t>(1, left / std::max(1, int(ActiveThreads)));
  return share >= NodesBetweenPolls ? 0 : NodesBetweenPolls - int(share);
}

void init_node(SearchStack ss[], int ply, int threadID) {
  owner_add(Threads[threadID].nodes, 1);
  std::atomic<int>& selDepth = SelDepth[threadID].ply;
  if (ply > selDepth.load(std::memory_order_relaxed)) selDepth.store(ply, std::memory_order_relaxed);
  if (threadID == 0 && ++NodesSincePoll >= NodesBetweenPolls) {
    poll();
    NodesSincePoll = nodes_since_poll_after_poll();
  }
  ss[ply].init(ply);
  ss[ply + 2].initKillers();
  if (Threads[threadID].printCurrentLine.load(std::memory_order_relaxed))
    print_current_line(ss, ply, threadID);
}

// The singular test of a node's table entry: whether every move but the
// table move fails low, in a search of half the depth, against the entry's
// lower bound less a margin by depth.
struct SingularTest {
  Move move = MOVE_NONE;                  // the table move when it is singular
  Value otherMovesReach = -VALUE_INFINITE;  // a bound the other moves reach
};

SingularTest singular_test(Position& pos, SearchStack ss[], const TTEntry& tte, Depth depth, int ply,
                           int threadID) {
  SingularTest t;
  Move ttMove = tte.move();
  if (depth < SingularDepth || ttMove == MOVE_NONE || !(tte.type() & VALUE_TYPE_LOWER) ||
      tte.depth() < depth - SingularTableDepthSlack)
    return t;
  Value ttValue = value_from_tt(tte.value(), ply);
  if (value_is_mate(ttValue)) return t;
  Value bound = ttValue - Value(SingularMarginPerPly * int(depth) / int(OnePly));
  // The test searches this very node again: what the node itself keeps on
  // its ply of the stack survives it.
  Move threat = ss[ply].threatMove;
  Value v = search(pos, ss, bound, depth / 2, ply, false, threadID, ttMove);
  ss[ply].threatMove = threat;
  ss[ply].currentMove = MOVE_NONE;
  if (AbortSearch || thread_should_stop(threadID)) return t;
  if (v < bound)
    t.move = ttMove;
  else
    t.otherMovesReach = bound;
  return t;
}

Value search_pv(Position& pos, SearchStack ss[], Value alpha, Value beta, Depth depth, int ply,
                int threadID) {
  if (depth < OnePly) return qsearch(pos, ss, alpha, beta, DEPTH_ZERO, ply, threadID);

  init_node(ss, ply, threadID);
  if (ply == 1) note_root_depth(depth);
  if (AbortSearch || thread_should_stop(threadID)) return VALUE_ZERO;
  if (pos.is_draw()) return VALUE_DRAW;
  EvalInfo ei;
  if (ply >= PLY_MAX - 1) return evaluate(pos, ei, threadID);

  Value oldAlpha = alpha;
  alpha = std::max(value_mated_in(ply), alpha);
  beta = std::min(value_mate_in(ply + 1), beta);
  if (alpha >= beta) return alpha;

  TTEntry tte;
  bool ttHit = TT.retrieve(pos.get_key(), tte);
  Move ttMove = ttHit ? tte.move() : MOVE_NONE;

  if (ttMove == MOVE_NONE && depth >= IIDDepth) {
    search_pv(pos, ss, alpha, beta, depth - 2 * OnePly, ply, threadID);
    ttMove = ss[ply].pv[ply];
  }
  Move singularMove =
      ttHit && ttMove == tte.move() ? singular_test(pos, ss, tte, depth, ply, threadID).move : MOVE_NONE;

  Move movesSearched[MaxMovesPerPosition];
  int moveCount = 0;
  Value bestValue = -VALUE_INFINITE;
  Color us = pos.side_to_move();
  bool isCheck = pos.is_check();
  bool mateThreat = pos.has_mate_threat(opposite_color(us));
  ss[ply].counterMove = counter_move(pos, ss, ply);
  MovePicker mp(pos, ttMove, depth, H, &ss[ply]);
  NodeFrame frame;
  frame.ply = ply;
  frame.depth = depth;
  frame.isCheck = isCheck;
  frame.mateThreat = mateThreat;
  frame.useFutilityPruning = false;
  frame.futilityValue = frame.approximateEval = VALUE_NONE;
  frame.improving = true;
  frame.singularMove = singularMove;
  frame.dcCandidates = mp.discovered_check_candidates();
  Move move;

  while (alpha < beta && (move = mp.get_next_move()) != MOVE_NONE && !thread_should_stop(threadID)) {
    bool singleReply = isCheck && mp.number_of_evasions() == 1;
    movesSearched[moveCount++] = ss[ply].currentMove = move;
    Value value = search_pv_move(pos, ss, frame, move, moveCount, singleReply, alpha, beta, threadID);

    if (value > bestValue) {
      bestValue = value;
      if (value > alpha) {
        alpha = value;
        update_pv(ss, ply);
        if (value == value_mate_in(ply + 1)) ss[ply].mateKiller = move;
      }
      note_ply1_reply(ply, value);
    }

    if (ActiveThreads > 1 && bestValue < beta && depth >= MinimumSplitDepth && Iteration <= 99 &&
        !mp.is_exhausted() && idle_thread_exists(threadID) && !AbortSearch && !thread_should_stop(threadID) &&
        split(pos, ss, frame, &alpha, &beta, &bestValue, &moveCount, movesSearched, &mp, threadID, true))
      break;
  }

  if (moveCount == 0) return isCheck ? value_mated_in(ply) : VALUE_DRAW;
  if (AbortSearch || thread_should_stop(threadID)) return bestValue;

  if (bestValue <= oldAlpha)
    TT.store(pos.get_key(), value_to_tt(bestValue, ply), VALUE_TYPE_UPPER, depth, MOVE_NONE);
  else if (bestValue >= beta) {
    add_beta_cutoff(us, depth, threadID);
    Move m = ss[ply].pv[ply];
    if (ok_to_history(pos, m)) {
      update_history(pos, m, depth, movesSearched, moveCount);
      update_killers(m, ss[ply]);
      update_counter_move(pos, ss, ply, m);
    }
    TT.store(pos.get_key(), value_to_tt(bestValue, ply), VALUE_TYPE_LOWER, depth, m);
  } else
    TT.store(pos.get_key(), value_to_tt(bestValue, ply), VALUE_TYPE_EXACT, depth, ss[ply].pv[ply]);

  return bestValue;
}

Value search(Position& pos, SearchStack ss[], Value beta, Depth depth, int ply, bool allowNullmove,
             int threadID, Move excludedMove) {
  if (depth < OnePly) return qsearch(pos, ss, beta - 1, beta, DEPTH_ZERO, ply, threadID);

  init_node(ss, ply, threadID);
  if (ply == 1) note_root_depth(depth);
  if (AbortSearch || thread_should_stop(threadID)) return VALUE_ZERO;
  if (pos.is_draw()) return VALUE_DRAW;
  EvalInfo ei;
  if (ply >= PLY_MAX - 1) return evaluate(pos, ei, threadID);

  if (value_mated_in(ply) >= beta) return beta;
  if (value_mate_in(ply + 1) < beta) return beta - 1;

  // A search without one move (the singular test) neither reads nor
  // writes the table: its results are not this position's.
  const bool excluded = excludedMove != MOVE_NONE;
  TTEntry tte;
  bool ttHit = !excluded && TT.retrieve(pos.get_key(), tte);
  Move ttMove = ttHit ? tte.move() : MOVE_NONE;
  Value ttValue = ttHit ? value_from_tt(tte.value(), ply) : VALUE_NONE;
  Depth ttDepth = ttHit ? tte.depth() : DEPTH_ZERO;
  if (ttHit && ok_to_use_TT(tte, depth, beta, ply)) {
    ss[ply].currentMove = ttMove;
    return ttValue;
  }

  Value approximateEval = quick_evaluate(pos);
  Color us = pos.side_to_move();
  bool isCheck = pos.is_check();
  Value staticValue = VALUE_NONE;
  bool mateThreat = false;
  StateInfo st;

  // Reverse futility: near the leaves, a static evaluation this far above
  // beta stands for a fail high without a search (not in check, not where
  // a mate bound is at stake, not without pieces, where zugzwang looms).
  if (!excluded && depth < ReverseFutilityDepth && !isCheck && !value_is_mate(beta) &&
      pos.non_pawn_material(us) > VALUE_ZERO) {
    staticValue = ttHit && (tte.type() & VALUE_TYPE_EVAL) ? value_from_tt(tte.value(), ply)
                                                          : evaluate(pos, ei, threadID);
    Value margin = Value(ReverseFutilityMarginPerPly * int(depth) / int(OnePly));
    if (staticValue - margin >= beta) return staticValue - margin;
  }

  if (excluded) {
    // Straight to the moves.
  } else if (allowNullmove && depth != OnePly && !isCheck && !value_is_mate(beta) &&
      (ttValue >= beta || ttDepth <= depth - 2 * OnePly) && approximateEval >= beta - NullMoveMargin &&
      pos.non_pawn_material(us) > VALUE_ZERO) {
    ss[ply].currentMove = MOVE_NULL;
    pos.do_null_move(st);
    Depth R = depth >= 5 * OnePly ? Depth(8) : Depth(6);
    Value nullValue = -search(pos, ss, -(beta - 1), depth - R, ply + 1, true, threadID);
    pos.undo_null_move();

    if (nullValue >= beta) {
      if (depth < 6 * OnePly) return beta;
      if (ttValue >= beta && ttDepth > depth - 2 * OnePly) return beta;
      Value v = search(pos, ss, beta, depth - 5 * OnePly, ply, false, threadID);
      if (v >= beta) return beta;
    } else {
      // The reply that refuted passing; when the reply was to pass as well
      // (the null move's own null move cut off), there is no threat.
      Move threat = ss[ply + 1].currentMove;
      ss[ply].threatMove = threat == MOVE_NULL ? MOVE_NONE : threat;
      if (depth < ThreatDepth && ss[ply - 1].reduction != DEPTH_ZERO &&
          connected_moves(pos, ss[ply - 1].currentMove, ss[ply].threatMove))
        return beta - 1;
      mateThreat = nullValue == value_mated_in(ply + 2);
    }
  } else {
    // Razoring; depths beyond the margin tables skip it.
    bool razor = false;
    if (!value_is_mate(beta) && ttMove == MOVE_NONE && depth < RazorDepth && !isCheck &&
        ss[ply - 1].reduction != DEPTH_ZERO)
      razor = true;
    else if (Iteration > 9 && depth - OnePly < MarginTableSize &&
             approximateEval < beta - RazorApprMargins[depth - OnePly] && allowNullmove &&
             !(pos.pieces(PAWN, us) & relative_rank_bb(us, RANK_7)))
      razor = true;
    if (razor && depth - OnePly < MarginTableSize) {
      staticValue = evaluate(pos, ei, threadID);
      Value m = RazorMargins[depth - OnePly];
      if (staticValue < beta - m) {
        Value v = qsearch(pos, ss, beta - m - 1, beta - m, DEPTH_ZERO, ply, threadID);
        if (v < beta - m) return v;
      }
    }
  }

  // Internal iterative reduction: a deep node the table knows no move for
  // is searched a ply shallower (its first search orders the next one).
  if (ttMove == MOVE_NONE && depth >= IIRDepth && !isCheck) depth -= OnePly;

  Move singularMove = MOVE_NONE;
  if (ttHit && !excluded) {
    SingularTest t = singular_test(pos, ss, tte, depth, ply, threadID);
    // Multi-cut: without the table move the node fails high all the same.
    if (t.otherMovesReach >= beta) return beta;
    singularMove = t.move;
  }

  ss[ply].counterMove = counter_move(pos, ss, ply);
  MovePicker mp(pos, ttMove, depth, H, &ss[ply]);
  Move movesSearched[MaxMovesPerPosition];
  int moveCount = 0;
  Value bestValue = -VALUE_INFINITE;
  NodeFrame frame;
  frame.ply = ply;
  frame.depth = depth;
  frame.isCheck = isCheck;
  frame.mateThreat = mateThreat;
  frame.useFutilityPruning = depth < SelectiveDepth && !isCheck;
  frame.futilityValue = VALUE_NONE;
  frame.approximateEval = approximateEval;
  frame.improving = true;
  frame.singularMove = singularMove;
  frame.dcCandidates = mp.discovered_check_candidates();
  if (frame.useFutilityPruning) {
    if (ttHit && (tte.type() & VALUE_TYPE_EVAL))
      frame.futilityValue = value_from_tt(tte.value(), ply);
    else {
      if (staticValue == VALUE_NONE) staticValue = evaluate(pos, ei, threadID);
      frame.futilityValue = staticValue;
    }
    ss[ply].eval = frame.futilityValue;
    frame.futilityValue += FutilityMargins[depth - OnePly];
    frame.improving = ply < 2 || ss[ply - 2].eval == VALUE_NONE || ss[ply].eval > ss[ply - 2].eval;
  }
  Move move;

  while (bestValue < beta && (move = mp.get_next_move()) != MOVE_NONE && !thread_should_stop(threadID)) {
    if (move == excludedMove) continue;
    bool singleReply = isCheck && mp.number_of_evasions() == 1;
    movesSearched[moveCount++] = ss[ply].currentMove = move;
    Value value;
    bool searched = search_move(pos, ss, frame, move, moveCount, singleReply, beta, &value, threadID);

    if (value > bestValue) {
      bestValue = value;
      if (value >= beta) update_pv(ss, ply);
      if (value == value_mate_in(ply + 1)) ss[ply].mateKiller = move;
    }

    // No split where nothing is left to share: after the last move, or
    // right after a pruned move (most of the rest would be pruned too).
    if (ActiveThreads > 1 && bestValue < beta && depth >= MinimumSplitDepth && Iteration <= 99 && searched &&
        !excluded && !mp.is_exhausted() && idle_thread_exists(threadID) && !AbortSearch && !thread_should_stop(threadID)) {
      Value a = beta, b = beta;
      if (split(pos, ss, frame, &a, &b, &bestValue, &moveCount, movesSearched, &mp, threadID, false)) break;
    }
  }

  // Without its one move a node may have none left: it fails low.
  if (moveCount == 0) return excluded ? beta - 1 : isCheck ? value_mated_in(ply) : VALUE_DRAW;
  if (AbortSearch || thread_should_stop(threadID) || excluded) return bestValue;

  if (bestValue < beta)
    TT.store(pos.get_key(), value_to_tt(bestValue, ply), VALUE_TYPE_UPPER, depth, MOVE_NONE);
  else {
    add_beta_cutoff(us, depth, threadID);
    Move m = ss[ply].pv[ply];
    if (ok_to_history(pos, m)) {
      update_history(pos, m, depth, movesSearched, moveCount);
      update_killers(m, ss[ply]);
      update_counter_move(pos, ss, ply, m);
    }
    TT.store(pos.get_key(), value_to_tt(bestValue, ply), VALUE_TYPE_LOWER, depth, m);
  }
  return bestValue;
}

Value qsearch(Position& pos, SearchStack ss[], Value alpha, Value beta, Depth depth, int ply, int threadID) {
  init_node(ss, ply, threadID);
  if (AbortSearch || thread_should_stop(threadID)) return VALUE_ZERO;
  if (pos.is_draw()) return VALUE_DRAW;

  bool pvNode = beta - alpha != 1;
  TTEntry tte;
  bool ttHit = false;
  Move ttMove = MOVE_NONE;
  if (!pvNode) {
    ttHit = TT.retrieve(pos.get_key(), tte);
    if (ttHit && ok_to_use_TT(tte, depth, beta, ply)) return value_from_tt(tte.value(), ply);
    if (ttHit) ttMove = tte.move();
  }

  EvalInfo ei;
  ei.futilityMargin = VALUE_ZERO;
  bool isCheck = pos.is_check();
  Value staticValue;
  if (isCheck)
    staticValue = -VALUE_INFINITE;
  else if (ttHit && (tte.type() & VALUE_TYPE_EVAL))
    staticValue = tte.value();
  else
    staticValue = evaluate(pos, ei, threadID);

  if (ply >= PLY_MAX - 1) return evaluate(pos, ei, threadID);

  if (staticValue >= beta) {
    if (!isCheck && !ttHit && ei.futilityMargin == VALUE_ZERO)
      TT.store(pos.get_key(), value_to_tt(staticValue, ply), VALUE_TYPE_EV_LO, EvalBoundDepth, MOVE_NONE);
    return staticValue;
  }
  alpha = std::max(alpha, staticValue);
  Value bestValue = staticValue;

  MovePicker mp(pos, ttMove, depth, H);
  Bitboard dcCandidates = mp.discovered_check_candidates();
  Color us = pos.side_to_move();
  bool enoughMaterial = pos.non_pawn_material(us) > RookValueMidgame;
  int moveCount = 0;
  StateInfo st;
  Move move;

  while (alpha < beta && (move = mp.get_next_move()) != MOVE_NONE) {
    moveCount++;
    ss[ply].currentMove = move;
    bool promotion = move_is_promotion(move);

    if (enoughMaterial && !isCheck && !pvNode && !promotion && !pos.move_is_check(move, dcCandidates) &&
        !(pos.type_of_piece_on(move_from(move)) == PAWN && pos.pawn_is_passed(us, move_to(move)))) {
      Square to = move_to(move);
      Value futilityValue =
          staticValue + std::max(pos.midgame_value_of_piece_on(to), pos.endgame_value_of_piece_on(to)) +
          (move_is_ep(move) ? PawnValueEndgame : VALUE_ZERO) + FutilityMarginQS + ei.futilityMargin;
      if (futilityValue < alpha) {
        bestValue = std::max(bestValue, futilityValue);
        continue;
      }
    }

    if (!isCheck && !promotion && pos.see_sign(move) < 0) continue;

    pos.do_move(move, st, dcCandidates);
    Value value = -qsearch(pos, ss, -beta, -alpha, depth - OnePly, ply + 1, threadID);
    pos.undo_move(move);

    if (value > bestValue) {
      bestValue = value;
      if (value > alpha) {
        alpha = value;
        update_pv(ss, ply);
      }
    }
  }

  if (isCheck && moveCount == 0) return value_mated_in(ply);
  // A stopped search's children returned without a result: no bound, no
  // killer comes of them.
  if (AbortSearch || thread_should_stop(threadID)) return bestValue;

  if (!pvNode) {
    Depth d = depth == DEPTH_ZERO ? DEPTH_ZERO : Depth(-1);
    if (bestValue < beta) {
      ValueType type =
          bestValue == staticValue && ei.futilityMargin == VALUE_ZERO ? VALUE_TYPE_EV_UP : VALUE_TYPE_UPPER;
      TT.store(pos.get_key(), value_to_tt(bestValue, ply), type, d, MOVE_NONE);
    } else
      TT.store(pos.get_key(), value_to_tt(bestValue, ply), VALUE_TYPE_LOWER, d, ss[ply].pv[ply]);
  }

  Move m = ss[ply].pv[ply];
  if (alpha >= beta && m != MOVE_NONE && ok_to_history(pos, m)) update_killers(m, ss[ply]);

  return bestValue;
}

// --- root search ---------------------------------------------------------------

// The moves of a PV as the "pv" field of an info line: each move followed by
// a space, at most PLY_MAX of them.
std::string pv_text(const Move pv[]) {
  std::string s;
  for (int i = 0; i < PLY_MAX && pv[i] != MOVE_NONE; i++) s += move_to_string(pv[i]) + " ";
  return s;
}

// What the search of each root move counted, by whichever thread searched
// in its subtree: nodes and beta cutoffs by side. Cleared as the move's
// search starts; the threads add their counts to it as they leave its
// subtree (tally_root_move).
struct RootCounts {
  int64_t nodes = 0;
  int64_t cutoffs[2] = {0, 0};
};
struct RootTally {
  std::atomic<int64_t> nodes{0};
  std::atomic<int64_t> cutoffs[2] = {{0}, {0}};
};
RootTally RootTallies[MaxRootMoves];

// Starts root move i's count, and has threadID count for it from now on.
void start_root_count(int i, int threadID) {
  tally_root_move(threadID);
  RootTally& r = RootTallies[i];
  r.nodes.store(0, std::memory_order_relaxed);
  for (Color side : {WHITE, BLACK}) r.cutoffs[side].store(0, std::memory_order_relaxed);
  Threads[threadID].rootMove.store(i, std::memory_order_relaxed);
}

// Root move i's count once its search is over (every thread that helped in
// its subtree has left it then).
RootCounts end_root_count(int i, int threadID) {
  tally_root_move(threadID);
  RootCounts c;
  const RootTally& r = RootTallies[i];
  c.nodes = r.nodes.load(std::memory_order_relaxed);
  for (Color side : {WHITE, BLACK}) c.cutoffs[side] = r.cutoffs[side].load(std::memory_order_relaxed);
  return c;
}

// Searches root move i of the root list from pos (the move not yet made)
// with the window [alpha, beta]: the first MultiPV moves with the full
// window, the others with a (reduced) null-window probe and, when that beats
// alpha, the full-window re-search. While the root is shared, liveAlpha is
// the root's alpha, which other threads may have raised meanwhile: the
// re-search starts from it.
Value search_root_move(Position& pos, SearchStack ss[], int i, Value alpha, Value beta, int threadID,
                       const std::atomic<int>* liveAlpha) {
  Move move = Rml.get_move(i);
  ss[0].currentMove = move;
  if (current_search_time() >= 1000)
    send("info currmove " + move_to_string(move) + " currmovenumber " + std::to_string(i + 1) + "\n");

  bool moveIsCapture = pos.move_is_capture(move);
  bool dangerous;
  Depth ext = extension(pos, move, true, moveIsCapture, pos.move_is_check(move), false, false, &dangerous);
  Depth newDepth = (Iteration - 2) * OnePly + ext + InitialDepth;

  StateInfo st;
  pos.do_move(move, st, pos.discovered_check_candidates(pos.side_to_move()));
  Value value;
  if (i < MultiPV) {
    // Every root move is searched at the iteration's depth, so "info
    // depth" describes the search that chose the move. An unstable root
    // (a best-move change, a score drop) buys time, not depth.
    if (MultiPV > 1) {
      alpha = -VALUE_INFINITE;
      beta = VALUE_INFINITE;
    }
    value = -search_pv(pos, ss, -beta, -alpha, newDepth, 1, threadID);
    if (Iteration > 1 && value <= IterationInfo[Iteration - 1].value - ProblemMargin) {
      Problem = true;
      StopOnPonderhit = false;
    } else
      Problem = false;
  } else {
    if (newDepth >= 3 * OnePly && i >= MultiPV + LMRPVMoves && !dangerous && !moveIsCapture &&
        !move_is_promotion(move) && !move_is_castle(move)) {
      ss[0].reduction = 2 * OnePly;
      value = -search(pos, ss, -alpha, newDepth - 2 * OnePly, 1, true, threadID);
    } else {
      ss[0].reduction = DEPTH_ZERO;
      value = alpha + 1;
    }
    if (value > alpha) {
      ss[0].reduction = DEPTH_ZERO;
      value = -search(pos, ss, -alpha, newDepth, 1, true, threadID);
      if (value > alpha) {
        // A probable new best move: the time check lets its re-search
        // run on as it does for an unstable root.
        std::atomic<bool>& failHigh = Threads[threadID].failHighRoot;
        failHigh.store(true, std::memory_order_relaxed);
        if (liveAlpha) alpha = std::max(alpha, Value(liveAlpha->load(std::memory_order_relaxed)));
        if (alpha < beta) value = -search_pv(pos, ss, -beta, -alpha, newDepth, 1, threadID);
        failHigh.store(value > alpha, std::memory_order_relaxed);
      }
    }
  }
  pos.undo_move(move);
  return value;
}

// Enters the result of root move i into the root list: its counts, and when
// it beats alpha (or is one of the MultiPV lines) its score and PV, in
// rootSs[0].pv as the iteration's result, with the root's "info" line; alpha
// comes back raised. ss is the stack the move was searched with.
void record_root_move(const Position& pos, SearchStack ss[], SearchStack rootSs[], int i, Value value,
                      Value& alpha, Value beta, const RootCounts& counts) {
  RootMoveList& rml = Rml;
  Color us = pos.side_to_move();
  Move move = rml.get_move(i);
  int count = rml.move_count();
  rml.set_move_nodes(i, counts.nodes);
  rml.set_beta_counters(i, counts.cutoffs[us], counts.cutoffs[opposite_color(us)]);

  if (value > alpha || i < MultiPV) {
    rml.set_move_score(i, value);
    ss[0].pv[0] = move;
    int p = 1;
    for (; p < PLY_MAX_PLUS_2 - 1 && ss[1].pv[p] != MOVE_NONE; p++) ss[0].pv[p] = ss[1].pv[p];
    ss[0].pv[p] = MOVE_NONE;
    TT.extract_pv(pos, ss[0].pv, PLY_MAX - 1);
    rml.set_move_pv(i, ss[0].pv);
    if (rootSs != ss) std::memcpy(rootSs[0].pv, ss[0].pv, sizeof(ss[0].pv));

    if (MultiPV == 1) {
      if (i > 0) BestMoveChangesByIteration[Iteration]++;
      const char* bound = value >= beta ? " lowerbound" : value <= alpha ? " upperbound" : "";
      std::ostringstream s;
      s << "info depth " << Iteration << " seldepth " << sel_depth() << " score " << value_to_string(value)
        << wdl_text(value, pos)
        << bound << " time " << current_search_time() << " nodes " << nodes_searched() << " nps " << nps()
        << " pv " << pv_text(ss[0].pv) << "\n";
      send(s.str());
      if (UseLogFile) {
        ValueType t = value >= beta ? VALUE_TYPE_LOWER : value > alpha ? VALUE_TYPE_EXACT : VALUE_TYPE_UPPER;
        LogFile << pretty_pv(pos, current_search_time(), Iteration, uint64_t(nodes_searched()), value, t,
                             ss[0].pv)
                << std::endl;
      }
      if (value > alpha) alpha = value;
      if (value > IterationInfo[Iteration - 1].value - NoProblemMargin) Problem = false;
    } else {
      rml.sort_multipv(i);
      std::ostringstream s;
      for (int j = 0; j < std::min(MultiPV, count); j++) {
        s << "info multipv " << j + 1 << " score " << value_to_string(rml.get_move_score(j))
          << wdl_text(rml.get_move_score(j), pos) << " depth "
          << (j <= i ? Iteration : Iteration - 1) << " seldepth " << (j <= i ? sel_depth() : PreviousSelDepth)
          << " time " << current_search_time() << " nodes " << nodes_searched() << " nps " << nps() << " pv "
          << pv_text(rml.move_pv(j)) << "\n";
      }
      send(s.str());
      note_shown_lines(std::min(MultiPV, count));
      alpha = rml.get_move_score(std::min(i, MultiPV - 1));
    }
  } else
    rml.set_move_score(i, -VALUE_INFINITE);
}

// Whether the root's later moves go to the idle threads: enough threads
// that the root searched by one of them leaves many idle, one line only (the
// lines of MultiPV are ranked as they come, one move after the other), deep
// enough to be worth a split, and a thread free to take one.
bool ok_to_share_root(int nextMove, int count) {
  return ActiveThreads >= RootShareMinThreads && MultiPV == 1 && nextMove > 0 && nextMove + 1 < count &&
         Iteration * OnePly >= MinimumSplitDepth && Iteration <= 99 && !AbortSearch && idle_thread_exists(0);
}

Value root_search(Position& pos, SearchStack ss[], RootMoveList& rml, Value alpha, Value beta) {
  Value oldAlpha = alpha;
  int count = rml.move_count();
  int lastSearched = -1;

  for (int i = 0; i < count && !AbortSearch; i++) {
    if (alpha >= beta) {
      rml.set_move_score(i, -VALUE_INFINITE);
      continue;
    }

    // The first move searched, the others are shared out; a move whose
    // search a fail high elsewhere cut short keeps no score.
    if (ok_to_share_root(i, count)) {
      for (int j = i; j < count; j++) rml.set_move_score(j, -VALUE_INFINITE);
      if (split_root(pos, ss, &alpha, beta, i, count)) break;
    }

    // A fail high of the iteration before, by whichever thread, is over.
    RootMoveNumber = i + 1;
    for (int t = 0; t < ActiveThreads; t++) Threads[t].failHighRoot.store(false, std::memory_order_relaxed);
    start_root_count(i, 0);
    Value value = search_root_move(pos, ss, i, alpha, beta, 0, nullptr);
    RootCounts counts = end_root_count(i, 0);
    if (AbortSearch) break;
    lastSearched = i;
    record_root_move(pos, ss, ss, i, value, alpha, beta, counts);
  }

  FailLow = alpha == oldAlpha;

  // With several lines the result of the iteration is the "multipv 1" line
  // printed last: entry 0 as the last ranking left it (ranking again could
  // reorder equal scores).
  if (MultiPV > 1 && lastSearched >= 0) {
    std::memcpy(ss[0].pv, rml.move_pv(0), sizeof(ss[0].pv));
    return rml.get_move_score(0);
  }
  return alpha;
}

void init_search_stack(SearchStack ss[]) {
  for (int i = 0; i < 3; i++) {
    ss[i].init(i);
    ss[i].initKillers();
  }
}

void write_log_summary(const Position& pos, Move best, Move ponder) {
  if (dbg_show_mean) dbg_print_mean(LogFile);
  if (dbg_show_hit_rate) dbg_print_hit_rate(LogFile);
  LogFile << "Nodes: " << nodes_searched() << "\n"
          << "Nodes/second: " << nps() << "\n";
  if (best != MOVE_NONE) {
    LogFile << "Best move: " << move_to_san(pos, best) << "\n";
    Position p(pos);
    StateInfo st;
    p.do_move(best, st);
    LogFile << "Ponder move: " << move_to_san(p, ponder) << "\n";
  }
  LogFile << std::endl;
}

// A level below full strength: its search is shallower, scores at least the
// level's number of root lines, and gets the level's share of the time
// budget. Says which level plays. Limits of the "go" line still hold.
void start_skill_level() {
  SkillLevel = skill_level_option();
  if (SkillLevel >= FullStrength) return;
  SkillSettings s = skill_settings(SkillLevel);
  MultiPV = std::max(MultiPV, s.lines);
  MaxDepth = MaxDepth == 0 ? s.maxDepth : std::min(MaxDepth, s.maxDepth);
  TimeBudget b = skill_time_budget(TimeBudget{MaxSearchTime, AbsoluteMaxSearchTime}, SkillLevel);
  MaxSearchTime = b.maxSearchTime;
  AbsoluteMaxSearchTime = b.absoluteMaxSearchTime;
  send("info string Skill Level " + std::to_string(SkillLevel) + " (depth " + std::to_string(MaxDepth) +
       " at most)\n");
}

// The level's choice among the lines its search scored (best first in the
// root list): the chosen line becomes the result, so the ponder move is its
// reply.
void play_skill_choice(const Position& pos, Move pv[]) {
  Value scores[MaxSkillLines];
  int n = ShownLineCount;
  for (int i = 0; i < n; i++) scores[i] = ShownLines[i].score;
  int i = skill_pick(SkillLevel, scores, n, skill_search_seed(pos.get_key()));
  if (i == 0 || ShownLines[i].pv[0] == pv[0]) return;
  std::memcpy(pv, ShownLines[i].pv, sizeof(Move) * PLY_MAX_PLUS_2);
}

std::string final_info_line() {
  std::ostringstream s;
  s << "info nodes " << nodes_searched() << " nps " << nps() << " time " << current_search_time()
    << " hashfull " << TT.full() << "\n";
  return s.str();
}

void id_loop(const Position& pos, const Move searchMoves[]) {
  Position p(pos);
  static SearchStack ss[PLY_MAX_PLUS_2];
  std::memset(static_cast<void*>(ss), 0, sizeof(ss));

  // The root list, scored by a quiescence search of each move: the search
  // of depth 1. No limit stops it part-way (a move left unscored would rank
  // on a score it never had): the polls wait until every move has its
  // score, a matter of a few thousand nodes, and a limit that fell due
  // meanwhile stops the search right after (up to RootScoringPollNodes).
  Rml.clear();
  clear_sel_depth();
  Iteration = 1;
  MoveStack mlist[MaxMovesPerPosition];
  MoveStack* last = generate_moves(p, mlist);
  StateInfo st;
  PollsHeld = true;
  for (MoveStack* cur = mlist; cur != last; cur++) {
    bool wanted = searchMoves[0] == MOVE_NONE;
    for (int k = 0; !wanted && searchMoves[k] != MOVE_NONE; k++) wanted = searchMoves[k] == cur->move;
    if (!wanted) continue;
    init_search_stack(ss);
    p.do_move(cur->move, st);
    Value score = -qsearch(p, ss, -VALUE_INFINITE, VALUE_INFINITE, DEPTH_ZERO, 1, 0);
    p.undo_move(cur->move);
    Rml.add(cur->move, score);
  }
  PollsHeld = false;
  if (PollHeld) poll();

  // No legal move: the result is known without a search.
  if (Rml.move_count() == 0) {
    send(p.is_check() ? "info depth 0 score mate 0\n" : "info depth 0 score cp 0\n");
    if (PonderSearch || (WaitForStop && !AbortSearch))
      wait_for_command();
    else
      send(final_info_line());
    send("bestmove (none)\n");
    if (UseLogFile) write_log_summary(p, MOVE_NONE, MOVE_NONE);
    return;
  }
  Rml.sort();

  {
    // Depth 1 is shown as every later depth: one line, or the MultiPV best
    // lines with their tags.
    std::ostringstream s;
    s << "info depth 1\n";
    if (MultiPV == 1)
      s << "info depth 1 seldepth " << sel_depth() << " score " << value_to_string(Rml.get_move_score(0))
        << wdl_text(Rml.get_move_score(0), pos)
        << " time " << current_search_time() << " nodes " << nodes_searched() << " nps " << nps() << " pv "
        << move_to_string(Rml.get_move(0)) << "\n";
    else
      for (int j = 0; j < std::min(MultiPV, Rml.move_count()); j++)
        s << "info multipv " << j + 1 << " score " << value_to_string(Rml.get_move_score(j))
          << wdl_text(Rml.get_move_score(j), pos)
          << " depth 1 seldepth " << sel_depth() << " time " << current_search_time() << " nodes "
          << nodes_searched() << " nps " << nps() << " pv " << pv_text(Rml.move_pv(j)) << "\n";
    send(s.str());
    note_shown_lines(std::min(MultiPV, Rml.move_count()));
  }

  TT.new_search();
  H.clear();
  clear_counter_moves();
  init_search_stack(ss);
  IterationInfo[1].value = IterationInfo[1].speculatedValue = Rml.get_move_score(0);
  // The line just printed is the result until an iteration prints another.
  ss[0].pv[0] = Rml.get_move(0);
  ss[0].pv[1] = MOVE_NONE;

  EasyMove = Rml.scan_for_easy_move();

  // The scored root list is the search of depth 1; each iteration searches
  // one ply deeper.
  Iteration = 1;
  while (MaxDepth == 0 || Iteration < MaxDepth) {
    Rml.sort();
    Iteration++;
    PreviousSelDepth = sel_depth();
    clear_sel_depth();
    BestMoveChangesByIteration[Iteration] = 0;
    if (Iteration <= 5) ExtraSearchTime = 0;

    send("info depth " + std::to_string(Iteration) + "\n");

    Value alpha = -VALUE_INFINITE, beta = VALUE_INFINITE;
    if (MultiPV == 1 && Iteration >= 6 && std::abs(IterationInfo[Iteration - 1].value) < VALUE_KNOWN_WIN) {
      int prevDelta1 =
          IterationInfo[Iteration - 1].speculatedValue - IterationInfo[Iteration - 2].speculatedValue;
      int prevDelta2 =
          IterationInfo[Iteration - 2].speculatedValue - IterationInfo[Iteration - 3].speculatedValue;
      int delta = std::max(std::abs(prevDelta2) + 2 * std::abs(prevDelta1), 40);
      Value v = IterationInfo[Iteration - 1].value;
      alpha = std::max(v - delta, -VALUE_INFINITE);
      beta = std::min(v + delta, VALUE_INFINITE);
    }

    Value value = root_search(p, ss, Rml, alpha, beta);

    TT.insert_pv(p, ss[0].pv);

    if (AbortSearch) break;

    int delta = value - IterationInfo[Iteration - 1].value;
    int speculated;
    bool failHigh = value >= beta, failLow = !failHigh && value <= alpha;
    if (failHigh) {
      BestMoveChangesByIteration[Iteration] += 2;
      speculated = value + delta;
    } else if (failLow) {
      BestMoveChangesByIteration[Iteration] += 3;
      speculated = value + delta;
    } else
      speculated = value;
    speculated = std::max(-int(VALUE_INFINITE), std::min(int(VALUE_INFINITE), speculated));
    IterationInfo[Iteration].value = value;
    IterationInfo[Iteration].speculatedValue = Value(speculated);

    if (ss[0].pv[0] != EasyMove) EasyMove = MOVE_NONE;
    Problem = false;

    if (!InfiniteSearch) {
      bool stopSearch = false;
      if (Iteration >= 6 && Rml.move_count() == 1) stopSearch = true;
      if (Iteration >= 6 && std::abs(IterationInfo[Iteration].value) >= MateThreshold &&
          std::abs(IterationInfo[Iteration - 1].value) >= MateThreshold)
        stopSearch = true;
      int64_t nodes = nodes_searched();
      if (Iteration >= 8 && !failHigh && !failLow && EasyMove == ss[0].pv[0] &&
          ((Rml.get_move_cumulative_nodes(0) > nodes * 85 / 100 &&
            current_search_time() > MaxSearchTime / 16) ||
           (Rml.get_move_cumulative_nodes(0) > nodes * 98 / 100 &&
            current_search_time() > MaxSearchTime / 32)))
        stopSearch = true;
      if (Iteration >= 6 && Iteration <= 50)
        ExtraSearchTime = BestMoveChangesByIteration[Iteration] * (MaxSearchTime / 2) +
                          BestMoveChangesByIteration[Iteration - 1] * (MaxSearchTime / 3);
      if (int64_t(current_search_time()) > (int64_t(MaxSearchTime) + ExtraSearchTime) * 80 / 128)
        stopSearch = true;
      if (stopSearch) {
        if (PonderSearch)
          StopOnPonderhit = true;
        else
          break;
      }
    }

    if (Iteration >= PLY_MAX) break;
  }

  // The answer is the line printed last as the best, ss[0].pv: with MultiPV
  // its "multipv 1" line. Ranking the root list again would mix in scores
  // of the iteration before, from moves a stopped iteration did not reach.

  if (PonderSearch || (WaitForStop && !AbortSearch))
    wait_for_command();
  else
    send(final_info_line());

  if (SkillLevel < FullStrength) play_skill_choice(p, ss[0].pv);

  std::string best = "bestmove " + move_to_string(ss[0].pv[0]);
  if (ss[0].pv[1] != MOVE_NONE) best += " ponder " + move_to_string(ss[0].pv[1]);
  send(best + "\n");

  if (UseLogFile) write_log_summary(p, ss[0].pv[0], ss[0].pv[1]);
}

}  // namespace

TimeBudget allocate_time(int myTime, int myIncrement, int movesToGo, bool ponder) {
  int64_t t = std::max(myTime, 0), inc = std::max(myIncrement, 0), mtg = std::max(movesToGo, 0);
  int64_t maxT, absT;
  if (mtg == 0) {
    // A fixed share of the clock a move at most, so that a run of hard
    // moves (fail lows run to this limit) leaves most of the clock; below
    // the point where the increment pays for that share, the increment.
    maxT = t / SuddenDeathMoves + inc;
    absT = std::max(t * SuddenDeathMaxPerMille / 1000, std::min(inc, t / 2));
    // Near the reserve the limit is half the increment, so the clock climbs
    // back to the reserve plus two increments instead of shrinking to a few
    // increments, where one late reply of the machine loses on time.
    absT = std::min(absT, std::max<int64_t>(0, t - ClockReserve) / 4 + inc / 2);
  } else {
    // An even share of the clock, with a few moves in reserve: spent as
    // given, every move to the control gets the same time and the reserve
    // is left at the control.
    maxT = t / (mtg + MovesToGoReserveMoves) + inc;
    absT = std::min(maxT * MovesToGoMaxBudgets, t / 2 + inc);
  }
  if (ponder) maxT += maxT / 4;
  maxT = std::min(maxT, absT);

  int64_t cap = t - std::min<int64_t>(TimeSafetyMargin, t / 2);
  maxT = std::max<int64_t>(0, std::min(maxT, cap));
  absT = std::max<int64_t>(0, std::min(absT, cap));
  return TimeBudget{int(maxT), int(absT)};
}

void read_search_options() {
  MultiPV = get_option_value_int_in_range("MultiPV");
  CheckExtension[0] = Depth(get_option_value_int_in_range("Check Extension (non-PV nodes)"));
  CheckExtension[1] = Depth(get_option_value_int_in_range("Check Extension (PV nodes)"));
  SingleReplyExtension[0] = Depth(get_option_value_int_in_range("Single Reply Extension (non-PV nodes)"));
  SingleReplyExtension[1] = Depth(get_option_value_int_in_range("Single Reply Extension (PV nodes)"));
  PawnPushTo7thExtension[0] =
      Depth(get_option_value_int_in_range("Pawn Push to 7th Extension (non-PV nodes)"));
  PawnPushTo7thExtension[1] = Depth(get_option_value_int_in_range("Pawn Push to 7th Extension (PV nodes)"));
  PassedPawnExtension[0] = Depth(get_option_value_int_in_range("Passed Pawn Extension (non-PV nodes)"));
  PassedPawnExtension[1] = Depth(get_option_value_int_in_range("Passed Pawn Extension (PV nodes)"));
  PawnEndgameExtension[0] = Depth(get_option_value_int_in_range("Pawn Endgame Extension (non-PV nodes)"));
  PawnEndgameExtension[1] = Depth(get_option_value_int_in_range("Pawn Endgame Extension (PV nodes)"));
  MateThreatExtension[0] = Depth(get_option_value_int_in_range("Mate Threat Extension (non-PV nodes)"));
  MateThreatExtension[1] = Depth(get_option_value_int_in_range("Mate Threat Extension (PV nodes)"));
  LMRPVMoves = get_option_value_int_in_range("Full Depth Moves (PV nodes)") + 1;
  LMRNonPVMoves = get_option_value_int_in_range("Full Depth Moves (non-PV nodes)") + 1;
  ThreatDepth = get_option_value_int_in_range("Threat Depth") * OnePly;
  Chess960 = get_option_value_bool("UCI_Chess960");
  ShowCurrentLine = get_option_value_bool("UCI_ShowCurrLine");
  UseLogFile = get_option_value_bool("Use Search Log");
  MinimumSplitDepth = get_option_value_int_in_range("Minimum Split Depth") * OnePly;
  MaxThreadsPerSplitPoint = get_option_value_int_in_range("Maximum Number of Threads per Split Point");
}

void forget_earlier_searches() {
  H.clear();
  clear_counter_moves();
}

void update_table_from_options() {
  const unsigned mb = unsigned(get_option_value_int_in_range("Hash"));
  if (TT.set_size(mb) == TABLE_REFUSED) {
    // The engine goes on with the table it has; the GUI hears why.
    const std::string failed = "Failed to allocate " + std::to_string(mb) + " MB for transposition table.";
    std::cerr << failed << std::endl;
    send("info string " + failed + "\ninfo string Transposition table of " + std::to_string(TT.size_mb()) +
         " MB in use.\n");
  }
  if (button_was_pressed("Clear Hash")) TT.clear();
}

Depth root_depth_excess() { return Depth(RootDepthExcess.load()); }

TimeBudget last_time_budget() { return TimeBudget{MaxSearchTime, AbsoluteMaxSearchTime}; }

bool search_is_aborted() { return AbortSearch; }

bool poll_while_waiting(bool due) {
  if (!due && (MaxNodes == 0 || nodes_searched() < int64_t(MaxNodes))) return false;
  poll();
  return true;
}

void note_ply1_reply(int ply, Value value) {
  if (ply == 1 && Iteration >= 2 && -value <= IterationInfo[Iteration - 1].value - ProblemMargin)
    Problem = true;
}

bool search_move(Position& pos, SearchStack ss[], const NodeFrame& f, Move move, int moveCount,
                 bool singleReply, Value beta, Value* value, int threadID) {
  const int ply = f.ply;
  const Depth depth = f.depth;
  bool moveIsCheck = pos.move_is_check(move, f.dcCandidates);
  bool moveIsCapture = pos.move_is_capture(move);
  bool dangerous;
  Depth ext = extension(pos, move, false, moveIsCapture, moveIsCheck, singleReply, f.mateThreat, &dangerous);
  if (move == f.singularMove) {
    ext = OnePly;
    dangerous = true;
  }
  Depth newDepth = depth - OnePly + ext;

  if (f.useFutilityPruning && !dangerous && !moveIsCapture && !move_is_promotion(move)) {
    if (moveCount > LateMoveCounts[f.improving][int(depth) / int(OnePly)] && !move_is_castle(move)) {
      *value = -VALUE_INFINITE;
      return false;
    }
    if (moveCount >= int(depth) + 2 && ok_to_prune(pos, move, ss[ply].threatMove, depth)) {
      *value = -VALUE_INFINITE;
      return false;
    }
    if (f.approximateEval < beta && f.futilityValue < beta) {
      *value = f.futilityValue;
      return false;
    }
  }

  StateInfo st;
  pos.do_move(move, st, f.dcCandidates);
  Value v;
  if (depth >= 3 * OnePly && moveCount >= LMRNonPVMoves && !dangerous && !moveIsCapture &&
      !move_is_promotion(move) && !move_is_castle(move) && !move_is_killer(move, ss[ply])) {
    ss[ply].reduction = reduction(false, depth, moveCount);
    v = -search(pos, ss, -(beta - 1), newDepth - ss[ply].reduction, ply + 1, true, threadID);
  } else
    v = beta;
  if (v >= beta) {
    ss[ply].reduction = DEPTH_ZERO;
    v = -search(pos, ss, -(beta - 1), newDepth, ply + 1, true, threadID);
  }
  pos.undo_move(move);
  *value = v;
  return true;
}

Value search_pv_move(Position& pos, SearchStack ss[], const NodeFrame& f, Move move, int moveCount,
                     bool singleReply, Value alpha, Value beta, int threadID) {
  const int ply = f.ply;
  const Depth depth = f.depth;
  bool moveIsCheck = pos.move_is_check(move, f.dcCandidates);
  bool moveIsCapture = pos.move_is_capture(move);
  bool dangerous;
  Depth ext = extension(pos, move, true, moveIsCapture, moveIsCheck, singleReply, f.mateThreat, &dangerous);
  if (move == f.singularMove) {
    ext = OnePly;
    dangerous = true;
  }
  Depth newDepth = depth - OnePly + ext;

  StateInfo st;
  pos.do_move(move, st, f.dcCandidates);
  Value value;
  if (moveCount == 1)
    value = -search_pv(pos, ss, -beta, -alpha, newDepth, ply + 1, threadID);
  else {
    if (depth >= 3 * OnePly && moveCount >= LMRPVMoves && !dangerous && !moveIsCapture &&
        !move_is_promotion(move) && !move_is_castle(move) && !move_is_killer(move, ss[ply])) {
      ss[ply].reduction = reduction(true, depth, moveCount);
      value = -search(pos, ss, -alpha, newDepth - ss[ply].reduction, ply + 1, true, threadID);
    } else
      value = alpha + 1;
    if (value > alpha) {
      ss[ply].reduction = DEPTH_ZERO;
      value = -search(pos, ss, -alpha, newDepth, ply + 1, true, threadID);
      if (value > alpha) {
        if (ply == 1 && RootMoveNumber == 1)
          Threads[threadID].failHighPly1.store(true, std::memory_order_relaxed);
        value = -search_pv(pos, ss, -beta, -alpha, newDepth, ply + 1, threadID);
        Threads[threadID].failHighPly1.store(false, std::memory_order_relaxed);
      }
    }
  }
  pos.undo_move(move);
  return value;
}

void tally_root_move(int threadID) {
  Thread& t = Threads[threadID];
  uint64_t nodes = t.nodes.load(std::memory_order_relaxed);
  uint64_t cutoffs[2] = {t.betaCutOffs[WHITE].load(std::memory_order_relaxed),
                         t.betaCutOffs[BLACK].load(std::memory_order_relaxed)};
  int rootMove = t.rootMove.load(std::memory_order_relaxed);
  if (rootMove >= 0) {
    RootTally& r = RootTallies[rootMove];
    r.nodes.fetch_add(int64_t(nodes - t.talliedNodes), std::memory_order_relaxed);
    for (Color side : {WHITE, BLACK})
      r.cutoffs[side].fetch_add(int64_t(cutoffs[side] - t.talliedCutOffs[side]), std::memory_order_relaxed);
  }
  t.talliedNodes = nodes;
  for (Color side : {WHITE, BLACK}) t.talliedCutOffs[side] = cutoffs[side];
}

bool search_shared_root_move(Position& pos, SearchStack ss[], SplitPoint* sp, int i, int threadID) {
  RootMoveNumber = std::max(RootMoveNumber.load(std::memory_order_relaxed), i + 1);
  Threads[threadID].failHighRoot.store(false, std::memory_order_relaxed);
  start_root_count(i, threadID);
  Value beta = Value(sp->beta.load(std::memory_order_relaxed));
  Value value = search_root_move(pos, ss, i, Value(sp->alpha.load(std::memory_order_relaxed)), beta, threadID,
                                 &sp->alpha);
  RootCounts counts = end_root_count(i, threadID);
  Threads[threadID].rootMove.store(sp->rootMove, std::memory_order_relaxed);
  if (AbortSearch || thread_should_stop(threadID)) return false;

  std::lock_guard<Lock> guard(RootLock);
  // A fail high of another root move may have ended the root meanwhile.
  if (AbortSearch || thread_should_stop(threadID)) return false;
  Value alpha = Value(sp->alpha.load(std::memory_order_relaxed));
  record_root_move(pos, ss, sp->parentSstack, i, value, alpha, beta, counts);
  sp->alpha.store(alpha, std::memory_order_relaxed);
  if (alpha >= beta) stop_root_split(sp, threadID);
  return true;
}

Value qsearch_stopped_after(Position& pos, Value alpha, Value beta, int pollNodes) {
  static SearchStack ss[PLY_MAX_PLUS_2];
  std::memset(static_cast<void*>(ss), 0, sizeof(ss));
  init_search_stack(ss);
  read_search_options();
  Threads[0].nodes.store(0, std::memory_order_relaxed);
  Threads[0].stop = false;
  SearchStartTime = get_system_time() - 10;
  ExactMaxTime = 1;
  PonderSearch = InfiniteSearch = false;
  AbortSearch = Quit = false;
  Iteration = 1;
  NodesSincePoll = 0;
  NodesBetweenPolls = pollNodes;
  Value v = qsearch(pos, ss, alpha, beta, DEPTH_ZERO, 1, 0);
  AbortSearch = Quit = false;
  ExactMaxTime = 0;
  return v;
}

bool EndOfInputIsQuit = true;

int start_search_threads(int wanted) {
  // What the platform runs at most is no failure; what the memory refused
  // is. A count refused once is not tried again (as a refused "Hash"): the
  // threads it gave instead are used.
  static int refused = 0, given = 0;
  int possible = std::max(1, std::min({wanted, THREAD_MAX, max_search_threads()}));
  int target = possible == refused ? given : possible;
  int n = create_threads(target);
  if (n != ActiveThreads) n = std::max(1, init_eval(n));
  if (n < target) {
    refused = possible;
    given = n;
    send("info string " + std::to_string(n) + " of " + std::to_string(possible) +
         " search threads in use: no memory for more.\n");
  } else if (target == possible)
    refused = 0;
  ActiveThreads = n;
  return n;
}

bool think(const Position& pos, bool infinite, bool ponder, int side_to_move, int time[], int increment[],
           int movesToGo, int maxDepth, int maxNodes, int maxTime, Move searchMoves[]) {
  // The opening book answers a search that is to end on its own, unless the
  // GUI restricted the root moves.
  if (!infinite && !ponder && searchMoves[0] == MOVE_NONE && get_option_value_bool("OwnBook")) {
    std::string bookFile = get_option_value_string("Book File");
    if (OpeningBook.file_name() != bookFile) OpeningBook.open(bookFile);
    Move bookMove = OpeningBook.get_move(pos);
    if (bookMove != MOVE_NONE) {
      send("bestmove " + move_to_string(bookMove) + "\n");
      return true;
    }
  }

  // The command loop has sized and cleared the table already; this is for
  // callers that set the options directly (the benchmark). Either way it
  // happens before the clock starts.
  update_table_from_options();

  SearchStartTime = get_system_time();
  PonderSearch = ponder;
  InfiniteSearch = infinite;
  for (int i = 0; i < THREAD_MAX; i++) {
    Threads[i].nodes.store(0, std::memory_order_relaxed);
    Threads[i].talliedNodes = 0;
    for (Color side : {WHITE, BLACK})
      Threads[i].talliedCutOffs[side] = Threads[i].betaCutOffs[side].load(std::memory_order_relaxed);
    Threads[i].rootMove = -1;
    Threads[i].failHighPly1 = false;
    Threads[i].failHighRoot = false;
    Threads[i].printCurrentLine = false;
  }
  Threads[0].idle = false;
  Threads[0].stop = false;
  NodesSincePoll = 0;
  StopOnPonderhit = AbortSearch = Quit = false;
  FailLow = Problem = false;
  RootDepthExcess = -int(DEPTH_MAX);
  ExactMaxTime = std::max(maxTime, 0);

  bool ponderOption = get_option_value_bool("Ponder");
  read_search_options();
  // Binary: the log has the same bytes on every system.
  if (UseLogFile)
    LogFile.open(file_path(get_option_value_string("Search Log Filename")),
                 std::ios::out | std::ios::app | std::ios::binary);

  read_weights(pos.side_to_move());

  int newThreads = start_search_threads(get_option_value_int_in_range("Threads"));
  if (newThreads >= ManyThreadsMin && option_is_default("Maximum Number of Threads per Split Point"))
    MaxThreadsPerSplitPoint = ManyThreadsPerSplitPoint;
  wake_helpers(newThreads);

  int myTime = std::max(time[side_to_move], 0);
  int myIncrement = std::max(increment[side_to_move], 0);
  TimeBudget budget = allocate_time(myTime, myIncrement, movesToGo, ponderOption);
  MaxSearchTime = budget.maxSearchTime;
  AbsoluteMaxSearchTime = budget.absoluteMaxSearchTime;

  // A node or depth limit with no clock searches until that limit; with a
  // clock, the clock still rules.
  MaxDepth = std::max(maxDepth, 0);
  MaxNodes = std::max(maxNodes, 0);
  if ((MaxDepth != 0 || MaxNodes != 0) && myTime == 0) InfiniteSearch = true;
  ClockGiven = myTime > 0;
  WaitForStop = infinite && ExactMaxTime == 0 && MaxDepth == 0 && MaxNodes == 0;
  start_skill_level();
  if (MaxNodes != 0)
    // Thread 0 counts only its own nodes between polls; with several
    // threads the limit is checked as often in nodes of all of them.
    NodesBetweenPolls = std::max(1, std::min(MaxNodes, PollNodesLong) / newThreads);
  else
    NodesBetweenPolls = myTime > 0 && myTime < 1000       ? PollNodesShort
                        : myTime >= 1000 && myTime < 5000 ? PollNodesMedium
                                                          : PollNodesLong;
  NodesBetweenPolls = std::min(NodesBetweenPolls, PollNodesMax);

  if (UseLogFile)
    LogFile << "Searching: " << pos.to_fen() << "\n"
            << "infinite: " << infinite << " ponder: " << ponder << " time: " << myTime
            << " increment: " << myIncrement << " moves to go: " << movesToGo << std::endl;

  id_loop(pos, searchMoves);

  if (UseLogFile) LogFile.close();
  end_of_search();
  Threads[0].idle = true;
  return !Quit;
}
