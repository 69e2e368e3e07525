// The evaluation: the worked rules of piece activity, king safety, passed
// pawns and space on small positions, the weights and their options, the
// king-danger table, the per-thread tables, clamping, and colour symmetry
// over positions from random games (standard chess and Chess960).
#include "evaluate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine_setup.h"
#include "evalweights.h"
#include "material.h"
#include "movegen.h"
#include "pawns.h"
#include "position.h"
#include "ucioption.h"

namespace {

const int GrainSizeForTest = 8;

const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Two queens, two knights, a rook and a bishop around the black king.
const char* CrushingAttackFen = "R2r4/1NNq1R2/4p3/6kp/8/8/2Q1BQ2/1B2K3 w - - 0 1";

const char* const WeightOptions[] = {"Mobility (Middle Game)",
                                     "Mobility (Endgame)",
                                     "Pawn Structure (Middle Game)",
                                     "Pawn Structure (Endgame)",
                                     "Passed Pawns (Middle Game)",
                                     "Passed Pawns (Endgame)",
                                     "Space",
                                     "Aggressiveness",
                                     "Cowardice"};

// Every option read_weights reads, back at its default.
void reset_options() {
  for (const char* n : WeightOptions) set_option_value(n, "100");
  set_option_value("King Safety Curve", "Quadratic");
  set_option_value("King Safety Coefficient", "40");
  set_option_value("King Safety X Intercept", "0");
  set_option_value("King Safety Max Slope", "50");
  set_option_value("King Safety Max Value", "750");
  set_option_value("Queen Contact Check Bonus", "3");
  set_option_value("Queen Check Bonus", "2");
  set_option_value("Rook Check Bonus", "1");
  set_option_value("Bishop Check Bonus", "1");
  set_option_value("Knight Check Bonus", "1");
  set_option_value("Discovered Check Bonus", "3");
  set_option_value("Mate Threat Bonus", "3");
  set_option_value("UCI_AnalyseMode", "false");
}

// Every weight option (and so every king danger) at 0.
void zero_weights(Color us = WHITE) {
  reset_options();
  for (const char* n : WeightOptions) set_option_value(n, "0");
  read_weights(us);
}

Position from_fen(const std::string& fen) {
  Position pos;
  EXPECT_TRUE(pos.from_fen(fen)) << fen;
  return pos;
}

// The shelter part of the middle-game score, as evaluate adds it.
int shelter_part(const Position& pos, PawnInfo* pi) {
  int s = 0;
  for (Color c = WHITE; c <= BLACK; c++) {
    Square ksq = pos.king_square(c);
    if (relative_rank(c, ksq) <= RANK_4) s += (c == WHITE ? 1 : -1) * pi->get_king_shelter(pos, c, ksq);
  }
  return s;
}

// With every weight at 0: what the piece rules, the race and the bishop
// penalties add on top of the incremental values, the imbalance and the
// shelters (the positions below have no pawn storm).
struct Terms {
  int mg, eg;
};
Terms unweighted_terms(const Position& pos) {
  EvalInfo ei;
  evaluate(pos, ei, 0);
  if (!ei.pi) {
    ADD_FAILURE() << pos.to_fen() << " has an endgame function";
    return {0, 0};
  }
  int base = ei.mi->material_value();
  return {ei.mgValue - pos.mg_value() - base - shelter_part(pos, ei.pi), ei.egValue - pos.eg_value() - base};
}

// Chess960 start positions: bishops on opposite colours, the king between
// the rooks; castling rights by rook files.
std::vector<std::string> chess960_starts(uint32_t seed, int count) {
  std::mt19937 rng(seed);
  std::vector<std::string> fens;
  while (int(fens.size()) < count) {
    std::string rank = "rnbqkbnr";
    std::shuffle(rank.begin(), rank.end(), rng);
    size_t b1 = rank.find('b'), b2 = rank.rfind('b'), r1 = rank.find('r'), r2 = rank.rfind('r'),
           k = rank.find('k');
    if ((b1 + b2) % 2 == 0 || k < r1 || k > r2) continue;
    std::string upper = rank;
    for (char& ch : upper) ch = char(std::toupper(ch));
    std::string rights = {char('A' + r2), char('A' + r1), char('a' + r2), char('a' + r1)};
    fens.push_back(rank + "/pppppppp/8/8/8/8/PPPPPPPP/" + upper + " w " + rights + " - 0 1");
  }
  return fens;
}

class EvaluateTest : public testing::Test {
 protected:
  void SetUp() override { ensure_engine_initialized(); }
  void TearDown() override {
    reset_options();
    read_weights(WHITE);
    Chess960 = false;
  }
};

// ---------------------------------------------------------------------------
// The worked rules, one case each, with every weight at 0 so that only the
// rule under test moves the score.

struct TermCase {
  const char* what;
  const char* fen;
  bool chess960;
  int mg, eg;
};

// The outpost bonus of a knight on d5 (35 with the weights as first set).
const int D5 = KnightOutpostBonus[SQ_D5];
// The open-file bonus of a rook (43 as first set).
const int OpenFile = RookOpenFileBonus;

const TermCase TermCases[] = {
    // Outposts: a knight on d5 backed by a c4 pawn, no black knight or light
    // bishop to challenge it: 2 x 35 + 17. With a black knight: 35 + 17.
    {"knight outpost, unchallenged", "4k3/8/8/3N4/2P5/8/8/4K3 w - - 0 1", false, 2 * D5 + D5 / 2, 2 * D5 + D5 / 2},
    {"knight outpost, challenged", "4k3/8/8/3N4/2P5/8/8/n3K3 w - - 0 1", false, D5 + D5 / 2, D5 + D5 / 2},
    {"knight outpost, undefended", "4k3/8/8/3N4/8/8/2P5/n3K3 w - - 0 1", false, D5, D5},
    {"knight outpost, a black pawn can chase it", "4k3/4p3/8/3N4/2P5/8/8/n3K3 w - - 0 1", false, 0, 0},
    // A rook shut in on h1 by king e1 and pawns f2-h2, mobility 2 (f1, g1):
    // 180 - 32 on the middle game, halved with the castling right; the black
    // rook on the open a-file gets 43.
    {"trapped rook", "r3k3/8/8/8/8/8/5PPP/4K2R w - - 0 1", false, -(TrappedRookPenalty - 32) - OpenFile, -OpenFile},
    {"trapped rook, may castle", "r3k3/8/8/8/8/8/5PPP/4K2R w K - 0 1", false,
     -(TrappedRookPenalty - 32) / 2 - OpenFile, -OpenFile},
    // Rook on the seventh (with the open a-file): only with the king on the
    // eighth rank (47 and 98 as first set).
    {"rook on the seventh", "6k1/R6p/8/8/8/8/7P/4K3 w - - 0 1", false, MidgameRookOn7thBonus + OpenFile,
     EndgameRookOn7thBonus + OpenFile},
    {"rook on the seventh, king not on the eighth", "8/R4pkp/8/8/8/8/7P/4K3 w - - 0 1", false, OpenFile, OpenFile},
    {"queen on the seventh", "6k1/Q6p/8/8/8/8/7P/4K3 w - - 0 1", false, MidgameQueenOn7thBonus,
     EndgameQueenOn7thBonus},
    // A bishop on a7 that took the b6 pawn's bait: b6 is defended by c7 and
    // b8 by the king (300 as first set).
    {"trapped bishop a7", "2k5/B1p5/1p6/8/8/8/8/4K3 w - - 0 1", false, -TrappedBishopA7H7Penalty,
     -TrappedBishopA7H7Penalty},
    {"bishop a7, b6 free to take", "2k5/B7/1p6/8/8/8/8/4K3 w - - 0 1", false, 0, 0},
    // Chess960 corner bishops behind their own b2 pawn.
    {"chess960 bishop a1, b3 occupied", "4k3/7p/8/8/8/1N6/1P6/B3K3 w - - 0 1", true, -200, -200},
    {"chess960 bishop a1, pawn c3", "4k3/8/8/8/8/2P5/1P6/B3K3 w - - 0 1", true, -100, -100},
    {"chess960 bishop a1", "4k3/8/8/8/8/8/1P6/B3K3 w - - 0 1", true, -50, -50},
    {"bishop a1 in standard chess", "4k3/8/8/8/8/8/1P6/B3K3 w - - 0 1", false, 0, 0},
    {"black chess960 bishop h8", "4k2b/6p1/8/8/8/8/8/4K3 w - - 0 1", true, 50, 50},
    // The race: with Black's king far away, White's b-pawn queens in three
    // (the h7 pawn is caught): 1280 - 64 x 3 as first set.
    {"race, one unstoppable pawn", "7K/7p/8/1P6/8/8/8/k7 w - - 0 1", false, 0, UnstoppablePawnValue - RaceMoveValue * 3},
    // Both queen: 5 plies against 8 gives White the race; against 6 plies
    // (one ply apart) nobody gets it.
    {"race, both, white sooner", "7K/8/8/1P4p1/8/8/8/k7 w - - 0 1", false, 0,
     UnstoppablePawnValue - RaceMoveValue * 2},
    {"race, both, one ply apart", "7K/8/8/1P6/6p1/8/8/k7 w - - 0 1", false, 0, 0},
};

TEST_F(EvaluateTest, WorkedRules) {
  zero_weights();
  for (const TermCase& c : TermCases) {
    Chess960 = c.chess960;
    Terms t = unweighted_terms(from_fen(c.fen));
    EXPECT_EQ(t.mg, c.mg) << c.what << ": " << c.fen;
    EXPECT_EQ(t.eg, c.eg) << c.what << ": " << c.fen;
  }
}

// The passed pawn bonuses by hand, one white pawn, passed-pawn weights at
// 100 % (256) so that each bonus is counted in full.
TEST_F(EvaluateTest, PassedPawnBonuses) {
  zero_weights();
  set_option_value("Passed Pawns (Middle Game)", "100");
  set_option_value("Passed Pawns (Endgame)", "100");
  read_weights(WHITE);
  // weight(100, 252) = 252 and weight(100, 259) = 259: bonus x w / 256.
  struct Case {
    const char* what;
    const char* fen;
    int mb, eb;
  } cases[] = {
      // Second rank: no middle-game bonus, eb = 10; third rank: eb = 20 (with
      // the weights as first set, in brackets from here on).
      {"second rank", "r3k3/8/8/8/8/8/3P4/R3K3 w - - 0 1", 0, PassedPawnEndgameBase},
      {"third rank", "r3k3/8/8/8/8/3P4/8/R3K3 w - - 0 1", 0, 2 * PassedPawnEndgameBase},
      // Seventh rank, r = 6, tr = 20: mb = 20 x 20, eb = 10 x 26 = 260; kings:
      // black f8 is 2 from d8, white e1 is 7 from d8 and 8 from the square
      // "d9" beyond the board: 20 x (6 x 2 - 3 x 7 - 8); d8 is covered by
      // Black only: 8 x 20; no white piece ahead: 20.
      {"seventh rank", "r4k2/3P4/8/8/8/8/8/R3K3 w - - 0 1", PassedPawnMidgameBonus * 20,
       PassedPawnEndgameBase * 26 +
           20 * (PassedPawnTheirKingDistance * 2 - PassedPawnOurKingDistance * 7 - PassedPawnOurKingDistance2 * 8) +
           PassedPawnBlockedUndefendedBonus * 20 + PassedPawnClearPathBonus * 20},
  };
  for (const Case& c : cases) {
    Terms t = unweighted_terms(from_fen(c.fen));
    // The rooks on the open a-file cancel.
    EXPECT_EQ(t.mg, c.mb * 252 / 256) << c.what;
    EXPECT_EQ(t.eg, c.eb * 259 / 256) << c.what;
  }
}

// Space after 1.e4: White counts 8 safe squares and e2, e3 twice over (10),
// Black 6 (d5 and f5 are covered by the e4 pawn); weight 64 x 46 / 256 (46
// the space weight as first set).
TEST_F(EvaluateTest, Space) {
  zero_weights();
  Position pos = from_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  EvalInfo ei;
  evaluate(pos, ei, 0);
  int without = ei.mgValue;
  set_option_value("Space", "100");
  read_weights(WHITE);
  evaluate(pos, ei, 0);
  EXPECT_EQ(ei.mi->space_weight(), 64);
  EXPECT_EQ(ei.mgValue - without, 10 * 64 * WeightSpaceInternal / 256 - 6 * 64 * WeightSpaceInternal / 256);
  // Below 11756 non-pawn material in all there is no space term.
  pos = from_fen("r1b1k3/pppppppp/8/8/4P3/8/PPPP1PPP/R1B1K3 w - - 0 1");
  evaluate(pos, ei, 0);
  EXPECT_EQ(ei.mi->space_weight(), 0);
}

// Attack units beyond the table read its last entry: with the linear curve
// of slope 1 the entry is the unit count itself, and a crushing attack with
// every check bonus at its maximum reads 149: the danger is that entry in
// the middle game and a third of it in the endgame.
TEST_F(EvaluateTest, AttackUnitsBeyondTheTableReadTheLastEntry) {
  reset_options();
  set_option_value("King Safety Curve", "Linear");
  set_option_value("King Safety Coefficient", "1");
  set_option_value("King Safety Max Slope", "300");
  set_option_value("King Safety Max Value", "2000");
  for (const char* n : {"Queen Check Bonus", "Rook Check Bonus", "Bishop Check Bonus", "Knight Check Bonus"})
    set_option_value(n, "4");
  set_option_value("Queen Contact Check Bonus", "8");
  read_weights(WHITE);
  ASSERT_EQ(eval_weights().safetyTable[149], 149);
  // Two queens, two knights, a rook and a bishop around the black king.
  Position pos = from_fen(CrushingAttackFen);
  EvalInfo ei;
  evaluate(pos, ei, 0);
  EXPECT_EQ(ei.mgKingDanger[BLACK], 149);
  EXPECT_EQ(ei.egKingDanger[BLACK], 149 * 256 / 768);
  // Even with smaller check bonuses the count stays beyond the table.
  set_option_value("Queen Check Bonus", "2");
  set_option_value("Rook Check Bonus", "1");
  read_weights(WHITE);
  evaluate(pos, ei, 0);
  EXPECT_EQ(ei.mgKingDanger[BLACK], 149);
  EXPECT_EQ(ei.egKingDanger[BLACK], 49);
}

// With the default table the crushing attack reads the cap, 750 % of a
// pawn's 256 = 1920, weighted by the king's own weight ("Aggressiveness" for
// the opponent of the side to move, "Cowardice" for the side to move) and
// whatever the score: a side far behind gets no more danger than the cap
// (the attack stays the same, the material is far from even).
TEST_F(EvaluateTest, KingDangerIsTheWeightedTableEntry) {
  reset_options();
  read_weights(WHITE);
  struct Case {
    const char* cowardice;
    const char* aggressiveness;
    Color us;
    int black, white;  // the weights of the two kings
  } cases[] = {{"100", "100", WHITE, 256, 256},
               {"100", "150", WHITE, 384, 256},
               {"50", "200", BLACK, 128, 512},
               {"0", "200", WHITE, 512, 0}};
  // The same attack, with White a rook and two pawns up and with Black a
  // queen and a rook up (on squares that touch neither king's zone).
  const char* fens[] = {CrushingAttackFen, "R2r4/1NNq1R2/4p3/6kp/8/P7/PRQ1BQ2/1B2K3 w - - 0 1",
                        "R2r4/1NNq1R2/4p3/6kp/8/8/q1Q1BQ2/rB2K3 w - - 0 1"};
  for (const Case& c : cases) {
    set_option_value("Cowardice", c.cowardice);
    set_option_value("Aggressiveness", c.aggressiveness);
    read_weights(c.us);
    for (const char* fen : fens) {
      EvalInfo ei;
      evaluate(from_fen(fen), ei, 0);
      EXPECT_EQ(ei.mgKingDanger[BLACK], c.black * 1920 / 256) << fen << " weight " << c.black;
      EXPECT_EQ(ei.egKingDanger[BLACK], c.black * 1920 / 768) << fen << " weight " << c.black;
      // The white king, under the d-file rook and queen, reads entry 250.
      EXPECT_EQ(ei.mgKingDanger[WHITE], c.white * 250 / 256) << fen << " weight " << c.white;
      EXPECT_EQ(ei.egKingDanger[WHITE], c.white * 250 / 768) << fen << " weight " << c.white;
    }
  }
  // The cap follows "King Safety Max Value": 100 -> 256.
  set_option_value("Cowardice", "100");
  set_option_value("Aggressiveness", "100");
  set_option_value("King Safety Max Value", "100");
  read_weights(WHITE);
  EvalInfo ei;
  evaluate(from_fen(CrushingAttackFen), ei, 0);
  EXPECT_EQ(ei.mgKingDanger[BLACK], 256);
  EXPECT_EQ(ei.egKingDanger[BLACK], 85);
}

// ---------------------------------------------------------------------------
// Weights and the king-danger table.

TEST_F(EvaluateTest, WeightsFollowTheOptions) {
  reset_options();
  read_weights(WHITE);
  const EvalWeights& w = eval_weights();
  EXPECT_EQ(w.mobilityMidgame, 248);
  EXPECT_EQ(w.mobilityEndgame, 271);
  EXPECT_EQ(w.pawnStructureMidgame, 233);
  EXPECT_EQ(w.pawnStructureEndgame, 201);
  EXPECT_EQ(w.passedPawnsMidgame, 252);
  EXPECT_EQ(w.passedPawnsEndgame, 259);
  EXPECT_EQ(w.space, WeightSpaceInternal);
  EXPECT_EQ(w.kingSafety[WHITE], 256);
  EXPECT_EQ(w.kingSafety[BLACK], 256);
  EXPECT_EQ(w.queenContactCheckBonus, 3);
  EXPECT_EQ(w.mateThreatBonus, 3);

  set_option_value("Mobility (Middle Game)", "50");
  set_option_value("Cowardice", "150");
  set_option_value("Aggressiveness", "50");
  read_weights(WHITE);
  EXPECT_EQ(w.mobilityMidgame, 124);
  EXPECT_EQ(w.kingSafety[WHITE], 384);
  EXPECT_EQ(w.kingSafety[BLACK], 128);
  read_weights(BLACK);
  EXPECT_EQ(w.kingSafety[BLACK], 384);
  EXPECT_EQ(w.kingSafety[WHITE], 128);
  set_option_value("UCI_AnalyseMode", "true");
  read_weights(WHITE);
  EXPECT_EQ(w.kingSafety[WHITE], 256);
  EXPECT_EQ(w.kingSafety[BLACK], 256);
}

// Values from a GUI are bounded into the option's range when read.
TEST_F(EvaluateTest, OptionValuesAreBoundedOnReading) {
  reset_options();
  set_option_value("Mobility (Middle Game)", "99999999999");
  set_option_value("Mobility (Endgame)", "-40");
  set_option_value("Cowardice", "2147483647");
  set_option_value("King Safety Max Value", "-1");
  set_option_value("King Safety Coefficient", "100000");
  set_option_value("King Safety Max Slope", "0");
  set_option_value("Queen Contact Check Bonus", "1000000");
  read_weights(WHITE);
  const EvalWeights& w = eval_weights();
  EXPECT_GE(w.mobilityMidgame, 0);
  EXPECT_LE(w.mobilityMidgame, 496);
  EXPECT_EQ(w.mobilityEndgame, 0);
  EXPECT_EQ(w.kingSafety[WHITE], 512);
  EXPECT_EQ(w.queenContactCheckBonus, 8);
  // Max value 100 -> 256, coefficient 100, slope at least 10.
  for (int i = 0; i < SafetyTableSize; i++) {
    EXPECT_GE(w.safetyTable[i], 0) << i;
    EXPECT_LE(w.safetyTable[i], 256) << i;
    if (i > 0) {
      EXPECT_LE(w.safetyTable[i] - w.safetyTable[i - 1], 10) << i;
    }
  }
}

TEST_F(EvaluateTest, SafetyTable) {
  reset_options();
  read_weights(WHITE);
  const int* t = eval_weights().safetyTable;
  // 0.4 i^2 truncated, then at most 50 a step from 63 on, capped at 1920.
  const int head[] = {0, 0, 1, 3, 6, 10, 14, 19, 25, 32};
  for (int i = 0; i < 10; i++) EXPECT_EQ(t[i], head[i]) << i;
  EXPECT_EQ(t[62], 1537);
  EXPECT_EQ(t[63], 1587);
  EXPECT_EQ(t[64], 1637);
  EXPECT_EQ(t[69], 1887);
  for (int i = 70; i < SafetyTableSize; i++) EXPECT_EQ(t[i], 1920) << i;
  for (int i = 1; i < 63; i++) EXPECT_EQ(t[i], i * i * 40 / 100) << i;

  set_option_value("King Safety Curve", "Linear");
  set_option_value("King Safety X Intercept", "5");
  set_option_value("King Safety Coefficient", "3");
  read_weights(WHITE);
  for (int i = 0; i < 5; i++) EXPECT_EQ(t[i], 0) << i;
  EXPECT_EQ(t[6], 3);
  EXPECT_EQ(t[100], 285);

  set_option_value("King Safety Curve", "Cubic");
  set_option_value("King Safety Coefficient", "7");
  read_weights(WHITE);
  EXPECT_EQ(t[6], 0);    // 1 x 7 / 100
  EXPECT_EQ(t[10], 8);   // 125 x 7 / 100
  EXPECT_EQ(t[15], 70);  // 1000 x 7 / 100
  EXPECT_EQ(t[16], 93);  // 1331 x 7 / 100

  // An unknown curve sets only the entries below the intercept.
  std::vector<int> before(t, t + SafetyTableSize);
  set_option_value("King Safety Curve", "Sinusoidal");
  set_option_value("King Safety X Intercept", "8");
  read_weights(WHITE);
  for (int i = 0; i < 8; i++) EXPECT_EQ(t[i], 0) << i;
  for (int i = 8; i < SafetyTableSize; i++) EXPECT_EQ(t[i], std::min(before[i], 1920)) << i;
}

// ---------------------------------------------------------------------------
// Each weight option at 0 and at 200: its term vanishes or doubles.

// Middle games with passed pawns, open files, attacks on the kings.
const char* const WeightFens[] = {
    "r1b2rk1/pp1n1ppp/2p1p3/q7/1bPP4/2N2N2/PP1BQPPP/R3KB1R w KQ - 0 10",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "2r3k1/1q3ppp/p2b4/1p1Pp3/4Q3/1P3N1P/P4PP1/3R2K1 b - - 0 25",
    "6k1/pp3ppp/4p3/3P4/1P6/P5P1/5P1P/6K1 w - - 0 30",
    "r4rk1/1b2qppp/p2p1n2/1p1Pp3/1P2P1n1/P1N2N2/1B2QPPP/R4RK1 w - - 0 15",
    "2kr3r/ppp2ppp/2n1b3/2b1P3/4N3/5N2/PPP2PPP/R1B1KB1R w KQ - 0 10",
    "1r4k1/5ppp/8/2PP4/8/8/5PPP/6K1 w - - 0 40",
    "r1bq1rk1/ppp2ppp/2n5/3np1N1/2B5/8/PPPP1PPP/RNBQ1RK1 w - - 0 8",
    "rnb1kb1r/pppp1ppp/5n2/4p1q1/4P3/2N2N2/PPPP1PPP/R1BQKB1R w KQkq - 0 4",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1Q1PPP/R3KB1R w KQ - 0 9",
    "6k1/5p1p/6pQ/8/8/5N2/3r1PPP/6K1 b - - 0 30",
    "r5k1/5ppp/8/8/8/2q5/5PPP/R2Q2K1 w - - 0 25",
    "r4rk1/ppp2ppp/3b4/8/6nq/8/PPP2PPP/RNBQ1RK1 w - - 0 1",
    "rnbq1rk1/ppp2ppp/3B4/6NQ/8/8/PPP2PPP/R4RK1 b - - 0 1",
};

struct Sums {
  long long mg, eg;
};

// The scores before blending, summed over the positions, with one option
// at value and every other weight option at 0.
Sums summed_scores(const char* option, const char* value) {
  zero_weights();
  set_option_value(option, value);
  read_weights(WHITE);
  Sums s = {0, 0};
  for (const char* fen : WeightFens) {
    EvalInfo ei;
    evaluate(from_fen(fen), ei, 0);
    s.mg += ei.mgValue;
    s.eg += ei.egValue;
  }
  return s;
}

TEST_F(EvaluateTest, EachWeightVanishesAtZeroAndDoublesAt200) {
  const int fens = int(sizeof(WeightFens) / sizeof(WeightFens[0]));
  for (const char* option : WeightOptions) {
    Sums s0 = summed_scores(option, "0");
    Sums s1 = summed_scores(option, "100");
    Sums s2 = summed_scores(option, "200");
    long long mg1 = s1.mg - s0.mg, eg1 = s1.eg - s0.eg, mg2 = s2.mg - s0.mg, eg2 = s2.eg - s0.eg;
    EXPECT_TRUE(mg1 != 0 || eg1 != 0) << option << " has no term on these positions";
    // Each term is truncated per product: a few units per position at most.
    EXPECT_NEAR(double(mg2), double(2 * mg1), 4.0 * fens) << option;
    EXPECT_NEAR(double(eg2), double(2 * eg1), 4.0 * fens) << option;
  }
}

// ---------------------------------------------------------------------------
// The driver's edge cases.

TEST_F(EvaluateTest, StartPositionBeforeAnyWeights) {
  // With every weight 0 the start position scores its incremental value.
  zero_weights();
  EvalInfo ei;
  EXPECT_EQ(evaluate(from_fen(StartFen), ei, 0), Value(24));
  EXPECT_EQ(ei.mi->space_weight(), 64);
}

TEST_F(EvaluateTest, EndgameFunctionResultIsNotRounded) {
  reset_options();
  read_weights(WHITE);
  EvalInfo ei;
  // King and rook against king: KXK, 1270 + 20 + 60 + 15000, by side to move.
  EXPECT_EQ(evaluate(from_fen("8/8/8/4k3/8/8/8/KR6 w - - 0 1"), ei, 0), Value(16350));
  EXPECT_EQ(evaluate(from_fen("8/8/8/4k3/8/8/8/KR6 b - - 0 1"), ei, 0), Value(-16350));
  // King against king.
  EXPECT_EQ(evaluate(from_fen("8/8/8/4k3/8/8/8/K7 w - - 0 1"), ei, 0), VALUE_DRAW);
}

TEST_F(EvaluateTest, ScoresStayInsideTheMateBounds) {
  reset_options();
  read_weights(WHITE);
  EvalInfo ei;
  // Nine queens against a bare king: the KXK value would be far beyond.
  Position pos = from_fen("4k3/8/8/8/8/QQQ5/QQQ5/QQQ1K3 w - - 0 1");
  Value v = evaluate(pos, ei, 0);
  EXPECT_EQ(v, EvalValueLimit);
  pos.flipped_copy(Position(pos));
  EXPECT_EQ(evaluate(pos, ei, 0), EvalValueLimit);
  pos = from_fen("4k3/8/8/8/8/QQQ5/QQQ5/QQQ1K3 b - - 0 1");
  EXPECT_EQ(evaluate(pos, ei, 0), -EvalValueLimit);
  // Extreme weights and a lopsided middle game.
  for (const char* n : WeightOptions) set_option_value(n, "200");
  set_option_value("King Safety Max Value", "2000");
  read_weights(WHITE);
  for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/QQQQKQQQ w kq - 0 1",
                          "qqqqkqqq/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1"}) {
    Value w = evaluate(from_fen(fen), ei, 0);
    EXPECT_LT(std::abs(int(w)), int(EvalValueLimit) + 1) << fen;
  }
}

