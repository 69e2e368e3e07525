/*
 * Scores and scales endgames with few pieces, recognised by the material left on the board.
 * Endings with one exact piece list go into two maps at construction, keyed by a hash of that
 * material and entered once per colour; a lookup with a material key gives the function or null.
 * Endings with a varying number of pieces are constant objects outside the maps. An evaluation
 * function works out a score for the stronger side and turns its sign for the side to move, while
 * a scaling function gives a factor or declines with SCALE_FACTOR_NONE. The material is checked by
 * assertions alone, so a caller has to pick the function that fits the position.
 */
#include "endgame.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "bitbase.h"
#include "bitboard.h"
#include "bitcount.h"

namespace {

// Pushes the losing king to the edge (a1 first).
const int MateTable[64] = {100, 90, 80, 70, 70, 80, 90, 100, 90,  70, 60, 50, 50, 60, 70, 90,
                           80,  60, 40, 30, 30, 40, 60, 80,  70,  50, 30, 20, 20, 30, 50, 70,
                           70,  50, 30, 20, 20, 30, 50, 70,  80,  60, 40, 30, 30, 40, 60, 80,
                           90,  70, 60, 50, 50, 60, 70, 90,  100, 90, 80, 70, 70, 80, 90, 100};

// Pushes the losing king to the a1 and h8 corners, those a dark-squared
// bishop can reach.
const int KBNKMateTable[64] = {200, 190, 180, 170, 160, 150, 140, 130, 190, 180, 170, 160, 150,
                               140, 130, 140, 180, 170, 155, 140, 140, 125, 140, 150, 170, 160,
                               140, 120, 110, 140, 150, 160, 160, 150, 140, 110, 120, 140, 160,
                               170, 150, 140, 125, 140, 140, 155, 170, 180, 140, 130, 140, 150,
                               160, 170, 180, 190, 130, 140, 150, 160, 170, 180, 190, 200};

// Bonus for the winning king by its distance to the losing king.
const int DistanceBonus[8] = {0, 0, 100, 80, 60, 40, 20, 10};

// Bonus for the rook's side by the distance of the knight from its king.
const int KRKNKingKnightDistancePenalty[8] = {0, 0, 4, 10, 20, 32, 48, 70};

// KQKR: the queen's advantage over the rook.
const int QueenMinusRook = QueenValueEndgame - RookValueEndgame;

// Scale factors of the rook-and-pawn endgames.
const int KRPPKRPScaleFactors[8] = {0, 10, 10, 15, 20, 40, 0, 0};

// Squares seen from the stronger side: the board turned for Black, and
// mirrored left to right when flop is set (pawn on files e-h).
inline Square normalise(Color strongerSide, bool flop, Square s) {
  // Squares that are compared with one another must pass through here with the same strongerSide
  // and flop, or the distances between them lose their meaning. With Black stronger and flop set,
  // e5 becomes e4 and then d4.
  if (strongerSide == BLACK) s = flip_square(s);
  return flop ? flop_square(s) : s;
}

inline bool on_files_e_to_h(Square s) { return square_file(s) >= FILE_E; }

// Scores here are worked out as good for the stronger side; the sign is turned when the weaker
// side is to move, so the result is seen from the player on move.
inline Value from_side_to_move(const Position& pos, Color strongerSide, int r) {
  return pos.side_to_move() == strongerSide ? Value(r) : Value(-r);
}

inline bool same_square_color(Square a, Square b) { return square_color(a) == square_color(b); }

// The stronger side's pawn furthest up the board, seen from that side.
Rank most_advanced_rank(const Position& pos, Color c) {
  // RANK_1 is below any rank a pawn can stand on, so it also serves as the answer for a side
  // without pawns.
  Rank best = RANK_1;
  for (int i = 0; i < pos.piece_count(c, PAWN); i++) {
    Rank r = relative_rank(c, pos.piece_list(c, PAWN, i));
    if (r > best) best = r;
  }
  return best;
}

}  // namespace

// The constructor argument is the stronger side, so an ending that either colour may be winning
// needs two objects. KmmKm is a draw whichever side is called stronger, so one object does. For
// KQKRPs the stronger side is the one with the queen.
const EvaluationFunction<KXK> EvaluateKXK(WHITE), EvaluateKKX(BLACK);
const EvaluationFunction<KmmKm> EvaluateKmmKm(WHITE);
const ScalingFunction<KBPsK> ScaleKBPsK(WHITE), ScaleKKBPs(BLACK);
const ScalingFunction<KQKRPs> ScaleKQKRPs(WHITE), ScaleKRPsKQ(BLACK);
const ScalingFunction<KPsK> ScaleKPsK(WHITE), ScaleKKPs(BLACK);
const ScalingFunction<KPKP> ScaleKPKPw(WHITE), ScaleKPKPb(BLACK);

