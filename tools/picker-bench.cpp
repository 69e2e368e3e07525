// tarnwick-picker-bench: how fast the move picker hands out moves.
//
// Usage: tarnwick-picker-bench [ROUNDS]
//
// Over a fixed set of positions (a few well-known middle games and the
// positions of seeded random games), drains a picker per position and kind
// of node ROUNDS times (default 200) and reports the moves handed out per
// second: main-search nodes without and with a table move and killers, and
// quiescence nodes with and without quiet checks. The positions and the
// moves handed out are the same in every run, so only the time varies.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "application.h"
#include "history.h"
#include "movegen.h"
#include "movepick.h"
#include "position.h"
#include "search.h"

namespace {

const char* const FixedFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
};
const uint32_t PlayoutSeed = 4242;
const int PlayoutGames = 20;
const int PlayoutPlies = 80;

struct Node {
  std::string fen;
  Move ttMove;
  Move killer;
};

std::vector<Node> bench_positions() {
  std::vector<std::string> fens(std::begin(FixedFens), std::end(FixedFens));
  std::mt19937 rng(PlayoutSeed);
  for (int g = 0; g < PlayoutGames; g++) {
    Position pos;
    pos.from_fen(FixedFens[0]);
    std::vector<StateInfo> states(PlayoutPlies);
    for (int ply = 0; ply < PlayoutPlies; ply++) {
      fens.push_back(pos.to_fen());
      MoveStack ml[MaxMovesPerPosition];
      int n = int(generate_moves(pos, ml) - ml);
      if (n == 0) break;
      pos.do_move(ml[rng() % n].move, states[ply]);
    }
  }
  // A table move and a quiet killer where the position has them.
  std::vector<Node> nodes;
  for (const std::string& fen : fens) {
    Position pos;
    pos.from_fen(fen);  // every FEN is the engine's own
    MoveStack ml[MaxMovesPerPosition];
    MoveStack* last = generate_moves(pos, ml);
    Node node{fen, MOVE_NONE, MOVE_NONE};
    for (MoveStack* cur = ml; cur != last; cur++) {
      if (node.ttMove == MOVE_NONE) node.ttMove = cur->move;
      if (!pos.move_is_capture(cur->move) && !move_is_promotion(cur->move) && cur->move != node.ttMove)
        node.killer = cur->move;
    }
    nodes.push_back(node);
  }
  return nodes;
}

struct Kind {
  const char* name;
  int depth;
  bool withHints;
};

}  // namespace

int main(int argc, char* argv[]) {
  Application::initialize();
  int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
  if (rounds <= 0) {
    std::fprintf(stderr, "usage: tarnwick-picker-bench [ROUNDS]\n");
    return 1;
  }

  std::vector<Node> nodes = bench_positions();
  std::vector<std::unique_ptr<Position>> positions;
  for (const Node& n : nodes) {
    positions.push_back(std::make_unique<Position>());
    positions.back()->from_fen(n.fen);
  }
  auto history = std::make_unique<History>();

  const Kind kinds[] = {{"main search", 6, false},
                        {"main search, table move and killer", 6, true},
                        {"quiescence with checks", 0, true},
                        {"quiescence without checks", -2, true}};

  std::printf("%zu positions, %d rounds\n", nodes.size(), rounds);
  uint64_t totalMoves = 0;
  double totalSeconds = 0;
  for (const Kind& kind : kinds) {
    uint64_t handedOut = 0;
    auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; r++)
      for (size_t i = 0; i < nodes.size(); i++) {
        SearchStack ss;
        ss.initKillers();
        ss.killers[0] = kind.withHints ? nodes[i].killer : MOVE_NONE;
        MovePicker mp(*positions[i], kind.withHints ? nodes[i].ttMove : MOVE_NONE, Depth(kind.depth),
                      *history, &ss);
        while (mp.get_next_move() != MOVE_NONE) handedOut++;
      }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-36s %10llu moves %8.3f s %8.2f M moves/s\n", kind.name, (unsigned long long)handedOut,
                seconds, handedOut / seconds / 1e6);
    totalMoves += handedOut;
    totalSeconds += seconds;
  }
  std::printf("%-36s %10llu moves %8.3f s %8.2f M moves/s\n", "all", (unsigned long long)totalMoves,
              totalSeconds, totalMoves / totalSeconds / 1e6);
  return 0;
}