// A queen contact mate for the side to move: 20168 minus the ordinary score.
TEST_F(EvaluateTest, QueenContactMate) {
  reset_options();
  read_weights(WHITE);
  // Qxh7 mates: the d3 bishop covers h7, the queen covers h8.
  Position pos = from_fen("r1bq1rk1/pppp1ppp/2n5/2b1p2Q/8/3B4/PPPP1PPP/RNB1K1NR w KQ - 0 1");
  EvalInfo ei;
  Value v = evaluate(pos, ei, 0);
  EXPECT_EQ(ei.mateThreat[WHITE], make_move(SQ_H5, SQ_H7));
  EXPECT_GT(int(v), 10000);
  EXPECT_EQ(int(v) % 8, 20168 % 8);
}

// ---------------------------------------------------------------------------
// Per-thread tables.

TEST_F(EvaluateTest, ThreadTables) {
  init_eval(4);
  for (int i = 0; i < THREAD_MAX; i++) {
    EXPECT_EQ(material_table(i) != nullptr, i < 4) << i;
    EXPECT_EQ(pawn_table(i) != nullptr, i < 4) << i;
  }
  MaterialInfoTable* kept = material_table(1);
  init_eval(2);
  EXPECT_EQ(material_table(1), kept);
  EXPECT_EQ(material_table(2), nullptr);
  EXPECT_EQ(pawn_table(3), nullptr);
  init_eval(4);
  EXPECT_NE(material_table(2), nullptr);
  EXPECT_NE(pawn_table(3), nullptr);
  init_eval(2);
  // Out-of-range counts from the "Threads" option keep thread 0 and stay
  // inside the slots.
  init_eval(0);
  EXPECT_NE(material_table(0), nullptr);
  EXPECT_NE(pawn_table(0), nullptr);
  EXPECT_EQ(material_table(1), nullptr);
  init_eval(-5);
  EXPECT_NE(pawn_table(0), nullptr);
  init_eval(1000);
  for (int i = 0; i < THREAD_MAX; i++) EXPECT_NE(pawn_table(i), nullptr) << i;
  EXPECT_EQ(material_table(THREAD_MAX), nullptr);

  // Every thread's tables evaluate alike.
  reset_options();
  read_weights(WHITE);
  Position pos = from_fen(WeightFens[1]);
  EvalInfo ei;
  Value v0 = evaluate(pos, ei, 0);
  for (int i = 1; i < THREAD_MAX; i++) EXPECT_EQ(evaluate(pos, ei, i), v0) << i;
  init_eval(1);
}