// Registry.

EndgameFunctions::EndgameFunctions() {
  // The code names the stronger side's pieces first; add() derives the entry with the colours
  // exchanged, so listing "KKNN" here as well would collide with "KNNK".
  add<EvaluationFunction<KNNK>>("KNNK");
  add<EvaluationFunction<KPK>>("KPK");
  add<EvaluationFunction<KBNK>>("KBNK");
  add<EvaluationFunction<KRKP>>("KRKP");
  add<EvaluationFunction<KRKB>>("KRKB");
  add<EvaluationFunction<KRKN>>("KRKN");
  add<EvaluationFunction<KQKR>>("KQKR");
  add<EvaluationFunction<KBBKN>>("KBBKN");

  add<ScalingFunction<KNPK>>("KNPK");
  add<ScalingFunction<KRPKR>>("KRPKR");
  add<ScalingFunction<KBPKB>>("KBPKB");
  add<ScalingFunction<KBPPKB>>("KBPPKB");
  add<ScalingFunction<KBPKN>>("KBPKN");
  add<ScalingFunction<KRPPKRP>>("KRPPKRP");
}

// The maps own the functions made in add(). They are deleted through base-class pointers, which
// relies on a virtual destructor in both bases.
EndgameFunctions::~EndgameFunctions() {
  for (auto& e : evalMap) delete e.second;
  for (auto& e : scaleMap) delete e.second;
}

// These specialisations choose the map by result type, which lets add() serve evaluation and
// scaling functions with the same body.
template <>
std::map<Key, EndgameEvaluationFunctionBase*>& EndgameFunctions::map<Value>() {
  return evalMap;
}
template <>
std::map<Key, EndgameScalingFunctionBase*>& EndgameFunctions::map<ScaleFactor>() {
  return scaleMap;
}
template <>
const std::map<Key, EndgameEvaluationFunctionBase*>& EndgameFunctions::get<Value>() const {
  return evalMap;
}
template <>
const std::map<Key, EndgameScalingFunctionBase*>& EndgameFunctions::get<ScaleFactor>() const {
  return scaleMap;
}

EndgameEvaluationFunctionBase* EndgameFunctions::get_evaluation_function(Key key) const {
  auto it = evalMap.find(key);
  return it == evalMap.end() ? nullptr : it->second;
}

EndgameScalingFunctionBase* EndgameFunctions::get_scaling_function(Key key) const {
  auto it = scaleMap.find(key);
  return it == scaleMap.end() ? nullptr : it->second;
}

// Turns a code such as "KRPKR" into a material key. The first K starts White's pieces and the
// second Black's, so the code as written stands for a stronger White. The key can be found only if
// positions combine the zobMaterial entries in the same way.
Key EndgameFunctions::buildKey(const std::string& keyCode) {
  assert(!keyCode.empty() && keyCode[0] == 'K' && keyCode.size() < 8);
  int count[2][8] = {};
  int side = -1;
  for (char ch : keyCode) {
    // side starts at -1 and goes up before the piece is counted, so a K belongs to the side it
    // opens.
    if (ch == 'K') side++;
    PieceType pt = piece_type_from_char(ch);
    if (side >= 0 && side <= 1 && pt != NO_PIECE_TYPE) count[side][pt]++;
  }
  Key key = 0;
  // The entries from 0 up to and including the count are combined, so a missing piece type still
  // adds its entry 0 and two pawns add entries 0, 1 and 2. The loop runs from PAWN to QUEEN,
  // leaving the kings out of the key.
  for (Color c = WHITE; c <= BLACK; c++)
    for (PieceType pt = PAWN; pt <= QUEEN; pt++)
      for (int k = 0; k <= count[c][pt]; k++) key ^= Position::zobMaterial[c][pt][k];
  return key;
}

// Exchanges the two halves at the second K: "KRPKR" is cut at index 3 and becomes "KRKRP". A code
// without a second K comes back unchanged.
std::string EndgameFunctions::swapColors(const std::string& keyCode) {
  std::string::size_type second = keyCode.find('K', 1);
  if (second == std::string::npos) return keyCode;
  return keyCode.substr(second) + keyCode.substr(0, second);
}

// Makes one function per colour as stronger side and files it under the matching code: the code as
// given for White, the exchanged one for Black. A code with equal halves, such as "KRKR", would
// give the same key twice and fail the assertion.
template <class T>
void EndgameFunctions::add(const std::string& keyCode) {
  typedef typename T::ResultType R;
  const std::string codes[2] = {keyCode, swapColors(keyCode)};
  for (Color c = WHITE; c <= BLACK; c++) {
    T* f = new T(c);
    // A key already present keeps its function; two registered endgames
    // never share a key.
    bool inserted = map<R>().insert({buildKey(codes[c]), f}).second;
    assert(inserted);
    // With assertions compiled out a refused insertion ends here, and the function must be freed
    // because no map has taken it over.
    if (!inserted) delete f;
  }
}

