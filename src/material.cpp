#include "material.h"

#include <cassert>
#include <iostream>
#include <new>
#include <type_traits>

#include "evaltrace.h"
#include "evalweights.h"

namespace {

// The penalties for rooks and queens beside a first rook and the imbalance
// polynomial's coefficients are in evalweights.h.

// Total non-pawn material above which space is evaluated.
const int SpaceWeightMaterialLimit = 11755;

// Scale factors of a pawnless side at most a minor piece ahead, by its
// number of bishops.
const int NoPawnsFactor[3] = {6, 12, 32};

// Imbalance polynomial, by bishop pair, pawns, knights, bishops, rooks,
// queens; only j <= i is used in the quadratic tables.



// The imbalance of colour c against them, from c's point of view, in 1/16;
// traced as sign times it, in units.
int imbalance(const int count[2][6], Color c, int sign) {
  Color them = opposite_color(c);
  int v = 0;
  for (int i = 0; i < 6; i++) {
    if (!count[c][i]) continue;
    int term = LinearCoefficients[i];
    trace_weight(&LinearCoefficients[i], sign * count[c][i] / 16.0);
    for (int j = 0; j <= i; j++) {
      term += QuadraticCoefficientsSameColor[i][j] * count[c][j] +
              QuadraticCoefficientsOppositeColor[i][j] * count[them][j];
      trace_weight(&QuadraticCoefficientsSameColor[i][j], sign * count[c][i] * count[c][j] / 16.0);
      trace_weight(&QuadraticCoefficientsOppositeColor[i][j], sign * count[c][i] * count[them][j] / 16.0);
    }
    v += count[c][i] * term;
  }
  return v;
}

}  // namespace

void MaterialInfo::clear() {
  value = 0;
  factor[WHITE] = factor[BLACK] = uint8_t(SCALE_FACTOR_NORMAL);
  evaluationFunction = nullptr;
  scalingFunction[WHITE] = scalingFunction[BLACK] = nullptr;
  spaceWeight = 0;
}

static_assert(std::is_trivially_destructible<MaterialInfo>::value, "material entries need no destructor");

MaterialInfoTable::MaterialInfoTable(unsigned numOfEntries, TableMemory m)
    : size(numOfEntries), entries(nullptr), funcs(nullptr), memory(m) {
  assert(size >= 2 && (size & (size - 1)) == 0);
  void* raw = memory.allocate(size_t(size) * sizeof(MaterialInfo));
  if (raw) {
    entries = static_cast<MaterialInfo*>(raw);
    for (unsigned i = 0; i < size; i++) new (entries + i) MaterialInfo();
    funcs = new (std::nothrow) EndgameFunctions;
  }
  if (!ready()) {
    std::cerr << "Failed to allocate " << size * sizeof(MaterialInfo) << " bytes for material hash table."
              << std::endl;
    return;
  }
  // A cleared slot's key points at another slot, so no lookup matches it:
  // the key of king against king (0) is a real key.
  for (unsigned i = 0; i < size; i++) entries[i].key = Key(i ^ 1);
}

MaterialInfoTable::~MaterialInfoTable() {
  delete funcs;
  if (entries) memory.release(entries, size_t(size) * sizeof(MaterialInfo));
}

MaterialInfo* MaterialInfoTable::recompute(const Position& pos) {
  Key key = pos.get_material_key();
  MaterialInfo* mi = entries + (unsigned(key) & (size - 1));
  mi->clear();
  mi->key = key;
  compute(pos, mi);
  return mi;
}

MaterialInfo* MaterialInfoTable::get_material_info(const Position& pos) {
  Key key = pos.get_material_key();
  MaterialInfo* mi = entries + (unsigned(key) & (size - 1));
  if (mi->key == key) return mi;

  mi->clear();
  mi->key = key;
  compute(pos, mi);
  return mi;
}