// ---------------------------------------------------------------------------
// Colour symmetry: a position and its colour-flipped twin evaluate alike,
// but for the rounding of White's score to the grain before the sign. The
// weights are read for each side to move, as "eval" and a search read them,
// so that with "Cowardice" and "Aggressiveness" apart the twins still see
// the same weights on the same kings.

void expect_symmetric(const std::vector<std::string>& fens) {
  int dangers = 0;
  for (const std::string& fen : fens) {
    Position pos = from_fen(fen), flipped;
    flipped.flipped_copy(pos);
    EvalInfo ei, fi;
    read_weights(pos.side_to_move());
    int v = evaluate(pos, ei, 0);
    read_weights(flipped.side_to_move());
    int f = evaluate(flipped, fi, 0);
    int d = std::abs(v - f);
    EXPECT_TRUE(d == 0 || d == GrainSizeForTest) << fen << ": " << v << " against " << f << " flipped";
    // Before the rounding the scores are exact mirrors, and so is each
    // king's danger.
    if (ei.pi) {
      EXPECT_EQ(ei.mgValue, -fi.mgValue) << fen;
      EXPECT_EQ(ei.egValue, -fi.egValue) << fen;
    } else
      EXPECT_EQ(v, f) << fen;
    for (Color c = WHITE; c <= BLACK; c++) {
      EXPECT_EQ(ei.mgKingDanger[c], fi.mgKingDanger[opposite_color(c)]) << fen;
      EXPECT_EQ(ei.egKingDanger[c], fi.egKingDanger[opposite_color(c)]) << fen;
    }
    EXPECT_EQ(ei.futilityMargin, fi.futilityMargin) << fen;
    if (ei.mgKingDanger[WHITE] || ei.mgKingDanger[BLACK]) dangers++;
    if (testing::Test::HasFailure()) return;
  }
  // The king-danger terms were part of it.
  EXPECT_GT(dangers, 10);
}