// Evaluation functions: r is worked out for the stronger side.

template <>
Value EvaluationFunction<KXK>::apply(const Position& pos) const {
  // The weaker side has a bare king and the stronger side at least a rook's worth of pieces.
  assert(pos.non_pawn_material(weakerSide) == VALUE_ZERO && pos.piece_count(weakerSide, PAWN) == 0);
  assert(pos.non_pawn_material(strongerSide) >= RookValueMidgame);
  Square sk = pos.king_square(strongerSide), wk = pos.king_square(weakerSide);
  // Material outweighs the two king terms, which steer play towards mate: driving the losing king
  // from d4 to a1 raises the table term from 20 to 100, and bringing the kings from distance 5 to
  // 2 raises the bonus from 40 to 100. Legal kings are at least two squares apart, so entries 0
  // and 1 of the bonus are not reached.
  int r = pos.piece_count(strongerSide, PAWN) * PawnValueEndgame + pos.non_pawn_material(strongerSide) +
          MateTable[wk] + DistanceBonus[square_distance(sk, wk)];
  // A queen, a rook or more than one bishop earns the known-win bonus; knights alone or a single
  // bishop with knights do not.
  if (pos.piece_count(strongerSide, QUEEN) || pos.piece_count(strongerSide, ROOK) ||
      pos.piece_count(strongerSide, BISHOP) > 1)
    r += VALUE_KNOWN_WIN;
  return from_side_to_move(pos, strongerSide, r);
}

template <>
Value EvaluationFunction<KBNK>::apply(const Position& pos) const {
  assert(pos.piece_count(strongerSide, BISHOP) == 1 && pos.piece_count(strongerSide, KNIGHT) == 1);
  assert(pos.non_pawn_material(weakerSide) == VALUE_ZERO && !pos.pieces(PAWN));
  Square sk = pos.king_square(strongerSide), wk = pos.king_square(weakerSide);
  // On a light-squared bishop the mating corners are a8 and h1.
  if (square_color(pos.piece_list(strongerSide, BISHOP, 0)) == 1) {
    // The table favours a1 and h8, so the board is mirrored left to right: a losing king on h1 is
    // looked up as a1 and scores 200. Both kings are mirrored, as the distance between them would
    // otherwise be wrong.
    sk = flop_square(sk);
    wk = flop_square(wk);
  }
  int r = VALUE_KNOWN_WIN + DistanceBonus[square_distance(sk, wk)] + KBNKMateTable[wk];
  return from_side_to_move(pos, strongerSide, r);
}

// Decided by the win-or-draw table of king and pawn against king, which is asked with the stronger
// side as White and the pawn on files a-d.
template <>
Value EvaluationFunction<KPK>::apply(const Position& pos) const {
  assert(pos.piece_count(strongerSide, PAWN) == 1 && pos.non_pawn_material(strongerSide) == VALUE_ZERO);
  assert(pos.non_pawn_material(weakerSide) == VALUE_ZERO && pos.piece_count(weakerSide, PAWN) == 0);
  Square p = pos.piece_list(strongerSide, PAWN, 0);
  // Has to be read before p is normalised, since afterwards the pawn is on files a-d and the test
  // would be false.
  bool flop = on_files_e_to_h(p);
  Square sk = normalise(strongerSide, flop, pos.king_square(strongerSide));
  Square wk = normalise(strongerSide, flop, pos.king_square(weakerSide));
  p = normalise(strongerSide, flop, p);
  // WHITE stands for the stronger side here, to match the turned squares, whatever its real
  // colour.
  Color stm = pos.side_to_move() == strongerSide ? WHITE : BLACK;

  if (!probe_kpk(sk, p, wk, stm)) return VALUE_DRAW;
  // The rank counts from 0, so among won positions a pawn one rank further on scores one point
  // more and progress is rewarded.
  int r = VALUE_KNOWN_WIN + PawnValueEndgame + int(square_rank(p));
  return from_side_to_move(pos, strongerSide, r);
}

