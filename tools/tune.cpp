// tarnwick-tune: fits the evaluation's weights (src/evalweights.h) to game
// results.
//
// Usage: tarnwick-tune [OPTIONS] DATA
//        tarnwick-tune [--weights FILE] --error FILE
//        tarnwick-tune [--weights FILE] --wdl DATA
//
// DATA has one quiet position a line, labelled with White's result:
// "FEN [1.0]", "FEN [0.5]", "FEN [0.0]", or "FEN c9 "1-0";" ("1/2-1/2",
// "0-1"); tools/make-tuning-data makes such a file from the engine's games.
// The positions of --heldout FILE are held out; without it the last
// --holdout percent of the lines of DATA (10), which the data command fills
// with whole games.
//
// The error is the mean squared difference between the result and
// sigmoid(K * eval), eval the static evaluation from White's side in the
// engine's units, with the scale K fitted to the current weights on the
// whole file. The tuner then takes every weight the evaluation traces
// (trace_weight in src/evaltrace.h) as the variable of a linear model of
// each position's middle-game and endgame scores (what the trace does not
// cover is a fixed rest, measured at the start), and minimises the error
// of that model over the training positions by full-batch gradient
// descent with momentum (--epochs passes, 1000, of step --rate, 2500, on
// --threads threads; --l2 adds L times the squared distance from the
// starting weights to the error), with tables the engine keeps
// symmetric between the wings tuned as one value per pair of files. It
// rounds the weights, evaluates every position again with the engine's own
// evaluation under the new weights, prints the errors before and after on
// the training and held-out positions, and writes the weights as a new
// evalweights.h (--write, default tuned-evalweights.h).
//
// Plain descent moves a weight by the evidence for it: a weight that few
// positions use moves little. --adam (step 0.1 unless --rate says) moves
// every weight at about the same pace instead, and fits the data closer,
// but it takes the weights of rare cases (a king's far corners, outposts
// on the wings, the imbalance of rare material) far from sense: its
// weights lost in games where plain descent's, fitted on the same
// positions, won.
//
// --error FILE prints only the error of the current weights on FILE.
// --wdl DATA fits the win/draw/loss model of src/wdl.cpp on the training
// positions and prints its numbers and how well it predicts the held-out
// ones. --weights FILE starts from the weights of FILE (an evalweights.h)
// instead of the ones built in. --option NAME=VALUE (repeatable) sets an
// engine option first, as "setoption" would: "--option Cowardice=120
// --option Aggressiveness=120 --error DATA" tells whether the data asks for
// more king safety than the defaults give.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "application.h"
#include "evaltrace.h"
#include "evaluate.h"
#include "evalweights.h"
#include "position.h"
#include "ucioption.h"

