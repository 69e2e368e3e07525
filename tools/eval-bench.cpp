// tarnwick-eval-bench: how fast the static evaluation runs.
//
// Usage: tarnwick-eval-bench [ROUNDS]
//
// Walks every line of a few plies from a fixed set of middle-game positions
// in depth-first order (the order a search meets positions in, so the
// material and pawn tables see a realistic stream of keys) and evaluates
// every node, ROUNDS times (default 3), with the weights of the default
// options. The same walk without evaluation is timed too, and its time is
// taken off, so the figure is evaluations per second of evaluate alone. The
// share of material and pawn table hits is counted by replaying the keys
// against tables of the same size and slot rule.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "application.h"
#include "evaluate.h"
#include "material.h"
#include "movegen.h"
#include "pawns.h"
#include "position.h"

namespace {

const char* const MiddleGames[] = {
    "r1b2rk1/pp1n1ppp/2p1p3/q7/1bPP4/2N2N2/PP1BQPPP/R3KB1R w KQ - 0 10",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1bq1rk1/ppp2ppp/2n5/3np1N1/2B5/8/PPPP1PPP/RNBQ1RK1 w - - 0 8",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1Q1PPP/R3KB1R w KQ - 0 9",
    "2kr3r/ppp2ppp/2n1b3/2b1P3/4N3/5N2/PPP2PPP/R1B1KB1R w KQ - 0 10",
    "r1bqr1k1/pp1nbppp/2p2n2/3p2B1/3P4/2NBPN2/PPQ2PPP/R3K2R w KQ - 0 10",
    "2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1PNBPN2/PB3PPP/2RQ1RK1 w - - 0 12",
};
const int WalkDepth = 3;

// Replays keys against a direct-mapped table of the engine's size.
struct KeyReplay {
  explicit KeyReplay(unsigned size) : keys(size, ~Key(0)), filled(size, false) {}
  void probe(Key key) {
    unsigned slot = uint32_t(key) & (unsigned(keys.size()) - 1);
    if (filled[slot] && keys[slot] == key)
      hits++;
    else {
      keys[slot] = key;
      filled[slot] = true;
    }
    probes++;
  }
  double share() const { return probes ? double(hits) / double(probes) : 0; }
  std::vector<Key> keys;
  std::vector<bool> filled;
  unsigned long long hits = 0, probes = 0;
};

struct Walk {
  bool evaluateNodes;
  KeyReplay* material;
  KeyReplay* pawns;
  unsigned long long nodes = 0;
  long long checksum = 0;

  void run(Position& pos, int depth) {
    nodes++;
    if (evaluateNodes) {
      EvalInfo ei;
      checksum += evaluate(pos, ei, 0);
    }
    if (material) {
      material->probe(pos.get_material_key());
      MaterialInfo* mi = material_table(0)->get_material_info(pos);
      if (!mi->specialized_eval_exists()) pawns->probe(pos.get_pawn_key());
    }
    if (depth == 0) return;
    MoveStack ml[MaxMovesPerPosition];
    MoveStack* last = generate_moves(pos, ml);
    for (MoveStack* cur = ml; cur != last; cur++) {
      StateInfo st;
      pos.do_move(cur->move, st);
      run(pos, depth - 1);
      pos.undo_move(cur->move);
    }
  }
};

double timed_walk(Walk& w, const std::vector<Position>& roots, int rounds) {
  auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; r++)
    for (const Position& root : roots) {
      Position pos(root);
      w.run(pos, WalkDepth);
    }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char* argv[]) {
  Application::initialize();
  int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  if (rounds <= 0) {
    std::fprintf(stderr, "usage: tarnwick-eval-bench [ROUNDS]\n");
    return 1;
  }
  read_weights(WHITE);

  std::vector<Position> roots;
  for (const char* fen : MiddleGames) {
    roots.emplace_back();
    if (!roots.back().from_fen(fen)) return 1;
  }

  // Warm-up, then the walk alone, then the walk with evaluation.
  Walk warm{true, nullptr, nullptr};
  timed_walk(warm, roots, 1);
  Walk bare{false, nullptr, nullptr};
  double bareSeconds = timed_walk(bare, roots, rounds);
  Walk full{true, nullptr, nullptr};
  double fullSeconds = timed_walk(full, roots, rounds);
  double evalSeconds = fullSeconds - bareSeconds;

  KeyReplay material(MaterialTableSize), pawns(PawnTableSize);
  Walk replay{false, &material, &pawns};
  timed_walk(replay, roots, rounds);

  std::printf("%zu positions walked %d plies deep, %d rounds: %llu evaluations\n", roots.size(), WalkDepth,
              rounds, full.nodes);
  std::printf("walk with evaluation %.3f s, without %.3f s\n", fullSeconds, bareSeconds);
  std::printf("evaluate: %.2f M evaluations/s (%.0f ns each)\n", full.nodes / evalSeconds / 1e6,
              evalSeconds / full.nodes * 1e9);
  std::printf("material table hits %.2f %% of %llu probes, pawn table hits %.2f %% of %llu probes\n",
              100 * material.share(), material.probes, 100 * pawns.share(), pawns.probes);
  std::printf("checksum %lld\n", full.checksum);
  return 0;
}