template <>
Value EvaluationFunction<KRKP>::apply(const Position& pos) const {
  assert(pos.piece_count(strongerSide, ROOK) == 1 && pos.non_pawn_material(strongerSide) == RookValueMidgame);
  assert(pos.piece_count(strongerSide, PAWN) == 0);
  assert(pos.piece_count(weakerSide, PAWN) == 1 && pos.non_pawn_material(weakerSide) == VALUE_ZERO);
  // Turned so that the pawn runs down the board.
  Square sk = normalise(strongerSide, false, pos.king_square(strongerSide));
  Square wk = normalise(strongerSide, false, pos.king_square(weakerSide));
  Square rsq = normalise(strongerSide, false, pos.piece_list(strongerSide, ROOK, 0));
  Square p = normalise(strongerSide, false, pos.piece_list(weakerSide, PAWN, 0));
  // The square the pawn steps to next, one rank down because the weaker side's pawn heads for rank
  // 1 on the turned board.
  Square q = p - DELTA_N;
  // One when the stronger side is to move, used below as a tempo in the distance tests.
  int t = pos.side_to_move() == strongerSide;

  // The cases run from clearly won to doubtful and the first match counts. The first two, with the
  // stronger king ahead of the pawn on its file or the weaker king far from both pawn and rook,
  // keep nearly the full rook value. The third, a supported advanced pawn with the stronger king
  // far off, gives little: 56 at distance 3. The rest start from 200: with the weaker king 1 and
  // the stronger king 4 squares from q and the pawn on rank 4 (index 3), 200 + 8 * (1 - 4 + 3) =
  // 200.
  int r;
  if (square_file(sk) == square_file(p) && square_rank(sk) < square_rank(p))
    r = RookValueEndgame - rank_distance(sk, p);
  else if (square_distance(wk, p) - (1 - t) >= 3 && square_distance(wk, rsq) >= 3)
    r = RookValueEndgame - square_distance(sk, p);
  else if (square_rank(wk) <= RANK_3 && square_distance(wk, p) == 1 && square_rank(sk) >= RANK_4 &&
           square_distance(sk, p) - t >= 3)
    r = 80 - 8 * square_distance(sk, p);
  else
    r = 200 + 8 * (square_distance(wk, q) - square_distance(sk, q) + int(square_rank(p)));
  return from_side_to_move(pos, strongerSide, r);
}

// Has no material term: the score is just the edge table, from 20 in the centre to 100 in a
// corner, so the ending stays close to level despite the extra rook-for-bishop value.
template <>
Value EvaluationFunction<KRKB>::apply(const Position& pos) const {
  assert(pos.piece_count(strongerSide, ROOK) == 1 && pos.piece_count(weakerSide, BISHOP) == 1);
  return from_side_to_move(pos, strongerSide, MateTable[pos.king_square(weakerSide)]);
}

template <>
Value EvaluationFunction<KRKN>::apply(const Position& pos) const {
  assert(pos.piece_count(strongerSide, ROOK) == 1 && pos.piece_count(weakerSide, KNIGHT) == 1);
  Square wk = pos.king_square(weakerSide), n = pos.piece_list(weakerSide, KNIGHT, 0);
  // A knight cut off from its king is easier to win, so the score grows with their distance: 20 +
  // 10 + 0 = 30 for a king on d4 with the knight beside it, 100 + 10 + 70 = 180 for a king on a1
  // with the knight on h8.
  int r = MateTable[wk] + 10 + KRKNKingKnightDistancePenalty[square_distance(wk, n)];
  return from_side_to_move(pos, strongerSide, r);
}

template <>
Value EvaluationFunction<KQKR>::apply(const Position& pos) const {
  assert(pos.piece_count(strongerSide, QUEEN) == 1 && pos.piece_count(weakerSide, ROOK) == 1);
  Square sk = pos.king_square(strongerSide), wk = pos.king_square(weakerSide);
  // The kings' terms work as in KXK, on top of the material difference.
  int r = QueenMinusRook + MateTable[wk] + DistanceBonus[square_distance(sk, wk)];
  return from_side_to_move(pos, strongerSide, r);
}

template <>
Value EvaluationFunction<KBBKN>::apply(const Position& pos) const {
  assert(pos.piece_count(strongerSide, BISHOP) == 2 && pos.piece_count(weakerSide, KNIGHT) == 1);
  assert(!pos.pieces(PAWN));
  Square sk = pos.king_square(strongerSide), wk = pos.king_square(weakerSide);
  Square n = pos.piece_list(weakerSide, KNIGHT, 0);
  // Besides the distance between the knight and its king, the knight's lack of squares counts: in
  // a corner it attacks 2 squares and adds 8 * (8 - 2) = 48, in the centre it attacks 8 and adds
  // nothing.
  int r = BishopValueEndgame + DistanceBonus[square_distance(sk, wk)] + 32 * square_distance(wk, n) +
          8 * (8 - count_1s(pos.attacks_from<KNIGHT>(n)));
  return from_side_to_move(pos, strongerSide, r);
}

// Two knights cannot force mate against a bare king, so the extra material is ignored.
template <>
Value EvaluationFunction<KNNK>::apply(const Position& pos) const {
  assert(pos.piece_count(strongerSide, KNIGHT) == 2 && pos.non_pawn_material(weakerSide) == VALUE_ZERO);
  return VALUE_DRAW;
}

