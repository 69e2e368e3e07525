#include "engine_setup.h"

#include <gtest/gtest.h>

#include "bitbase.h"
#include "bitboard.h"
#include "direction.h"
#include "evaluate.h"
#include "mersenne.h"
#include "position.h"
#include "ucioption.h"

void ensure_engine_initialized() {
  static bool done = false;
  if (done) return;
  done = true;

  // The same order as the engine's own start-up, so keys match the program's.
  init_mersenne();
  init_direction_table();
  init_bitboards();
  init_uci_options();
  Position::init_zobrist();
  Position::init_piece_square_tables();
  init_eval(1);
  init_bitbases();
}

namespace {

// Every test of the program can rely on the tables being built.
class EngineSetupEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ensure_engine_initialized(); }
};

const ::testing::Environment* const engineSetup =
    ::testing::AddGlobalTestEnvironment(new EngineSetupEnvironment);

}  // namespace