namespace {

// --- The weights ------------------------------------------------------------------

enum Part { PART_MG, PART_EG, PART_BOTH };

// What the term's sum passes through after the trace: the option-scaled
// weights of evaluate.cpp.
enum Group { PLAIN, MOBILITY_MG, MOBILITY_EG, PAWNS_MG, PAWNS_EG, PASSED_MG, PASSED_EG };

struct WeightTable {
  const char* name;
  int* base;
  int rows, columns;  // rows 0 for a one-dimensional table, columns 0 for a scalar
  Part part;
  Group group;
  bool mirrored;  // files a..d and h..e share one value (a1 = 0, or a..h for 8 entries)
  const char* comment;
  // The squares or ranks where the table holds 0 are where its rule does
  // not apply: they stay 0.
  bool zerosFixed = false;
  int size() const { return std::max(rows, 1) * std::max(columns, 1); }
};

// clang-format off
WeightTable Tables[] = {
  {"MgPST", &MgPST[0][0], 7, 64, PART_MG, PLAIN, true,
   "Middle-game piece-square values by piece type and square (a1 = 0 ... h8 = 63), White's view, material included."},
  {"EgPST", &EgPST[0][0], 7, 64, PART_EG, PLAIN, true, "Endgame piece-square values, as MgPST."},
  {"MidgameMobilityBonus", &MidgameMobilityBonus[0][0], 8, 32, PART_MG, MOBILITY_MG, false,
   "Middle-game mobility bonuses by piece type and count of safe squares."},
  {"EndgameMobilityBonus", &EndgameMobilityBonus[0][0], 8, 32, PART_EG, MOBILITY_EG, false,
   "Endgame mobility bonuses by piece type and count."},
  {"KnightOutpostBonus", KnightOutpostBonus, 0, 64, PART_BOTH, PLAIN, true,
   "Outpost bonuses of a knight by square seen from its side (a1 = 0), both phases.", true},
  {"BishopOutpostBonus", BishopOutpostBonus, 0, 64, PART_BOTH, PLAIN, true,
   "Outpost bonuses of a bishop, as KnightOutpostBonus.", true},
  {"MidgameRookOn7thBonus", &MidgameRookOn7thBonus, 0, 0, PART_MG, PLAIN, false,
   "A rook on the seventh with the enemy king on the eighth, middle game."},
  {"EndgameRookOn7thBonus", &EndgameRookOn7thBonus, 0, 0, PART_EG, PLAIN, false, "The same, endgame."},
  {"MidgameQueenOn7thBonus", &MidgameQueenOn7thBonus, 0, 0, PART_MG, PLAIN, false,
   "A queen on the seventh with the enemy king on the eighth, middle game."},
  {"EndgameQueenOn7thBonus", &EndgameQueenOn7thBonus, 0, 0, PART_EG, PLAIN, false, "The same, endgame."},
  {"RookOpenFileBonus", &RookOpenFileBonus, 0, 0, PART_BOTH, PLAIN, false, "A rook on a file without pawns, both phases."},
  {"RookHalfOpenFileBonus", &RookHalfOpenFileBonus, 0, 0, PART_BOTH, PLAIN, false,
   "A rook on a file without own pawns, both phases."},
  {"TrappedRookPenalty", &TrappedRookPenalty, 0, 0, PART_MG, PLAIN, false,
   "A rook shut in by its own king, middle game, less 16 per square of mobility."},
  {"TrappedBishopA7H7Penalty", &TrappedBishopA7H7Penalty, 0, 0, PART_BOTH, PLAIN, false,
   "A bishop trapped on a7/h7 by a pawn on b6/g6, both phases."},
  {"WeightSpaceInternal", &WeightSpaceInternal, 0, 0, PART_MG, PLAIN, false,
   "The space weight a \"Space\" option of 100 gives (256 = 100 %)."},
  {"PassedPawnMidgameBonus", &PassedPawnMidgameBonus, 0, 0, PART_MG, PASSED_MG, false,
   "Passed pawns, middle game: this times (r - 1)(r - 2) for relative rank r (0 = first rank)."},
  {"PassedPawnEndgameBase", &PassedPawnEndgameBase, 0, 0, PART_EG, PASSED_EG, false,
   "Passed pawns, endgame: this times ((r - 1)^2 + 1)."},
  {"PassedPawnTheirKingDistance", &PassedPawnTheirKingDistance, 0, 0, PART_EG, PASSED_EG, false,
   "Endgame, times (r - 1)(r - 2): per square between the enemy king and the square in front."},
  {"PassedPawnOurKingDistance", &PassedPawnOurKingDistance, 0, 0, PART_EG, PASSED_EG, false,
   "The same, taken off per square between the own king and the square in front."},
  {"PassedPawnOurKingDistance2", &PassedPawnOurKingDistance2, 0, 0, PART_EG, PASSED_EG, false,
   "The same, taken off per square between the own king and the square two ahead."},
  {"PassedPawnFreeDefendedBonus", &PassedPawnFreeDefendedBonus, 0, 0, PART_EG, PASSED_EG, false,
   "Endgame, times (r - 1)(r - 2): the path is neither attacked nor occupied and every square of it defended."},
  {"PassedPawnFreeBonus", &PassedPawnFreeBonus, 0, 0, PART_EG, PASSED_EG, false,
   "The same, the path free but not all defended."},
  {"PassedPawnBlockedUndefendedBonus", &PassedPawnBlockedUndefendedBonus, 0, 0, PART_EG, PASSED_EG, false,
   "The same, the path blocked or attacked on a square the own side does not defend."},
  {"PassedPawnBlockedDefendedBonus", &PassedPawnBlockedDefendedBonus, 0, 0, PART_EG, PASSED_EG, false,
   "The same, the path blocked or attacked only on defended squares."},
  {"PassedPawnClearPathBonus", &PassedPawnClearPathBonus, 0, 0, PART_EG, PASSED_EG, false,
   "The same, no own piece in the path."},
  {"PassedPawnSupportedAbreastBonus", &PassedPawnSupportedAbreastBonus, 0, 0, PART_EG, PASSED_EG, false,
   "Endgame, times (r - 1): a pawn beside it on a neighbouring file."},
  {"PassedPawnSupportedBehindBonus", &PassedPawnSupportedBehindBonus, 0, 0, PART_EG, PASSED_EG, false,
   "Endgame, times (r - 1): defended by a pawn."},
  {"UnstoppablePawnValue", &UnstoppablePawnValue, 0, 0, PART_EG, PLAIN, false,
   "A pawn the lone enemy king cannot stop, endgame."},
  {"RaceMoveValue", &RaceMoveValue, 0, 0, PART_EG, PLAIN, false, "Taken off the unstoppable pawn per move it needs."},
  {"IsolatedPawnMidgamePenalty", IsolatedPawnMidgamePenalty, 0, 8, PART_MG, PAWNS_MG, true,
   "Isolated pawns by file (a..h), middle game; half as much again when unopposed."},
  {"IsolatedPawnEndgamePenalty", IsolatedPawnEndgamePenalty, 0, 8, PART_EG, PAWNS_EG, true,
   "Isolated pawns by file, endgame."},
  {"DoubledPawnMidgamePenalty", DoubledPawnMidgamePenalty, 0, 8, PART_MG, PAWNS_MG, true,
   "Doubled pawns by file, middle game."},
  {"DoubledPawnEndgamePenalty", DoubledPawnEndgamePenalty, 0, 8, PART_EG, PAWNS_EG, true, "Doubled pawns by file, endgame."},
  {"BackwardPawnMidgamePenalty", BackwardPawnMidgamePenalty, 0, 8, PART_MG, PAWNS_MG, true,
   "Backward pawns by file, middle game; half as much again when unopposed."},
  {"BackwardPawnEndgamePenalty", BackwardPawnEndgamePenalty, 0, 8, PART_EG, PAWNS_EG, true,
   "Backward pawns by file, endgame."},
  {"ChainMidgameBonus", ChainMidgameBonus, 0, 8, PART_MG, PAWNS_MG, true, "Pawns in a chain by file, middle game."},
  {"ChainEndgameBonus", ChainEndgameBonus, 0, 8, PART_EG, PAWNS_EG, true, "Pawns in a chain by file, endgame."},
  {"CandidateMidgameBonus", CandidateMidgameBonus, 0, 8, PART_MG, PAWNS_MG, false,
   "Candidate passed pawns by relative rank, middle game.", true},
  {"CandidateEndgameBonus", CandidateEndgameBonus, 0, 8, PART_EG, PAWNS_EG, false,
   "Candidate passed pawns by relative rank, endgame.", true},
  {"RedundantRookPenalty", &RedundantRookPenalty, 0, 0, PART_BOTH, PLAIN, false,
   "Material: per rook beside a first rook (1/16 of a unit)."},
  {"RedundantQueenPenalty", &RedundantQueenPenalty, 0, 0, PART_BOTH, PLAIN, false,
   "Material: per queen beside a first rook (1/16 of a unit)."},
  {"LinearCoefficients", LinearCoefficients, 0, 6, PART_BOTH, PLAIN, false,
   "Imbalance polynomial (1/16 of a unit), by bishop pair, pawns, knights, bishops, rooks, queens: linear terms."},
  {"QuadraticCoefficientsSameColor", &QuadraticCoefficientsSameColor[0][0], 6, 6, PART_BOTH, PLAIN, false,
   "Quadratic terms with the own pieces (only j <= i is used)."},
  {"QuadraticCoefficientsOppositeColor", &QuadraticCoefficientsOppositeColor[0][0], 6, 6, PART_BOTH, PLAIN, false,
   "Quadratic terms with the enemy pieces (only j <= i is used)."},
};
// clang-format on
const int TableCount = int(sizeof(Tables) / sizeof(Tables[0]));

// The slot a mirrored table shares with: the same rank on the file of the
// a..d half.
int canonical_slot(const WeightTable& t, int slot) {
  if (!t.mirrored) return slot;
  int width = t.columns == 8 ? 8 : 64;
  int rowStart = slot - slot % width, i = slot % width;
  int file = i % 8;
  return rowStart + (file > 3 ? i - file + (7 - file) : i);
}

// The tuner's variables: one per canonical slot of every table.
struct Params {
  std::vector<int> table, slot;     // by parameter
  std::vector<std::vector<int>> of; // [table][slot] -> parameter
  int count() const { return int(table.size()); }
};

Params make_params() {
  Params p;
  p.of.resize(TableCount);
  for (int t = 0; t < TableCount; t++) {
    p.of[t].assign(Tables[t].size(), -1);
    for (int s = 0; s < Tables[t].size(); s++) {
      int c = canonical_slot(Tables[t], s);
      if (c == s && !(Tables[t].zerosFixed && Tables[t].base[s] == 0)) {
        p.of[t][s] = p.count();
        p.table.push_back(t);
        p.slot.push_back(s);
      }
    }
    for (int s = 0; s < Tables[t].size(); s++) p.of[t][s] = p.of[t][canonical_slot(Tables[t], s)];
    // A mirrored zero stays as its twin does.
    if (Tables[t].zerosFixed)
      for (int s = 0; s < Tables[t].size(); s++)
        if (Tables[t].base[s] == 0) p.of[t][s] = -1;
  }
  return p;
}

// The table and slot of a weight's address, or false.
bool locate(const int* w, int& table, int& slot) {
  for (int t = 0; t < TableCount; t++)
    if (w >= Tables[t].base && w < Tables[t].base + Tables[t].size()) {
      table = t;
      slot = int(w - Tables[t].base);
      return true;
    }
  return false;
}

// The multiplier of a group under the current options.
double group_scale(Group g) {
  const EvalWeights& w = eval_weights();
  switch (g) {
    case MOBILITY_MG: return w.mobilityMidgame / 256.0;
    case MOBILITY_EG: return w.mobilityEndgame / 256.0;
    case PAWNS_MG: return w.pawnStructureMidgame / 256.0;
    case PAWNS_EG: return w.pawnStructureEndgame / 256.0;
    case PASSED_MG: return w.passedPawnsMidgame / 256.0;
    case PASSED_EG: return w.passedPawnsEndgame / 256.0;
    default: return 1;
  }
}

// Makes the engine see the tables as they are now: the position's
// piece-square tables (built from MgPST and EgPST at start-up) and the
// option-scaled weights.
void apply_weights() {
  for (int s = 0; s < 64; s++)
    for (PieceType pt = PAWN; pt <= KING; pt++) {
      Position::MgPieceSquareTable[pt][s] = Value(MgPST[pt][s]);
      Position::EgPieceSquareTable[pt][s] = Value(EgPST[pt][s]);
    }
  for (int s = 0; s < 64; s++)
    for (PieceType pt = PAWN; pt <= KING; pt++) {
      Piece b = piece_of_color_and_type(BLACK, pt);
      Position::MgPieceSquareTable[b][s] = -Position::MgPieceSquareTable[pt][flip_square(Square(s))];
      Position::EgPieceSquareTable[b][s] = -Position::EgPieceSquareTable[pt][flip_square(Square(s))];
    }
  read_weights(WHITE);
}

// --- Reading and writing evalweights.h ------------------------------------------

std::string format_values(const int* v, int n, const std::string& indent) {
  std::string s;
  for (int i = 0; i < n; i++) {
    if (i % 8 == 0) s += (i ? ",\n" : "") + indent;
    else s += ", ";
    s += std::to_string(v[i]);
  }
  return s;
}

std::string weights_source() {
  std::string s =
      "// The evaluation's weights: every number the tuner (tools/tune.cpp, program\n"
      "// tarnwick-tune) fits to game results. Written by tarnwick-tune --write;\n"
      "// edit by hand only what the tuner does not rewrite.\n"
      "//\n"
      "// The engine reads them as constants, folded into its code as any named\n"
      "// constant; the tuner's own build of the evaluation (TARNWICK_EVAL_TUNER)\n"
      "// reads the same names as variables it can change.\n"
      "#ifndef TARNWICK_EVALWEIGHTS_H\n"
      "#define TARNWICK_EVALWEIGHTS_H\n"
      "\n"
      "#ifdef TARNWICK_EVAL_TUNER\n"
      "#define TARNWICK_WEIGHT inline\n"
      "#else\n"
      "#define TARNWICK_WEIGHT constexpr\n"
      "#endif\n"
      "\n"
      "// clang-format off\n";
  for (int t = 0; t < TableCount; t++) {
    const WeightTable& w = Tables[t];
    if (t) s += "\n";
    s += std::string("// ") + w.comment + "\n";
    s += std::string("TARNWICK_WEIGHT int ") + w.name;
    if (w.rows) s += "[" + std::to_string(w.rows) + "]";
    if (w.columns) s += "[" + std::to_string(w.columns) + "]";
    if (!w.columns)
      s += " = " + std::to_string(*w.base) + ";\n";
    else if (!w.rows && w.columns <= 8)
      s += " = {" + format_values(w.base, w.columns, "").substr(0) + "};\n";
    else if (!w.rows)
      s += " = {\n" + format_values(w.base, w.columns, "    ") + "};\n";
    else {
      s += " = {\n";
      for (int r = 0; r < w.rows; r++)
        s += std::string(r ? ",\n" : "") + "    {\n" + format_values(w.base + r * w.columns, w.columns, "        ") +
             "}";
      s += "};\n";
    }
  }
  s += "// clang-format on\n\n#endif\n";
  return s;
}

// Loads the tables of an evalweights.h; false (with a message) when a table
// is missing or has the wrong number of values.
bool load_weights(const std::string& file) {
  std::ifstream in(file);
  if (!in) {
    std::cerr << "cannot read " << file << "\n";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  // Comments out of the way.
  std::string plain;
  for (size_t i = 0; i < text.size(); i++) {
    if (text.compare(i, 2, "//") == 0)
      while (i < text.size() && text[i] != '\n') i++;
    if (i < text.size()) plain += text[i];
  }
  for (int t = 0; t < TableCount; t++) {
    const WeightTable& w = Tables[t];
    std::string key = std::string("int ") + w.name;
    size_t at = plain.find(key + "[");
    if (at == std::string::npos) at = plain.find(key + " ");
    if (at == std::string::npos) {
      std::cerr << file << ": no table " << w.name << "\n";
      return false;
    }
    size_t eq = plain.find('=', at), end = plain.find(';', at);
    if (eq == std::string::npos || end == std::string::npos || eq > end) {
      std::cerr << file << ": " << w.name << " has no values\n";
      return false;
    }
    std::vector<int> values;
    const char* p = plain.c_str() + eq + 1;
    const char* stop = plain.c_str() + end;
    while (p < stop) {
      if (*p == '-' || (*p >= '0' && *p <= '9')) {
        char* next;
        values.push_back(int(std::strtol(p, &next, 10)));
        p = next;
      } else
        p++;
    }
    if (int(values.size()) != w.size()) {
      std::cerr << file << ": " << w.name << " has " << values.size() << " values, not " << w.size() << "\n";
      return false;
    }
    std::copy(values.begin(), values.end(), w.base);
  }
  return true;
}

// --- The data -----------------------------------------------------------------------

struct Sample {
  std::string fen;
  float result;  // White's: 1, 0.5, 0
};

// Reads "FEN [1.0]" or "FEN c9 "1-0";" lines; false for any other line.
bool parse_line(const std::string& line, Sample& s) {
  size_t b = line.rfind('[');
  if (b != std::string::npos) {
    double r = std::atof(line.c_str() + b + 1);
    if (line.find(']', b) == std::string::npos || !(r == 0 || r == 0.5 || r == 1)) return false;
    s.fen = line.substr(0, b);
    s.result = float(r);
  } else {
    size_t c = line.find(" c9 \"");
    if (c == std::string::npos) return false;
    std::string r = line.substr(c + 5);
    if (r.compare(0, 4, "1-0\"") == 0) s.result = 1;
    else if (r.compare(0, 4, "0-1\"") == 0) s.result = 0;
    else if (r.compare(0, 8, "1/2-1/2\"") == 0) s.result = 0.5;
    else return false;
    s.fen = line.substr(0, c);
  }
  while (!s.fen.empty() && s.fen.back() == ' ') s.fen.pop_back();
  return !s.fen.empty();
}

std::vector<Sample> read_data(const std::string& file, size_t limit) {
  std::ifstream in(file);
  if (!in) {
    std::cerr << "cannot read " << file << "\n";
    std::exit(1);
  }
  std::vector<Sample> data;
  std::string line;
  size_t bad = 0;
  while (data.size() < limit && std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    Sample s;
    if (parse_line(line, s))
      data.push_back(s);
    else
      bad++;
  }
  if (bad) std::cerr << file << ": " << bad << " lines skipped (no result)\n";
  return data;
}

// Runs f(i, thread) for i in [0, n) on the given number of threads.
void parallel_for(size_t n, int threads, const std::function<void(size_t, int)>& f) {
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; t++)
    pool.emplace_back([&, t] {
      size_t from = n * t / threads, to = n * (t + 1) / threads;
      for (size_t i = from; i < to; i++) f(i, t);
    });
  for (std::thread& th : pool) th.join();
}

// The static evaluation of a FEN from White's side; false for a FEN the
// engine refuses.
bool white_eval(const std::string& fen, int thread, int& v, Position* out = nullptr) {
  Position pos;
  if (!pos.from_fen(fen)) return false;
  EvalInfo ei;
  v = int(evaluate(pos, ei, thread));
  if (pos.side_to_move() == BLACK) v = -v;
  if (out) *out = pos;
  return true;
}

double sigmoid(double x) { return 1 / (1 + std::exp(-x)); }

double mean_error(const std::vector<int>& evals, const std::vector<Sample>& data, size_t from, size_t to,
                  double k) {
  double sum = 0;
  for (size_t i = from; i < to; i++) {
    double d = data[i].result - sigmoid(k * evals[i]);
    sum += d * d;
  }
  return to > from ? sum / double(to - from) : 0;
}

// The scale that minimises the error of these evaluations.
double fit_scale(const std::vector<int>& evals, const std::vector<Sample>& data) {
  double lo = 0.0001, hi = 0.05;
  for (int i = 0; i < 100; i++) {
    double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
    if (mean_error(evals, data, 0, data.size(), a) < mean_error(evals, data, 0, data.size(), b))
      hi = b;
    else
      lo = a;
  }
  return (lo + hi) / 2;
}

std::vector<int> evaluate_all(const std::vector<Sample>& data, int threads) {
  std::vector<int> evals(data.size(), 0);
  parallel_for(data.size(), threads, [&](size_t i, int t) {
    int v;
    if (white_eval(data[i].fen, t, v)) evals[i] = v;
  });
  return evals;
}

// --- The linear model ---------------------------------------------------------------

struct Term {
  uint16_t param;
  float coefficient;  // the group's multiplier included
};

struct Traced {
  float mgRest, egRest;  // the part of the scores no traced weight explains
  uint8_t phase, factor[2];
  bool fixed;
  uint32_t firstTerm, termCount;
};

struct Model {
  Params params;
  std::vector<Part> part;  // by parameter
  std::vector<double> weight;
  std::vector<Traced> positions;
  std::vector<Term> terms;
};

// The linear model's score of position i from White's side, with the
// middle-game and endgame scores and the scale factor it used.
double model_eval(const Model& m, const std::vector<double>& w, size_t i, double& mg, double& eg, double& sf) {
  const Traced& p = m.positions[i];
  mg = p.mgRest;
  eg = p.egRest;
  for (uint32_t k = p.firstTerm; k < p.firstTerm + p.termCount; k++) {
    const Term& t = m.terms[k];
    double c = t.coefficient * w[t.param];
    Part ph = m.part[t.param];
    if (ph != PART_EG) mg += c;
    if (ph != PART_MG) eg += c;
  }
  sf = (eg > 0 ? p.factor[WHITE] : p.factor[BLACK]) / 64.0;
  return (p.phase * mg + (128 - p.phase) * eg * sf) / 128;
}

// Traces every position with the current weights.
Model build_model(const std::vector<Sample>& data, int threads) {
  Model m;
  m.params = make_params();
  for (int k = 0; k < m.params.count(); k++) {
    m.part.push_back(Tables[m.params.table[k]].part);
    m.weight.push_back(Tables[m.params.table[k]].base[m.params.slot[k]]);
  }
  std::vector<double> scale(TableCount);
  for (int t = 0; t < TableCount; t++) scale[t] = group_scale(Tables[t].group);
  const int mgPST = 0, egPST = 1;

  m.positions.resize(data.size());
  std::vector<std::vector<Term>> termsOf(data.size());
  parallel_for(data.size(), threads, [&](size_t i, int thread) {
    EvalTrace& trace = eval_trace();
    trace = EvalTrace();
    int v;
    Position pos;
    Traced& p = m.positions[i];
    if (!white_eval(data[i].fen, thread, v, &pos)) {
      p.fixed = true;
      return;
    }
    // The piece-square values come from the position, not the evaluation.
    std::vector<double> c(m.params.count(), 0);
    for (Square s = SQ_A1; s <= SQ_H8; s++) {
      if (!pos.square_is_occupied(s)) continue;
      PieceType pt = pos.type_of_piece_on(s);
      bool white = pos.color_of_piece_on(s) == WHITE;
      int slot = int(pt) * 64 + (white ? int(s) : int(flip_square(s)));
      c[m.params.of[mgPST][slot]] += white ? 1 : -1;
      c[m.params.of[egPST][slot]] += white ? 1 : -1;
    }
    for (const auto& term : trace.terms) {
      int t, slot;
      if (!locate(term.first, t, slot) || m.params.of[t][slot] < 0) continue;
      c[m.params.of[t][slot]] += term.second * scale[t];
    }
    double mg = trace.mgValue, eg = trace.egValue;
    for (int k = 0; k < m.params.count(); k++) {
      if (c[k] == 0) continue;
      termsOf[i].push_back({uint16_t(k), float(c[k])});
      if (m.part[k] != PART_EG) mg -= c[k] * m.weight[k];
      if (m.part[k] != PART_MG) eg -= c[k] * m.weight[k];
    }
    p.mgRest = float(mg);
    p.egRest = float(eg);
    p.phase = uint8_t(pos.game_phase());
    p.factor[WHITE] = uint8_t(trace.factor[WHITE]);
    p.factor[BLACK] = uint8_t(trace.factor[BLACK]);
    p.fixed = trace.fixed;
  });
  size_t total = 0;
  for (const std::vector<Term>& t : termsOf) total += t.size();
  m.terms.reserve(total);
  for (size_t i = 0; i < data.size(); i++) {
    m.positions[i].firstTerm = uint32_t(m.terms.size());
    m.positions[i].termCount = uint32_t(termsOf[i].size());
    m.terms.insert(m.terms.end(), termsOf[i].begin(), termsOf[i].end());
    std::vector<Term>().swap(termsOf[i]);
  }
  return m;
}

// The model's error and its gradient over positions [0, n).
double model_gradient(const Model& m, const std::vector<double>& w, const std::vector<Sample>& data, size_t n,
                      double k, int threads, std::vector<double>& gradient) {
  std::vector<std::vector<double>> g(threads, std::vector<double>(w.size(), 0));
  std::vector<double> err(threads, 0);
  std::vector<size_t> used(threads, 0);
  parallel_for(n, threads, [&](size_t i, int t) {
    const Traced& p = m.positions[i];
    if (p.fixed) return;
    double mg, eg, sf;
    double e = model_eval(m, w, i, mg, eg, sf);
    double s = sigmoid(k * e);
    double d = data[i].result - s;
    err[t] += d * d;
    used[t]++;
    double base = -2 * d * s * (1 - s) * k;
    double dmg = base * p.phase / 128, deg = base * (128 - p.phase) / 128 * sf;
    for (uint32_t j = p.firstTerm; j < p.firstTerm + p.termCount; j++) {
      const Term& term = m.terms[j];
      Part ph = m.part[term.param];
      double dd = (ph != PART_EG ? dmg : 0) + (ph != PART_MG ? deg : 0);
      g[t][term.param] += dd * term.coefficient;
    }
  });
  size_t total = 0;
  double sum = 0;
  gradient.assign(w.size(), 0);
  for (int t = 0; t < threads; t++) {
    sum += err[t];
    total += used[t];
    for (size_t j = 0; j < w.size(); j++) gradient[j] += g[t][j];
  }
  if (total)
    for (double& x : gradient) x /= double(total);
  return total ? sum / double(total) : 0;
}

// --- The win/draw/loss model --------------------------------------------------------

// P(win) = sigmoid((v - a) / b), P(loss) = sigmoid((-v - a) / b), a and b
// linear in the phase p (0..128): a = a0 + a1 p / 128, b = b0 + b1 p / 128.
struct WdlModel {
  double a0, a1, b0, b1;
};

void wdl_chances(const WdlModel& m, double v, int phase, double& win, double& loss) {
  double a = m.a0 + m.a1 * phase / 128, b = std::max(1.0, m.b0 + m.b1 * phase / 128);
  win = sigmoid((v - a) / b);
  loss = sigmoid((-v - a) / b);
}

// The mean log-loss of the model on positions [from, to).
double wdl_log_loss(const WdlModel& m, const std::vector<int>& evals, const std::vector<int>& phases,
                    const std::vector<Sample>& data, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; i++) {
    double w, l;
    wdl_chances(m, evals[i], phases[i], w, l);
    double d = std::max(1e-6, 1 - w - l);
    double p = data[i].result == 1 ? w : data[i].result == 0 ? l : d;
    sum -= std::log(std::max(p, 1e-6));
  }
  return to > from ? sum / double(to - from) : 0;
}