template <>
Value EvaluationFunction<KmmKm>::apply(const Position& pos) const {
  assert(!pos.pieces(PAWN) && !pos.pieces(ROOK) && !pos.pieces(QUEEN));
  return VALUE_DRAW;
}

// Scaling functions: a factor for the stronger side, or SCALE_FACTOR_NONE.

template <>
ScaleFactor ScalingFunction<KBPsK>::apply(const Position& pos) const {
  assert(pos.piece_count(strongerSide, BISHOP) == 1 && pos.piece_count(strongerSide, PAWN) >= 1);
  Bitboard pawns = pos.pieces(PAWN, strongerSide);
  File f = square_file(pos.piece_list(strongerSide, PAWN, 0));
  // Testing the first pawn's file is enough to begin with; the mask then rejects any position with
  // a pawn on another file.
  if ((f != FILE_A && f != FILE_H) || (pawns & ~file_bb(f))) return SCALE_FACTOR_NONE;

  Square q = relative_square(strongerSide, make_square(f, RANK_8));
  Square b = pos.piece_list(strongerSide, BISHOP, 0);
  Square wk = pos.king_square(weakerSide);
  // A bishop on the colour of the promotion square can drive the king from the corner, and a king
  // more than one file away may be too late; neither case is judged here.
  if (same_square_color(b, q) || std::abs(int(square_file(wk)) - int(f)) > 1) return SCALE_FACTOR_NONE;

  if (square_distance(wk, q) <= 1) return SCALE_FACTOR_ZERO;
  // Being level with the foremost pawn is enough: with White pawns on a4 and a5 and a dark-squared
  // bishop, a king on b5 gives zero.
  if (relative_rank(strongerSide, wk) >= most_advanced_rank(pos, strongerSide)) return SCALE_FACTOR_ZERO;
  return SCALE_FACTOR_NONE;
}

template <>
ScaleFactor ScalingFunction<KQKRPs>::apply(const Position& pos) const {
  assert(pos.piece_count(strongerSide, QUEEN) == 1 && pos.piece_count(strongerSide, PAWN) == 0);
  assert(pos.piece_count(weakerSide, ROOK) == 1 && pos.piece_count(weakerSide, PAWN) >= 1);
  Square sk = pos.king_square(strongerSide), wk = pos.king_square(weakerSide);
  Square rsq = pos.piece_list(weakerSide, ROOK, 0);
  Bitboard pawns = pos.pieces(PAWN, weakerSide);
  // Recognises a fortress: the weaker king at home beside a pawn, the rook on its third rank
  // guarded by a pawn, and the stronger king kept beyond. Pawn attacks of the stronger colour from
  // the rook's square give the squares from which a weaker pawn guards it. For White as the weaker
  // side, Kc1, Rook e3 and pawn d2 fit, as a black pawn on e3 would attack d2.
  if (relative_rank(weakerSide, wk) <= RANK_2 && relative_rank(weakerSide, sk) >= RANK_4 &&
      relative_rank(weakerSide, rsq) == RANK_3 && (pawns & relative_rank_bb(weakerSide, RANK_2)) &&
      (pos.attacks_from<KING>(wk) & pawns) && (pos.attacks_from<PAWN>(rsq, strongerSide) & pawns))
    return SCALE_FACTOR_ZERO;
  return SCALE_FACTOR_NONE;
}

