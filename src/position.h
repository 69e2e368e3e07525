// The position: piece on every square, bitboards by type and colour, piece
// lists, side to move, the keys of earlier positions for repetition
// detection, the initial king and rook files for castling, and a pointer to
// the current StateInfo.
//
// A StateInfo holds what a move cannot cheaply recompute (keys, castling
// rights, rule-50 counter, en-passant square, incremental values, captured
// piece, checkers). The position owns only startState; the record of every
// later move belongs to the caller of do_move (one per ply on its stack) and
// must outlive the move. A Position is used by one thread at a time; search
// threads work on their own copies. Everything a move reads about castling
// (rook and king files, the castling-rights mask) belongs to the position and
// is copied with it. The class-wide tables: the hash keys are written once at
// start-up; the piece-square tables at start-up and by "ucinewgame", which
// rewrites them only when "Randomness" asks for new noise, and never while a
// search runs (docs/ownership.md).
#ifndef TARNWICK_POSITION_H
#define TARNWICK_POSITION_H

#include <string>

#include "bitboard.h"
#include "color.h"
#include "move.h"
#include "piece.h"
#include "scale.h"
#include "square.h"
#include "value.h"

#ifndef TARNWICK_DEEP_CHECKS
#define TARNWICK_DEEP_CHECKS 0
#endif

enum CastleRights {
  NO_CASTLES = 0,
  WHITE_OO = 1,
  BLACK_OO = 2,
  WHITE_OOO = 4,
  BLACK_OOO = 8,
  ALL_CASTLES = 15
};

enum GamePhase { MidGame = 0, EndGame = 1 };

typedef uint64_t Key;

// Half-moves of key history a position keeps.
const int MaxGameLength = 220;

// Game phase limits on the non-pawn material of both sides.
const Value MidgameLimit = Value(15581);
const Value EndgameLimit = Value(3998);

struct StateInfo {
  // The fields up to npMaterial are copied forward by every move. rule50
  // counts the half-moves since the last capture or pawn move (the 50-move
  // rule), reversiblePlies those since the last capture, pawn move or
  // castling: how far back the repetition test looks. Both count null moves.
  Key key, pawnKey, materialKey;
  int castleRights, rule50, reversiblePlies;
  Square epSquare;
  Value mgValue, egValue;
  Value npMaterial[2];

  PieceType capture;
  Bitboard checkersBB;
  StateInfo* previous;
};

class Position {
 public:
  Position() { clear(); }
  Position(const Position& pos);
  Position& operator=(const Position& pos) {
    copy(pos);
    return *this;
  }

  // Set-up. from_fen returns false (after printing the reason) when the
  // text cannot be read or describes a position that cannot be searched;
  // the position is then left as it was before the call.
  bool from_fen(const std::string& fen);
  void copy(const Position& pos);
  void clear();
  void flipped_copy(const Position& pos);
  void saveState();
  void reset_game_ply() {
    plyBeforeHistory += gamePly;
    gamePly = 0;
  }

  // Text output: the first four FEN fields (the form the search log and the
  // probe tools write), and the whole FEN with the half-move clock and the
  // move number.
  std::string to_fen() const;
  std::string to_full_fen() const;
  void print(Move m = MOVE_NONE) const;

  // Board queries.
  Piece piece_on(Square s) const { return board[s]; }
  PieceType type_of_piece_on(Square s) const { return type_of_piece(board[s]); }
  Color color_of_piece_on(Square s) const { return color_of_piece(board[s]); }
  bool square_is_empty(Square s) const { return board[s] == EMPTY; }
  bool square_is_occupied(Square s) const { return board[s] != EMPTY; }
  Value midgame_value_of_piece_on(Square s) const { return PieceValueMidgame[board[s]]; }
  Value endgame_value_of_piece_on(Square s) const { return PieceValueEndgame[board[s]]; }
  Color side_to_move() const { return sideToMove; }