void fit_wdl(const std::vector<Sample>& data, size_t train, int threads) {
  std::vector<int> evals(data.size()), phases(data.size());
  parallel_for(data.size(), threads, [&](size_t i, int t) {
    Position pos;
    int v = 0;
    if (white_eval(data[i].fen, t, v, &pos)) phases[i] = pos.game_phase();
    evals[i] = v;
  });
  // Counts by phase bucket and score bucket make every step cheap.
  const int PhaseBuckets = 9, ScoreStep = 16, ScoreBuckets = 501;
  std::vector<double> n(PhaseBuckets * ScoreBuckets * 3, 0);
  for (size_t i = 0; i < train; i++) {
    int pb = (phases[i] * (PhaseBuckets - 1) + 64) / 128;
    int sb = std::max(0, std::min(ScoreBuckets - 1, evals[i] / ScoreStep + ScoreBuckets / 2));
    int r = data[i].result == 1 ? 0 : data[i].result == 0 ? 2 : 1;
    n[(pb * ScoreBuckets + sb) * 3 + r]++;
  }
  auto loss = [&](const WdlModel& m) {
    double sum = 0;
    for (int pb = 0; pb < PhaseBuckets; pb++)
      for (int sb = 0; sb < ScoreBuckets; sb++) {
        const double* c = &n[(pb * ScoreBuckets + sb) * 3];
        if (c[0] + c[1] + c[2] == 0) continue;
        double w, l;
        wdl_chances(m, (sb - ScoreBuckets / 2) * ScoreStep, pb * 128 / (PhaseBuckets - 1), w, l);
        double d = std::max(1e-6, 1 - w - l);
        sum -= c[0] * std::log(std::max(w, 1e-6)) + c[1] * std::log(d) + c[2] * std::log(std::max(l, 1e-6));
      }
    return sum / double(train);
  };
  // Coordinate descent with shrinking steps.
  WdlModel m = {200, 0, 150, 0};
  double* x[4] = {&m.a0, &m.a1, &m.b0, &m.b1};
  double step = 64;
  double best = loss(m);
  while (step > 0.01) {
    bool moved = false;
    for (double* p : x)
      for (double dir : {1.0, -1.0}) {
        double old = *p;
        *p += dir * step;
        double e = loss(m);
        if (e < best) {
          best = e;
          moved = true;
        } else
          *p = old;
      }
    if (!moved) step /= 2;
  }
  // The held-out check: the model against the result frequencies alone.
  double freq[3] = {0, 0, 0};
  for (size_t i = 0; i < train; i++) freq[data[i].result == 1 ? 0 : data[i].result == 0 ? 2 : 1]++;
  double base = 0, predicted[3] = {0, 0, 0}, seen[3] = {0, 0, 0};
  for (size_t i = train; i < data.size(); i++) {
    int r = data[i].result == 1 ? 0 : data[i].result == 0 ? 2 : 1;
    base -= std::log(std::max(freq[r] / double(train), 1e-6));
    double w, l;
    wdl_chances(m, evals[i], phases[i], w, l);
    predicted[0] += w;
    predicted[2] += l;
    predicted[1] += 1 - w - l;
    seen[r]++;
  }
  size_t held = data.size() - train;
  std::printf("wdl model: a = %.1f + %.1f * phase / 128, b = %.1f + %.1f * phase / 128 (engine units)\n", m.a0,
              m.a1, m.b0, m.b1);
  std::printf("wdl log-loss: training %.5f; held out %.5f (the result frequencies alone: %.5f)\n", best,
              wdl_log_loss(m, evals, phases, data, train, data.size()), held ? base / double(held) : 0);
  if (held)
    std::printf("wdl held out: predicted W/D/L %.1f%%/%.1f%%/%.1f%%, seen %.1f%%/%.1f%%/%.1f%%\n",
                100 * predicted[0] / held, 100 * predicted[1] / held, 100 * predicted[2] / held,
                100 * seen[0] / held, 100 * seen[1] / held, 100 * seen[2] / held);
}