// Tests known drawn set-ups first, then winning ones with the rook behind the pawn, then a king
// blocking a pawn that is not far advanced. The order matters, because the first match returns.
// The squares are turned so that the pawn moves up on files a-d.
template <>
ScaleFactor ScalingFunction<KRPKR>::apply(const Position& pos) const {
  assert(pos.piece_count(strongerSide, ROOK) == 1 && pos.piece_count(strongerSide, PAWN) == 1);
  assert(pos.piece_count(weakerSide, ROOK) == 1 && pos.piece_count(weakerSide, PAWN) == 0);
  Square p = pos.piece_list(strongerSide, PAWN, 0);
  bool flop = on_files_e_to_h(p);
  Square sk = normalise(strongerSide, flop, pos.king_square(strongerSide));
  Square sr = normalise(strongerSide, flop, pos.piece_list(strongerSide, ROOK, 0));
  Square wk = normalise(strongerSide, flop, pos.king_square(weakerSide));
  Square wr = normalise(strongerSide, flop, pos.piece_list(weakerSide, ROOK, 0));
  p = normalise(strongerSide, flop, p);

  File f = square_file(p);
  int r = int(square_rank(p));
  Square q = make_square(f, RANK_8);
  Square front = p + DELTA_N;
  // One tempo for the stronger side when it is to move; it makes the drawing conditions stricter
  // and the winning ones easier to meet.
  int t = pos.side_to_move() == strongerSide;

  // The defending king in front of a pawn not yet past its fifth rank.
  if (r <= RANK_5 && square_distance(wk, q) <= 1 && square_rank(sk) <= RANK_5 &&
      (square_rank(wr) == RANK_6 || (r <= RANK_3 && square_rank(sr) != RANK_6)))
    return SCALE_FACTOR_ZERO;

  // With the move, the stronger king could step up a rank, so it may stand no higher than rank 5;
  // without it, rank 6 is still allowed.
  if (r == RANK_6 && square_distance(wk, q) <= 1 && int(square_rank(sk)) + t <= RANK_6) {
    if (square_rank(wr) == RANK_1) return SCALE_FACTOR_ZERO;
    // Away from the first rank, the defending rook needs the move and at least three files between
    // itself and the pawn.
    if (!t && file_distance(wr, p) > 2) return SCALE_FACTOR_ZERO;
  }

  // With the defending king on the promotion square and its rook on rank 1, the draw fails only if
  // the stronger side is to move with its king next to the pawn.
  if (r >= RANK_6 && wk == q && square_rank(wr) == RANK_1 && (!t || square_distance(sk, p) >= 2))
    return SCALE_FACTOR_ZERO;

  // The rook in front of an a7 pawn with the defending king on g7 or h7.
  if (sr == SQ_A8 && p == SQ_A7 && (wk == SQ_G7 || wk == SQ_H7) && square_file(wr) == FILE_A &&
      (square_rank(wr) <= RANK_3 || square_file(sk) >= FILE_D || square_rank(sk) <= RANK_5))
    return SCALE_FACTOR_ZERO;

  // The stronger king must be unable to reach the pawn or the defending rook at once: two squares
  // away are enough when the defender is to move, three are needed otherwise.
  if (r <= RANK_5 && wk == front && square_distance(sk, p) - t >= 2 && square_distance(sk, wr) - t >= 2)
    return SCALE_FACTOR_ZERO;

  // A pawn on rank 7 with its rook behind it, the stronger king being clearly nearer to the
  // promotion square. With that king 1 square from q, the other must be at least 3 away if the
  // stronger side moves, and 4 if not. The factor falls by 2 per square of the king's distance.
  if (f != FILE_A && r == RANK_7 && square_file(sr) == f && sr != q &&
      square_distance(sk, q) < square_distance(wk, q) + t - 2 &&
      square_distance(sk, q) < square_distance(wk, sr) + t)
    return ScaleFactor(SCALE_FACTOR_MAX - 2 * square_distance(sk, q));

  // The same idea for a pawn further back, which must also win the race to the square in front of
  // it. A pawn on d5 has 3 squares to go, so with the king 2 squares from d8 the factor is 24 + 4
  // = 28 below the maximum.
  if (f != FILE_A && square_file(sr) == f && square_rank(sr) < square_rank(p) &&
      square_distance(sk, q) < square_distance(wk, q) + t - 2 &&
      square_distance(sk, front) < square_distance(wk, front) + t - 2 &&
      (square_distance(wk, sr) + t >= 3 || (square_distance(sk, q) < square_distance(wk, sr) + t &&
                                            square_distance(sk, front) < square_distance(wk, sr) + t)))
    return ScaleFactor(SCALE_FACTOR_MAX - 8 * square_distance(p, q) - 2 * square_distance(sk, q));

  // The comparison is of square numbers: the king is on a higher rank, or on the pawn's own rank
  // further to the right.
  if (r <= RANK_4 && wk > p) {
    if (square_file(wk) == f) return ScaleFactor(10);
    // On a neighbouring file the factor depends on how far the kings are apart: 18 at distance 3,
    // down to 10 at distance 7.
    if (file_distance(wk, p) == 1 && square_distance(sk, wk) > 2)
      return ScaleFactor(24 - 2 * square_distance(sk, wk));
  }
  return SCALE_FACTOR_NONE;
}

template <>
ScaleFactor ScalingFunction<KRPPKRP>::apply(const Position& pos) const {
  assert(pos.piece_count(strongerSide, ROOK) == 1 && pos.piece_count(strongerSide, PAWN) == 2);
  assert(pos.piece_count(weakerSide, ROOK) == 1 && pos.piece_count(weakerSide, PAWN) == 1);
  Square p1 = pos.piece_list(strongerSide, PAWN, 0), p2 = pos.piece_list(strongerSide, PAWN, 1);
  Square wk = pos.king_square(weakerSide);
  // The low factors are meant for pawns held up by the enemy pawn and king, so a passed pawn, or a
  // king more than one file from either pawn, leaves the score alone.
  if (pos.pawn_is_passed(strongerSide, p1) || pos.pawn_is_passed(strongerSide, p2)) return SCALE_FACTOR_NONE;
  if (file_distance(wk, p1) > 1 || file_distance(wk, p2) > 1) return SCALE_FACTOR_NONE;

  Rank k = std::max(relative_rank(strongerSide, p1), relative_rank(strongerSide, p2));
  // The table is indexed by the foremost pawn's rank counted from 0: pawns on ranks 4 and 5 give k
  // = 4 and a factor of 20. The entries for ranks 7 and 8 are shut out by the test on k.
  if (relative_rank(strongerSide, wk) > k && k <= RANK_6) return ScaleFactor(KRPPKRPScaleFactors[k]);
  return SCALE_FACTOR_NONE;
}