  Bitboard occupied_squares() const { return byTypeBB[0]; }
  Bitboard empty_squares() const { return ~byTypeBB[0]; }
  Bitboard pieces_of_color(Color c) const { return byColorBB[c]; }
  Bitboard pieces(PieceType pt) const { return byTypeBB[pt]; }
  Bitboard pieces(PieceType pt, Color c) const { return byTypeBB[pt] & byColorBB[c]; }
  Bitboard pieces(PieceType pt1, PieceType pt2) const { return byTypeBB[pt1] | byTypeBB[pt2]; }
  Bitboard pieces(PieceType pt1, PieceType pt2, Color c) const {
    return (byTypeBB[pt1] | byTypeBB[pt2]) & byColorBB[c];
  }

  int piece_count(Color c, PieceType pt) const { return pieceCount[c][pt]; }
  Square piece_list(Color c, PieceType pt, int i) const { return pieceList[c][pt][i]; }
  const Square* piece_list_begin(Color c, PieceType pt) const { return pieceList[c][pt]; }
  Square king_square(Color c) const { return pieceList[c][KING][0]; }

  Square ep_square() const { return st->epSquare; }
  int rule_50_counter() const { return st->rule50; }
  int reversible_plies() const { return st->reversiblePlies; }
  int castle_rights() const { return st->castleRights; }
  bool can_castle_kingside(Color c) const { return (st->castleRights & (WHITE_OO << c)) != 0; }
  bool can_castle_queenside(Color c) const { return (st->castleRights & (WHITE_OOO << c)) != 0; }
  bool can_castle(Color c) const { return can_castle_kingside(c) || can_castle_queenside(c); }
  Square initial_kr_square(Color c) const { return relative_square(c, make_square(initialKRFile, RANK_1)); }
  Square initial_qr_square(Color c) const { return relative_square(c, make_square(initialQRFile, RANK_1)); }

  Bitboard checkers() const { return st->checkersBB; }
  bool is_check() const { return st->checkersBB != 0; }

  Key get_key() const { return st->key; }
  Key get_pawn_key() const { return st->pawnKey; }
  Key get_material_key() const { return st->materialKey; }
  Value mg_value() const { return st->mgValue; }
  Value eg_value() const { return st->egValue; }
  Value non_pawn_material(Color c) const { return st->npMaterial[c]; }
  PieceType captured_piece() const { return st->capture; }
  const StateInfo* state() const { return st; }
  int game_ply() const { return gamePly; }
  // The FEN move number: 1 at the start, up by one after each Black move.
  int move_number() const { return (plyBeforeHistory + gamePly) / 2 + 1; }
  Phase game_phase() const;

  bool move_is_capture(Move m) const {
    return (!square_is_empty(move_to(m)) && !move_is_castle(m)) || move_is_ep(m);
  }
  bool pawn_is_passed(Color c, Square s) const {
    return !(pieces(PAWN, opposite_color(c)) & PassedPawnMask[c][s]);
  }

  // Attacks.
  Bitboard attackers_to(Square s) const;
  Bitboard attacks_from(Piece p, Square s) const;
  template <PieceType Pt>
  Bitboard attacks_from(Square s) const;
  template <PieceType Pt>
  Bitboard attacks_from(Square s, Color c) const;
  Bitboard find_checkers();
  bool move_attacks_square(Move m, Square s) const;

  // Pins and discovered-check candidates.
  Bitboard pinned_pieces(Color c) const;
  Bitboard discovered_check_candidates(Color c) const;

  // Legality and checks of pseudo-legal moves.
  bool pl_move_is_legal(Move m) const;
  bool pl_move_is_legal(Move m, Bitboard pinned) const;
  bool move_is_check(Move m) const;
  bool move_is_check(Move m, Bitboard dcCandidates) const;

  // Static exchange evaluation.
  int see(Square from, Square to) const;
  int see(Move m) const;
  int see(Square to) const;
  int see_sign(Move m) const;

  // Game state.
  bool is_draw() const;
  bool is_mate() const;
  bool has_mate_threat(Color c);

  // Making and unmaking moves.
  void do_move(Move m, StateInfo& newSt);
  void do_move(Move m, StateInfo& newSt, Bitboard dcCandidates);
  void undo_move(Move m);
  void do_null_move(StateInfo& backupSt);
  void undo_null_move();

  // Keeps gamePly low enough for a full-depth search after a long run of
  // reversible moves, keeping the keys that repetition detection can reach.
  void compact_history();

