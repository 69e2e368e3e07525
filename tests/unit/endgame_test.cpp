// Endgame knowledge: each evaluation and scaling function on positions whose
// values are worked out by hand from the tables, every one also with the
// colours exchanged and with the board mirrored left to right; the registry
// keys against real positions.
#include "endgame.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "bitbase.h"
#include "engine_setup.h"
#include "material.h"
#include "position.h"

namespace {

// The FEN with every rank read backwards: the board mirrored left to right.
std::string mirror_files(const std::string& fen) {
  std::istringstream in(fen);
  std::string board, rest;
  in >> board;
  std::getline(in, rest);
  std::string out, rank;
  for (char ch : board + "/") {
    if (ch != '/') {
      rank += ch;
      continue;
    }
    out += std::string(rank.rbegin(), rank.rend()) + "/";
    rank.clear();
  }
  out.pop_back();
  return out + rest;
}

// The four versions of a position: as given, colours exchanged, mirrored
// left to right, both.
struct Variant {
  Position pos;
  Color stronger;
  std::string name;
};

std::vector<Variant> variants(const std::string& fen) {
  std::vector<Variant> out;
  for (bool mirror : {false, true}) {
    Position pos;
    const std::string text = mirror ? mirror_files(fen) : fen;
    if (!pos.from_fen(text)) {
      ADD_FAILURE() << "bad test position " << text;
      return {};
    }
    Position flipped;
    flipped.flipped_copy(pos);
    out.push_back({pos, WHITE, text});
    out.push_back({flipped, BLACK, text + " (colours exchanged)"});
  }
  return out;
}

class EndgameTest : public testing::Test {
 protected:
  void SetUp() override {
    ensure_engine_initialized();
    static bool built = (init_bitbases(), true);
    (void)built;
  }
  MaterialInfoTable table{MaterialTableSize};
};

TEST_F(EndgameTest, EvaluationFunctions) {
  struct Case {
    const char* fen;
    int value;  // from the side to move's point of view
  } cases[] = {
      // KXK: rook 1270 + MateTable e5 20 + DistanceBonus[4] 60 + known win.
      {"8/8/8/4k3/8/8/8/R3K3 w - - 0 1", 16350},
      {"8/8/8/4k3/8/8/8/R3K3 b - - 0 1", -16350},
      // ... and a pawn 258 more.
      {"8/8/8/4k3/8/8/P7/R3K3 w - - 0 1", 16608},
      // KBNK, dark bishop: corner a1 200 + DistanceBonus[4] 60.
      {"8/8/8/8/8/8/8/k1BNK3 w - - 0 1", 15260},
      {"8/8/8/8/8/8/8/k1BNK3 b - - 0 1", -15260},
      // Light bishop: a1 reads as h1 (130), the kings 5 apart (40) ...
      {"8/8/8/8/8/8/8/k2BNK2 w - - 0 1", 15170},
      // ... and h1 reads as a1 (200).
      {"8/8/8/8/8/8/8/2KBN2k w - - 0 1", 15240},
      // KPK: won, 15000 + 258 + the pawn's rank index 4; drawn in the corner.
      {"1k6/8/1K6/1P6/8/8/8/8 w - - 0 1", 15262},
      {"1k6/8/1K6/1P6/8/8/8/8 b - - 0 1", -15262},
      {"k7/8/K7/P7/8/8/8/8 w - - 0 1", 0},
      {"k7/8/K7/P7/8/8/8/8 b - - 0 1", 0},
      // KRKP: the king in front of the pawn: 1278 - 3.
      {"8/7R/8/k7/3p4/8/8/3K4 w - - 0 1", 1275},
      // The defending king too far: 1278 - 4.
      {"7k/8/8/5K2/8/1p6/8/6R1 w - - 0 1", 1274},
      // The pawn supported near its last ranks, the king far: 80 - 8 x 4.
      {"R7/8/6K1/8/8/2p5/3k4/8 w - - 0 1", 48},
      // Otherwise 200 + 8 x (1 - 2 + 2).
      {"R7/8/8/8/4K3/2p5/3k4/8 w - - 0 1", 208},
      {"R7/8/8/8/4K3/2p5/3k4/8 b - - 0 1", -208},
      // KRKB: MateTable a2 90; KRKN: 90 + 10 + 4 for the knight two away.
      {"8/8/8/8/2b5/8/k7/4K2R w - - 0 1", 90},
      {"8/8/8/8/2b5/8/k7/4K2R b - - 0 1", -90},
      {"8/8/8/8/8/2n5/k7/4K2R w - - 0 1", 104},
      // KQKR: 1280 + MateTable a8 100 + DistanceBonus[7] 10.
      {"k6r/8/8/8/8/8/8/3QK3 w - - 0 1", 1390},
      // KBBKN: 857 + 10 + 32 x 7 + 8 x (8 - 2).
      {"k6n/8/8/8/8/8/8/2B1KB2 w - - 0 1", 1139},
      // KNNK, KmmKm and bare kings: 0.
      {"4k3/8/8/8/8/8/8/1N1NK3 w - - 0 1", 0},
      {"4k3/8/8/3b4/8/8/8/2BNK3 w - - 0 1", 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
  };
  for (const Case& c : cases)
    for (const Variant& v : variants(c.fen)) {
      MaterialInfo* mi = table.get_material_info(v.pos);
      ASSERT_TRUE(mi->specialized_eval_exists()) << v.name;
      EXPECT_EQ(mi->evaluate(v.pos), c.value) << v.name;
    }
}

TEST_F(EndgameTest, ScalingFunctions) {
  struct Case {
    const char* fen;
    int factor;  // of the side that is White in the FEN
  } cases[] = {
      // KRPKR: the defending king on the queening square, its rook on the
      // first rank, the attacker not to move.
      {"3k4/8/3P4/4K3/8/8/8/r6R b - - 0 1", 0},
      {"3k4/8/3PK3/8/8/8/8/r6R b - - 0 1", 0},
      {"3k4/8/3PK3/8/8/8/8/r6R w - - 0 1", 255},
      {"3k4/3P4/8/8/4K3/8/8/r6R w - - 0 1", 0},
      // The pawn on the seventh with the rook behind it: 128 - 2 x 2.
      {"8/2P5/1K4k1/8/8/8/7r/2R5 w - - 0 1", 124},
      // A pawn far back with the defending king ahead of it: on its file
      // 10, beside it 24 - 2 x 5.
      {"r7/8/2k5/8/8/2P5/8/4K2R w - - 0 1", 10},
      {"r7/8/3k4/8/8/2P5/8/4K2R w - - 0 1", 14},
      // KBPsK: rook pawn, bishop not of the queening square's colour.
      {"6k1/8/7P/8/8/8/8/4KB2 w - - 0 1", 0},
      {"6k1/8/7P/8/8/8/8/2B1K3 w - - 0 1", 255},
      {"8/8/6k1/7P/8/8/8/4KB2 b - - 0 1", 0},
      {"8/8/8/7P/6k1/8/8/4KB2 w - - 0 1", 255},
      // KQKRPs: the rook on the third rank guarded by a pawn beside the king.
      {"6k1/6p1/5r2/8/4K3/8/8/3Q4 w - - 0 1", 0},
      {"6k1/6p1/8/5r2/4K3/8/8/3Q4 w - - 0 1", 255},
      // KPsK: rook pawns with the king in the corner or ahead of them.
      {"k7/8/P7/P7/8/8/8/4K3 w - - 0 1", 0},
      {"8/8/8/k7/8/P7/P7/4K3 w - - 0 1", 0},
      {"8/P7/8/k7/8/8/P7/4K3 w - - 0 1", 255},
      {"8/8/8/k7/8/P7/1P6/4K3 w - - 0 1", 255},
      // KBPKB: opposite bishops and a pawn not past its fifth rank; same
      // bishops; the king blocking on a square the bishop cannot reach;
      // the defending bishop guarding the path from afar.
      {"4k3/8/1b6/8/3P4/8/8/3BK3 w - - 0 1", 0},
      {"4k3/8/8/1b6/3P4/8/8/3BK3 w - - 0 1", 255},
      {"8/8/3k4/1b6/3P4/8/8/3BK3 w - - 0 1", 0},
      {"7k/8/3P4/4b3/8/8/8/3BK3 w - - 0 1", 255},
      {"7k/8/3P4/b7/8/8/8/3BK3 w - - 0 1", 0},
      // KBPPKB: doubled pawns blocked on the other colour; same bishops;
      // adjacent pawns with the king and bishop on the two blocking squares.
      {"8/3k4/8/1b1P4/3P4/8/8/2B1K3 w - - 0 1", 0},
      {"8/3k4/1b6/3P4/3P4/8/8/2B1K3 w - - 0 1", 255},
      {"8/8/3k4/3Pb3/4P3/8/8/4KB2 w - - 0 1", 0},
      {"8/8/3k4/3P4/4P3/b7/8/4KB2 w - - 0 1", 255},
      // KBPKN: the king in front on the bishop's colour near the end, or
      // on the other colour.
      {"8/3k4/8/3P4/8/8/5n2/3BK3 w - - 0 1", 255},
      {"8/8/3k4/3P4/8/8/5n2/3BK3 w - - 0 1", 0},
      // KNPK: the pawn on a7 with the king next to the corner.
      {"1k6/P7/8/8/8/8/8/4K1N1 b - - 0 1", 0},
      {"3k4/P7/8/8/8/8/8/4K1N1 w - - 0 1", 255},
      // KRPPKRP: blocked pawns, the king ahead: the fifth-rank pawn gives 20.
      {"8/6k1/6p1/6P1/5P2/8/r7/4K2R w - - 0 1", 20},
      // KPKP: drawn rook pawn; won with the king on the sixth ahead of its
      // pawn; a far pawn off the rook file is left to the evaluation.
      {"k7/7p/K7/P7/8/8/8/8 w - - 0 1", 0},
      {"1k6/7p/1K6/8/1P6/8/8/8 w - - 0 1", 255},
      {"8/4k2p/8/2P5/8/8/8/K7 w - - 0 1", 255},
  };
  for (const Case& c : cases)
    for (const Variant& v : variants(c.fen)) {
      MaterialInfo* mi = table.get_material_info(v.pos);
      ASSERT_FALSE(mi->specialized_eval_exists()) << v.name;
      const EndgameScalingFunctionBase* f = mi->scaling_function(v.stronger);
      ASSERT_NE(f, nullptr) << v.name;
      EXPECT_EQ(f->stronger_side(), v.stronger) << v.name;
      EXPECT_EQ(int(f->apply(v.pos)), c.factor) << v.name;
    }
}

// A legal position with the material of a key code: the first side White,
// its king on e1 and pieces along the second rank, the other side mirrored.
std::string fen_of(const std::string& code) {
  std::string ranks[2];
  int side = -1;
  for (char ch : code) {
    if (ch == 'K') {
      side++;
      continue;
    }
    ranks[side] += side == 0 ? ch : char(ch - 'A' + 'a');
  }
  auto rank = [](const std::string& pieces) {
    // Files a-d, then f-h, leaving the e-file to the kings.
    std::string r = pieces.substr(0, 4);
    if (pieces.size() < 4) return r + std::to_string(8 - pieces.size());
    return r + "1" + pieces.substr(4) + (pieces.size() < 7 ? std::to_string(7 - pieces.size()) : "");
  };
  return "4k3/" + rank(ranks[1]) + "/8/8/8/8/" + rank(ranks[0]) + "/4K3 w - - 0 1";
}

TEST_F(EndgameTest, RegisteredKeysAreTheMaterialKeysOfRealPositions) {
  const char* values[] = {"KNNK", "KPK", "KBNK", "KRKP", "KRKB", "KRKN", "KQKR", "KBBKN"};
  const char* scales[] = {"KNPK", "KRPKR", "KBPKB", "KBPPKB", "KBPKN", "KRPPKRP"};
  EndgameFunctions funcs;
  std::set<Key> keys;

  auto check = [&](const std::string& code, bool isValue) {
    for (Color stronger : {WHITE, BLACK}) {
      std::string c = stronger == WHITE ? code : EndgameFunctions::swapColors(code);
      Position pos;
      ASSERT_TRUE(pos.from_fen(fen_of(c))) << c;
      Key key = EndgameFunctions::buildKey(c);
      EXPECT_EQ(key, pos.get_material_key()) << c;
      EXPECT_TRUE(keys.insert(key).second) << c << " collides";
      if (isValue) {
        ASSERT_NE(funcs.get_evaluation_function(key), nullptr) << c;
        EXPECT_EQ(funcs.get_evaluation_function(key)->stronger_side(), stronger) << c;
      } else {
        ASSERT_NE(funcs.get_scaling_function(key), nullptr) << c;
        EXPECT_EQ(funcs.get_scaling_function(key)->stronger_side(), stronger) << c;
      }
    }
  };
  for (const char* code : values) check(code, true);
  for (const char* code : scales) check(code, false);
  EXPECT_EQ(funcs.get<Value>().size(), 16u);
  EXPECT_EQ(funcs.get<ScaleFactor>().size(), 12u);

  EXPECT_EQ(EndgameFunctions::swapColors("KRPKR"), "KRKRP");
  EXPECT_EQ(EndgameFunctions::buildKey("KK"), Key(0));
}

TEST_F(EndgameTest, BuildingTheRegistryPrintsNothing) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  { MaterialInfoTable t(MaterialTableSize); }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
