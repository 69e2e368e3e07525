/*
 * Brings the engine's tables up before the tests run and builds positions, move tree counts and
 * random games on top of them. The global environment covers the tests, while position_from_fen
 * asks for the start-up itself and so also works earlier, during static initialization.
 */
#include "engine_setup.h"

#include <gtest/gtest.h>

#include <random>

#include "application.h"
#include "movegen.h"

void ensure_engine_initialized() { Application::initialize(); }

Position position_from_fen(const std::string& fen) {
  ensure_engine_initialized();
  Position pos;
  EXPECT_TRUE(pos.from_fen(fen)) << "refused FEN: " << fen;
  return pos;
}

namespace {

// Needs a depth of at least 1; perft answers depth 0 itself.
template <bool Bulk>
uint64_t perft_below(Position& pos, int depth) {
  MoveStack mlist[MaxMovesPerPosition];
  MoveStack* last = generate_moves(pos, mlist);
  if (Bulk && depth == 1) return uint64_t(last - mlist);

  uint64_t leaves = 0;
  // One state serves all moves of a level, as each is undone before the next is made.
  StateInfo st;
  const Bitboard dc = pos.discovered_check_candidates(pos.side_to_move());
  for (MoveStack* cur = mlist; cur != last; ++cur) {
    pos.do_move(cur->move, st, dc);
    leaves += depth == 1 ? 1 : perft_below<Bulk>(pos, depth - 1);
    pos.undo_move(cur->move);
  }
  return leaves;
}

// Every test of the program can rely on the tables being built.
class EngineSetupEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ensure_engine_initialized(); }
};

// The variable exists only so that registration happens before main; googletest owns and deletes
// the object.
const ::testing::Environment* const engineSetup =
    ::testing::AddGlobalTestEnvironment(new EngineSetupEnvironment);

}  // namespace

uint64_t perft(Position& pos, int depth, bool bulk) {
  if (depth == 0) return 1;
  return bulk ? perft_below<true>(pos, depth) : perft_below<false>(pos, depth);
}

std::vector<std::string> playout_fens(const std::string& start, uint32_t seed, int games, int plies) {
  return playout_fens(std::vector<std::string>{start}, seed, games, plies);
}

std::vector<std::string> playout_fens(const std::vector<std::string>& starts, uint32_t seed, int games,
                                      int plies) {
  std::vector<std::string> fens;
  std::mt19937 rng(seed);
  for (int g = 0; g < games; g++) {
    Position pos = position_from_fen(starts[g % starts.size()]);
    // Moves are never undone here, so each ply needs its own state, in a vector that does not grow
    // during the game.
    std::vector<StateInfo> states(plies);
    for (int ply = 0; ply < plies; ply++) {
      fens.push_back(pos.to_fen());
      MoveStack ml[MaxMovesPerPosition];
      int n = int(generate_moves(pos, ml) - ml);
      if (n == 0) break;
      // The remainder, unlike a standard distribution, gives the same games for a seed with every
      // library.
      pos.do_move(ml[rng() % n].move, states[ply]);
    }
  }
  return fens;
}