// Fills a cleared entry for pos's material; the first rule that applies wins.
void MaterialInfoTable::compute(const Position& pos, MaterialInfo* mi) const {
  Key key = mi->key;
  const int npW = pos.non_pawn_material(WHITE), npB = pos.non_pawn_material(BLACK);
  const int np[2] = {npW, npB};

  if (const EndgameEvaluationFunctionBase* f = funcs->get_evaluation_function(key)) {
    mi->evaluationFunction = f;
    return;
  }
  if (npB == 0 && pos.piece_count(BLACK, PAWN) == 0 && npW >= RookValueMidgame) {
    mi->evaluationFunction = &EvaluateKXK;
    return;
  }
  if (npW == 0 && pos.piece_count(WHITE, PAWN) == 0 && npB >= RookValueMidgame) {
    mi->evaluationFunction = &EvaluateKKX;
    return;
  }
  if (!pos.pieces(PAWN) && !pos.pieces(ROOK) && !pos.pieces(QUEEN) &&
      pos.piece_count(WHITE, KNIGHT) + pos.piece_count(WHITE, BISHOP) <= 2 &&
      pos.piece_count(BLACK, KNIGHT) + pos.piece_count(BLACK, BISHOP) <= 2) {
    mi->evaluationFunction = &EvaluateKmmKm;
    return;
  }
  if (const EndgameScalingFunctionBase* f = funcs->get_scaling_function(key)) {
    mi->scalingFunction[f->stronger_side()] = f;
    return;
  }

  // A lone bishop with pawns.
  if (npW == BishopValueMidgame && pos.piece_count(WHITE, BISHOP) == 1 && pos.piece_count(WHITE, PAWN) > 0)
    mi->scalingFunction[WHITE] = &ScaleKBPsK;
  if (npB == BishopValueMidgame && pos.piece_count(BLACK, BISHOP) == 1 && pos.piece_count(BLACK, PAWN) > 0)
    mi->scalingFunction[BLACK] = &ScaleKKBPs;

  // A lone queen against a lone rook with pawns.
  for (Color c = WHITE; c <= BLACK; c++) {
    Color them = opposite_color(c);
    if (pos.piece_count(c, PAWN) == 0 && np[c] == QueenValueMidgame && pos.piece_count(c, QUEEN) == 1 &&
        np[them] == RookValueMidgame && pos.piece_count(them, ROOK) == 1 && pos.piece_count(them, PAWN) > 0) {
      mi->scalingFunction[c] = c == WHITE ? &ScaleKQKRPs : &ScaleKRPsKQ;
      break;
    }
  }

  // Kings and pawns only.
  if (npW + npB == 0) {
    if (pos.piece_count(BLACK, PAWN) == 0)
      mi->scalingFunction[WHITE] = &ScaleKPsK;
    else if (pos.piece_count(WHITE, PAWN) == 0)
      mi->scalingFunction[BLACK] = &ScaleKKPs;
    else if (pos.piece_count(WHITE, PAWN) == 1 && pos.piece_count(BLACK, PAWN) == 1) {
      mi->scalingFunction[WHITE] = &ScaleKPKPw;
      mi->scalingFunction[BLACK] = &ScaleKPKPb;
    }
  }

  if (npW + npB > SpaceWeightMaterialLimit) {
    int minors = pos.piece_count(WHITE, KNIGHT) + pos.piece_count(WHITE, BISHOP) +
                 pos.piece_count(BLACK, KNIGHT) + pos.piece_count(BLACK, BISHOP);
    mi->spaceWeight = minors * minors;
  }

  int count[2][6];
  for (Color c = WHITE; c <= BLACK; c++) {
    count[c][0] = pos.piece_count(c, BISHOP) > 1;
    count[c][1] = pos.piece_count(c, PAWN);
    count[c][2] = pos.piece_count(c, KNIGHT);
    count[c][3] = pos.piece_count(c, BISHOP);
    count[c][4] = pos.piece_count(c, ROOK);
    count[c][5] = pos.piece_count(c, QUEEN);
  }

  int v = 0;
  for (Color c = WHITE; c <= BLACK; c++) {
    Color them = opposite_color(c);
    int sign = c == WHITE ? 1 : -1;

    if (pos.piece_count(c, PAWN) == 0 && np[c] - np[them] <= BishopValueMidgame) {
      if (np[c] == np[them] || np[c] < RookValueMidgame)
        mi->factor[c] = 0;
      else if (pos.piece_count(c, BISHOP) < 3)
        mi->factor[c] = uint8_t(NoPawnsFactor[pos.piece_count(c, BISHOP)]);
    }

    if (pos.piece_count(c, ROOK) > 0) {
      v -= sign * ((pos.piece_count(c, ROOK) - 1) * RedundantRookPenalty +
                   pos.piece_count(c, QUEEN) * RedundantQueenPenalty);
      trace_weight(&RedundantRookPenalty, -sign * (pos.piece_count(c, ROOK) - 1) / 16.0);
      trace_weight(&RedundantQueenPenalty, -sign * pos.piece_count(c, QUEEN) / 16.0);
    }

    v += sign * imbalance(count, c, sign);
  }
  mi->value = int16_t(v / 16);
}