  // From-scratch computations, the references of the incremental updates.
  Key compute_key() const;
  Key compute_pawn_key() const;
  Key compute_material_key() const;
  Value compute_value(GamePhase ph) const;
  Value compute_non_pawn_material(Color c) const;

  // Consistency check of the checked build; failedStep receives the step.
  // The deeper checks (bitboards, king count, keys and values, lists and
  // checkers: steps 5 to 8) cost a full recomputation: they run on request,
  // and after every make and unmake in a build with TARNWICK_DEEP_CHECKS
  // (CMake option of the same name, 64-bit configuration), which also
  // switches on the other assertions that recompute what they check (pins).
  bool is_ok() const {
    if (DeepChecks) return is_ok(nullptr, true);
    return (sideToMove == WHITE || sideToMove == BLACK) && square_is_ok(king_square(WHITE)) &&
           board[king_square(WHITE)] == WK && square_is_ok(king_square(BLACK)) &&
           board[king_square(BLACK)] == BK && initialKRFile <= FILE_H && initialQRFile <= FILE_H &&
           (st->epSquare == SQ_NONE || relative_rank(sideToMove, st->epSquare) == RANK_6);
  }
  bool is_ok(int* failedStep, bool deep = DeepChecks) const;
  static const bool DeepChecks = TARNWICK_DEEP_CHECKS;

  static void init_zobrist();
  static void init_piece_square_tables();

  static Key zobrist[2][8][64];
  static Key zobEp[64];
  static Key zobCastle[16];
  static Key zobSideToMove;
  static Key zobMaterial[2][8][16];
  static Value MgPieceSquareTable[16][64];
  static Value EgPieceSquareTable[16][64];

 private:
  void put_piece(Piece p, Square s);
  void remove_captured(Color them, PieceType capture, Square capsq);
  template <Piece Pc>
  __attribute__((noinline)) void do_piece_move(Move m, StateInfo& newSt, Bitboard dcCandidates);
  void do_castle_move(Move m, StateInfo& newSt);
  static void castling_destinations(Color us, Square kfrom, Square rfrom, Square* kto, Square* rto);
  void move_castling_pieces(Color us, Square kfrom, Square rfrom, Square kto, Square rto);
  void undo_castle_move(Move m);
  template <Piece Pc>
  __attribute__((noinline)) void undo_piece_move(Move m);
  void do_promotion(Color us, Square to, PieceType promotion);
  void undo_promotion(Color us, Square to, PieceType promotion);
  Bitboard hidden_checkers(Color c, bool findPinned) const;
  void init_castle_rights_mask();
  File outermost_rook_file(Color c, File kingFile, bool kingSide) const;
  void compute_derived_state();
  bool read_fen(const std::string& fen);
  void drop_implausible_rights();
  const char* refusal_reason() const;

  Piece board[64];
  Bitboard byTypeBB[8];
  Bitboard byColorBB[2];
  int pieceCount[2][8];
  Square pieceList[2][8][16];
  int index[64];
  Color sideToMove;
  int gamePly;
  // Half-moves of the game before history[0]: those the FEN's move number
  // and side tell, and those dropped by reset_game_ply and compact_history.
  int plyBeforeHistory;
  Key history[MaxGameLength];
  File initialKFile, initialKRFile, initialQRFile;
  // By square: the castling rights that survive a move from or to it.
  uint8_t castleRightsMask[64];
  StateInfo startState;
  StateInfo* st;
};

template <>
inline Bitboard Position::attacks_from<PAWN>(Square s, Color c) const {
  return StepAttackBB[piece_of_color_and_type(c, PAWN)][s];
}
template <>
inline Bitboard Position::attacks_from<KNIGHT>(Square s) const {
  return StepAttackBB[WN][s];
}
template <>
inline Bitboard Position::attacks_from<BISHOP>(Square s) const {
  return bishop_attacks_bb(s, occupied_squares());
}
template <>
inline Bitboard Position::attacks_from<ROOK>(Square s) const {
  return rook_attacks_bb(s, occupied_squares());
}
template <>
inline Bitboard Position::attacks_from<QUEEN>(Square s) const {
  return queen_attacks_bb(s, occupied_squares());
}
template <>
inline Bitboard Position::attacks_from<KING>(Square s) const {
  return StepAttackBB[WK][s];
}

#endif