template <>
ScaleFactor ScalingFunction<KPsK>::apply(const Position& pos) const {
  assert(pos.piece_count(strongerSide, PAWN) >= 2 && pos.non_pawn_material(strongerSide) == VALUE_ZERO);
  assert(pos.non_pawn_material(weakerSide) == VALUE_ZERO && pos.piece_count(weakerSide, PAWN) == 0);
  Bitboard pawns = pos.pieces(PAWN, strongerSide);
  Square wk = pos.king_square(weakerSide);
  for (File f : {FILE_A, FILE_H}) {
    // At least two pawns are present, so at most one of the two files can hold them all, and the
    // loop body ends with a return for that file.
    if (pawns & ~file_bb(f)) continue;
    Square q = relative_square(strongerSide, make_square(f, RANK_8));
    if (square_distance(wk, q) <= 1) return SCALE_FACTOR_ZERO;
    // The king also holds when it stands on the file ahead of the whole chain: with White pawns on
    // a3 and a5, a king on a6 gives zero but one on a4 does not.
    if (square_file(wk) == f && !(pawns & in_front_bb(strongerSide, wk))) return SCALE_FACTOR_ZERO;
    return SCALE_FACTOR_NONE;
  }
  return SCALE_FACTOR_NONE;
}

template <>
ScaleFactor ScalingFunction<KBPKB>::apply(const Position& pos) const {
  assert(pos.piece_count(strongerSide, BISHOP) == 1 && pos.piece_count(strongerSide, PAWN) == 1);
  assert(pos.piece_count(weakerSide, BISHOP) == 1 && pos.piece_count(weakerSide, PAWN) == 0);
  Square p = pos.piece_list(strongerSide, PAWN, 0);
  Square sb = pos.piece_list(strongerSide, BISHOP, 0), wb = pos.piece_list(weakerSide, BISHOP, 0);
  Square wk = pos.king_square(weakerSide);

  // The defending king blocks the pawn.
  if (square_file(wk) == square_file(p) && relative_rank(strongerSide, wk) > relative_rank(strongerSide, p) &&
      (!same_square_color(wk, sb) || relative_rank(strongerSide, wk) <= RANK_6))
    return SCALE_FACTOR_ZERO;

  // With bishops on the same colour the stronger one can contest the blocking squares, so no draw
  // is claimed.
  if (same_square_color(sb, wb)) return SCALE_FACTOR_NONE;

  // Bishops of opposite colours.
  Bitboard path = squares_in_front_of(strongerSide, p);
  // The path is known to be out of the stronger bishop's reach or not by colour; a pawn up to its
  // fifth rank is taken as stopped without looking at the path.
  if (relative_rank(strongerSide, p) <= RANK_5) return SCALE_FACTOR_ZERO;
  if (bit_is_set(path, wb)) return SCALE_FACTOR_ZERO;
  // The bishop must control a square ahead from more than two squares away from the pawn: against
  // a pawn on e6, one on b4 that sees e7 qualifies at distance 3.
  if ((pos.attacks_from<BISHOP>(wb) & path) && square_distance(wb, p) > 2) return SCALE_FACTOR_ZERO;
  return SCALE_FACTOR_NONE;
}