// --- The driver ---------------------------------------------------------------------

struct Config {
  std::string data, errorFile, weightsFile, heldOutFile, writeFile = "tuned-evalweights.h";
  int threads = 1, epochs = 1000, holdout = 10;
  double rate = 0, l2 = 0;  // rate 0: the method's own (2500 plain, 0.1 Adam)
  size_t limit = ~size_t(0);
  bool wdl = false, adam = false;
  std::vector<std::pair<std::string, std::string>> options;
};

void usage() {
  std::cerr << "usage: tarnwick-tune [--threads N] [--epochs N] [--rate R] [--adam] [--l2 L] [--holdout PERCENT] [--limit N]\n"
               "                     [--heldout FILE] [--weights FILE] [--write FILE] [--option NAME=VALUE] DATA\n"
               "       tarnwick-tune [--weights FILE] [--threads N] [--option NAME=VALUE] --error FILE\n"
               "       tarnwick-tune [--weights FILE] [--threads N] [--holdout PERCENT | --heldout FILE] --wdl DATA\n";
  std::exit(2);
}

Config parse_args(int argc, char* argv[]) {
  Config c;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage();
      return argv[++i];
    };
    if (a == "--threads") c.threads = std::max(1, std::min(64, std::atoi(value().c_str())));
    else if (a == "--epochs") c.epochs = std::max(0, std::atoi(value().c_str()));
    else if (a == "--rate") c.rate = std::atof(value().c_str());
    else if (a == "--l2") c.l2 = std::max(0.0, std::atof(value().c_str()));
    else if (a == "--holdout") c.holdout = std::max(0, std::min(90, std::atoi(value().c_str())));
    else if (a == "--limit") c.limit = size_t(std::max(1L, std::atol(value().c_str())));
    else if (a == "--weights") c.weightsFile = value();
    else if (a == "--write") c.writeFile = value();
    else if (a == "--heldout") c.heldOutFile = value();
    else if (a == "--error") c.errorFile = value();
    else if (a == "--wdl") c.wdl = true;
    else if (a == "--gd") c.adam = false;
    else if (a == "--adam") c.adam = true;
    else if (a == "--option") {
      std::string o = value();
      size_t eq = o.find('=');
      if (eq == std::string::npos || eq == 0) usage();
      c.options.emplace_back(o.substr(0, eq), o.substr(eq + 1));
    }
    else if (!a.empty() && a[0] == '-') usage();
    else c.data = a;
  }
  if (c.errorFile.empty() && c.data.empty()) usage();
  if (c.rate <= 0) c.rate = c.adam ? 0.1 : 2500;
  return c;
}

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char* argv[]) {
  Config cfg = parse_args(argc, argv);
  Application::initialize();
  if (init_eval(cfg.threads) < cfg.threads) {
    std::cerr << "not enough memory for " << cfg.threads << " threads\n";
    return 1;
  }
  for (const auto& o : cfg.options) {
    if (get_option_text(o.first).empty()) {
      std::cerr << "no such option: " << o.first << "\n";
      return 2;
    }
    set_option_value(o.first, o.second);
  }
  if (!cfg.weightsFile.empty() && !load_weights(cfg.weightsFile)) return 1;
  apply_weights();

  if (!cfg.errorFile.empty()) {
    std::vector<Sample> data = read_data(cfg.errorFile, cfg.limit);
    std::vector<int> evals = evaluate_all(data, cfg.threads);
    double k = fit_scale(evals, data);
    std::printf("%.6f\n", mean_error(evals, data, 0, data.size(), k));
    return 0;
  }

  auto start = std::chrono::steady_clock::now();
  std::vector<Sample> data = read_data(cfg.data, cfg.limit);
  if (data.size() < 2) {
    std::cerr << cfg.data << ": too few positions\n";
    return 1;
  }
  size_t train = data.size() - data.size() * size_t(cfg.holdout) / 100;
  if (!cfg.heldOutFile.empty()) {
    train = data.size();
    std::vector<Sample> held = read_data(cfg.heldOutFile, cfg.limit);
    data.insert(data.end(), held.begin(), held.end());
  }
  std::printf("positions: %zu (training %zu, held out %zu)\n", data.size(), train, data.size() - train);

  if (cfg.wdl) {
    fit_wdl(data, train, cfg.threads);
    return 0;
  }

  std::vector<int> evals = evaluate_all(data, cfg.threads);
  double k = fit_scale(evals, data);
  std::printf("scale K: %.7f\n", k);
  std::printf("error before: %.6f (training %.6f, held out %.6f)\n", mean_error(evals, data, 0, data.size(), k),
              mean_error(evals, data, 0, train, k), mean_error(evals, data, train, data.size(), k));

  Model m = build_model(data, cfg.threads);
  std::vector<bool> used(m.params.count(), false);
  for (const Term& t : m.terms) used[t.param] = true;
  std::printf("weights: %d, %d of them used by these positions (%zu terms traced), traced in %.1f s\n",
              m.params.count(), int(std::count(used.begin(), used.end(), true)), m.terms.size(),
              seconds_since(start));

  // Full batch: plain descent with momentum, or Adam.
  std::vector<double> w = m.weight, g, mom(w.size(), 0), vel(w.size(), 0);
  const double beta1 = 0.9, beta2 = 0.999, eps = 1e-12;
  auto fitStart = std::chrono::steady_clock::now();
  for (int epoch = 1; epoch <= cfg.epochs; epoch++) {
    double e = model_gradient(m, w, data, train, k, cfg.threads, g);
    for (size_t j = 0; j < w.size(); j++) {
      g[j] += 2 * cfg.l2 * (w[j] - m.weight[j]);
      if (!cfg.adam) {
        // Plain gradient descent with momentum: a weight moves with the
        // evidence for it, so rare terms move little.
        mom[j] = beta1 * mom[j] + g[j];
        w[j] -= cfg.rate * mom[j];
        continue;
      }
      mom[j] = beta1 * mom[j] + (1 - beta1) * g[j];
      vel[j] = beta2 * vel[j] + (1 - beta2) * g[j] * g[j];
      double mh = mom[j] / (1 - std::pow(beta1, epoch)), vh = vel[j] / (1 - std::pow(beta2, epoch));
      w[j] -= cfg.rate * mh / (std::sqrt(vh) + eps);
    }
    if (epoch == 1 || epoch % 50 == 0 || epoch == cfg.epochs)
      std::printf("pass %d: model error %.6f (%.1f s)\n", epoch, e, seconds_since(fitStart));
    std::fflush(stdout);
  }

  // Round, store, and measure with the engine's own evaluation.
  for (int j = 0; j < m.params.count(); j++) {
    int t = m.params.table[j];
    int v = int(std::lround(w[j]));
    for (int s = 0; s < Tables[t].size(); s++)
      if (m.params.of[t][s] == j) Tables[t].base[s] = v;
  }
  apply_weights();
  std::vector<int> after = evaluate_all(data, cfg.threads);
  std::printf("error after: %.6f (training %.6f, held out %.6f)\n", mean_error(after, data, 0, data.size(), k),
              mean_error(after, data, 0, train, k), mean_error(after, data, train, data.size(), k));
  // How closely the linear model followed the engine: the same rounded
  // weights through both.
  std::vector<double> rounded(w.size());
  for (size_t j = 0; j < w.size(); j++) rounded[j] = double(std::lround(w[j]));
  double gap = 0;
  size_t counted = 0;
  for (size_t i = 0; i < data.size(); i++) {
    if (m.positions[i].fixed) continue;
    double mg, eg, sf;
    gap += std::fabs(model_eval(m, rounded, i, mg, eg, sf) - after[i]);
    counted++;
  }
  std::printf("model against engine after: %.1f units apart on average\n", counted ? gap / double(counted) : 0);
  std::printf("time: %.1f s, %d passes on %d threads\n", seconds_since(start), cfg.epochs, cfg.threads);

  std::ofstream out(cfg.writeFile);
  out << weights_source();
  if (!out) {
    std::cerr << "cannot write " << cfg.writeFile << "\n";
    return 1;
  }
  std::printf("weights written to %s\n", cfg.writeFile.c_str());
  return 0;
}