TEST_F(EvaluateTest, ColourSymmetryStandard) {
  std::vector<std::string> fens = playout_fens(StartFen, 20261221, 40, 120);
  ASSERT_GT(fens.size(), 3000u);
  const char* const weights[][2] = {{"100", "100"}, {"170", "60"}};  // "Cowardice", "Aggressiveness"
  for (const auto& w : weights) {
    reset_options();
    set_option_value("Cowardice", w[0]);
    set_option_value("Aggressiveness", w[1]);
    SCOPED_TRACE(std::string("Cowardice ") + w[0] + ", Aggressiveness " + w[1]);
    expect_symmetric(fens);
  }
}

TEST_F(EvaluateTest, ColourSymmetryChess960) {
  reset_options();
  Chess960 = true;
  std::vector<std::string> fens = playout_fens(chess960_starts(960, 20), 96020, 40, 120);
  ASSERT_GT(fens.size(), 3000u);
  expect_symmetric(fens);
}

// The quick estimate reads only the incremental values.
TEST_F(EvaluateTest, QuickEvaluate) {
  Position pos = from_fen(StartFen);
  EXPECT_EQ(quick_evaluate(pos), Value(24));
  pos = from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_EQ(quick_evaluate(pos), Value(-(int(pos.mg_value()) & ~7)));
  pos = from_fen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");  // phase 0: the endgame value
  EXPECT_EQ(quick_evaluate(pos), Value(int(pos.eg_value()) & ~7));
}

}  // namespace