template <>
ScaleFactor ScalingFunction<KBPPKB>::apply(const Position& pos) const {
  assert(pos.piece_count(strongerSide, BISHOP) == 1 && pos.piece_count(strongerSide, PAWN) == 2);
  assert(pos.piece_count(weakerSide, BISHOP) == 1 && pos.piece_count(weakerSide, PAWN) == 0);
  Square sb = pos.piece_list(strongerSide, BISHOP, 0), wb = pos.piece_list(weakerSide, BISHOP, 0);
  if (same_square_color(sb, wb)) return SCALE_FACTOR_NONE;

  Square wk = pos.king_square(weakerSide);
  Square p1 = pos.piece_list(strongerSide, PAWN, 0), p2 = pos.piece_list(strongerSide, PAWN, 1);
  // From here on p1 is the further advanced pawn; on equal ranks the list order stays.
  if (relative_rank(strongerSide, p1) < relative_rank(strongerSide, p2)) std::swap(p1, p2);
  Square block1 = p1 + pawn_push(strongerSide);
  // With White pawns on e5 and d4, block1 is e6 and block2 is d5, the two squares the defender
  // needs to hold.
  Square block2 = make_square(square_file(p2), square_rank(p1));
  Bitboard wbAttacks = pos.attacks_from<BISHOP>(wb);

  int fileGap = file_distance(p1, p2);
  if (fileGap == 0) {
    // Doubled pawns need one blockade: the king ahead of the front pawn on a square the stronger
    // bishop cannot attack.
    if (square_file(wk) == square_file(p1) &&
        relative_rank(strongerSide, wk) >= relative_rank(strongerSide, block1) && !same_square_color(wk, sb))
      return SCALE_FACTOR_ZERO;
    return SCALE_FACTOR_NONE;
  }
  if (fileGap == 1) {
    // King on one blocking square, bishop occupying or attacking the other. If the pawns are two
    // or more ranks apart, the king on block1 is enough by itself.
    if (wk == block1 && !same_square_color(block1, sb) &&
        (wb == block2 || bit_is_set(wbAttacks, block2) || rank_distance(p1, p2) >= 2))
      return SCALE_FACTOR_ZERO;
    // The roles exchanged: the king holds block2 and the bishop watches block1.
    if (wk == block2 && !same_square_color(block2, sb) && (wb == block1 || bit_is_set(wbAttacks, block1)))
      return SCALE_FACTOR_ZERO;
  }
  return SCALE_FACTOR_NONE;
}

template <>
ScaleFactor ScalingFunction<KBPKN>::apply(const Position& pos) const {
  assert(pos.piece_count(strongerSide, BISHOP) == 1 && pos.piece_count(strongerSide, PAWN) == 1);
  assert(pos.piece_count(weakerSide, KNIGHT) == 1 && pos.piece_count(weakerSide, PAWN) == 0);
  Square p = pos.piece_list(strongerSide, PAWN, 0), sb = pos.piece_list(strongerSide, BISHOP, 0);
  Square wk = pos.king_square(weakerSide);
  // A king in front of the pawn holds if the bishop cannot attack its square, or if it is no
  // further than rank 6. With a White pawn on e5 and a dark-squared bishop, a king on e6 gives
  // zero but one on e7 does not.
  if (square_file(wk) == square_file(p) && relative_rank(strongerSide, wk) > relative_rank(strongerSide, p) &&
      (!same_square_color(wk, sb) || relative_rank(strongerSide, wk) <= RANK_6))
    return SCALE_FACTOR_ZERO;
  return SCALE_FACTOR_NONE;
}

template <>
ScaleFactor ScalingFunction<KNPK>::apply(const Position& pos) const {
  assert(pos.piece_count(strongerSide, KNIGHT) == 1 && pos.piece_count(strongerSide, PAWN) == 1);
  assert(pos.non_pawn_material(weakerSide) == VALUE_ZERO && pos.piece_count(weakerSide, PAWN) == 0);
  Square p = pos.piece_list(strongerSide, PAWN, 0), wk = pos.king_square(weakerSide);
  // A rook pawn on its seventh rank cannot be freed once the king is in or next to the corner. For
  // Black as the stronger side the squares become a2 and a1.
  if (p == relative_square(strongerSide, SQ_A7) &&
      square_distance(wk, relative_square(strongerSide, SQ_A8)) <= 1)
    return SCALE_FACTOR_ZERO;
  if (p == relative_square(strongerSide, SQ_H7) &&
      square_distance(wk, relative_square(strongerSide, SQ_H8)) <= 1)
    return SCALE_FACTOR_ZERO;
  return SCALE_FACTOR_NONE;
}

// Leaves the weaker side's pawn out and asks the king-and-pawn table about the rest: if the
// stronger side could not win even against a bare king, the factor is zero.
template <>
ScaleFactor ScalingFunction<KPKP>::apply(const Position& pos) const {
  assert(pos.piece_count(strongerSide, PAWN) == 1 && pos.piece_count(weakerSide, PAWN) == 1);
  assert(pos.non_pawn_material(WHITE) + pos.non_pawn_material(BLACK) == VALUE_ZERO);
  Square p = pos.piece_list(strongerSide, PAWN, 0);
  bool flop = on_files_e_to_h(p);
  Square sk = normalise(strongerSide, flop, pos.king_square(strongerSide));
  Square wk = normalise(strongerSide, flop, pos.king_square(weakerSide));
  p = normalise(strongerSide, flop, p);

  // A far advanced pawn off the rook file: the evaluation knows best.
  if (square_rank(p) >= RANK_5 && square_file(p) != FILE_A) return SCALE_FACTOR_NONE;

  Color stm = pos.side_to_move() == strongerSide ? WHITE : BLACK;
  // A win in the table does not prove one here, since the other pawn was ignored, so the normal
  // evaluation stands.
  return probe_kpk(sk, p, wk, stm) ? SCALE_FACTOR_NONE : SCALE_FACTOR_ZERO;
}
