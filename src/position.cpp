#include "position.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "depth.h"
#include "mersenne.h"
#include "movegen.h"
#include "evalweights.h"
#include "san.h"
#include "tt.h"
#include "ucioption.h"

Key Position::zobrist[2][8][64];
Key Position::zobEp[64];
Key Position::zobCastle[16];
Key Position::zobSideToMove;
Key Position::zobMaterial[2][8][16];
Value Position::MgPieceSquareTable[16][64];
Value Position::EgPieceSquareTable[16][64];

namespace {

// Half of each tempo bonus is kept in the incremental sums, with the sign of
// the side to move.
const Value TempoHalfMg = TempoValueMidgame / 2;
const Value TempoHalfEg = TempoValueEndgame / 2;

// Limits that every table indexed by a piece count relies on: piece lists
// keep a free slot after the last piece and material keys go up to 15.
const int MaxPiecesPerSide = 16;
const int MaxPawnsPerSide = 8;

// The move bits of a promotion piece and the castling flag: the moves whose
// unmake does more than put one piece back.
const int PromotionOrCastleBits = 0x7000 | 0x10000;

// Square difference of a pawn's double step (two ranks).
const int DoubleStep = 16;

// What compact_history() keeps: no earlier position can matter for the
// repetition test once 100 reversible half-moves have passed (the 50-move
// rule has then drawn the game), and a root below the limit leaves room in
// history for a full-depth search with null moves and mate-threat tests.
const int KeptHistory = 100;
// FEN move counters are read up to this value: far beyond any that matters
// (the 50-move rule draws at 100), far below an overflow in the search.
const int MaxFenCounter = 1000000;
const int MaxRootGamePly = MaxGameLength - PLY_MAX_PLUS_2 - 8;

// Exchange values by piece code; kings count ten queens.
const int KingSeeValue = 10 * QueenValueMidgame;
const int SeeValues[18] = {0,
                           PawnValueMidgame,
                           KnightValueMidgame,
                           BishopValueMidgame,
                           RookValueMidgame,
                           QueenValueMidgame,
                           KingSeeValue,
                           0,
                           0,
                           PawnValueMidgame,
                           KnightValueMidgame,
                           BishopValueMidgame,
                           RookValueMidgame,
                           QueenValueMidgame,
                           KingSeeValue,
                           0,
                           0,
                           0};

const char PieceLettersFen[] = " PNBRQK  pnbrqk";
const char PieceLettersPrint[] = " PNBRQK  PNBRQK .";

void fen_error(size_t i) { std::cout << "Error in FEN at character " << i << std::endl; }

void fen_refusal(const char* reason) { std::cout << "Illegal position: " << reason << std::endl; }

}  // namespace

// Draws the key tables in their fixed order, so keys are the same in every run.
void Position::init_zobrist() {
  for (int c = 0; c < 2; c++)
    for (int pt = 0; pt < 8; pt++)
      for (int s = 0; s < 64; s++) zobrist[c][pt][s] = genrand_int64();

  for (int s = 0; s < 64; s++) zobEp[s] = genrand_int64();

  for (int k = 0; k < 16; k++) zobCastle[k] = genrand_int64();

  zobSideToMove = genrand_int64();

  for (int c = 0; c < 2; c++)
    for (int pt = 0; pt < 8; pt++) {
      zobMaterial[c][pt][0] = 0;
      for (int k = 1; k < 16; k++) zobMaterial[c][pt][k] = genrand_int64();
    }

  // Kings never enter the material key.
  for (int k = 0; k < 16; k++) zobMaterial[WHITE][KING][k] = zobMaterial[BLACK][KING][k] = 0;
}

namespace {

// Stores v unless the entry already holds it: rebuilding the tables without
// noise ("Randomness" 0) then writes nothing at all.
void set_entry(Value& entry, Value v) {
  if (entry != v) entry = v;
}

}  // namespace

// Builds the per-piece tables from the base tables, with "Randomness" noise.
// Command-loop state: called at start-up and by "ucinewgame", never while a
// search runs; an entry is written only where its value changes.
void Position::init_piece_square_tables() {
  int r = get_option_value_int_in_range("Randomness");

  for (int s = 0; s < 64; s++)
    for (PieceType pt = PAWN; pt <= KING; pt++) {
      int noise = 0;
      if (r > 0) noise = int(genrand_int32() % uint32_t(2 * r)) - r;
      set_entry(MgPieceSquareTable[pt][s], Value(MgPST[pt][s] + noise));
      set_entry(EgPieceSquareTable[pt][s], Value(EgPST[pt][s] + noise));
    }

  for (int s = 0; s < 64; s++)
    for (PieceType pt = PAWN; pt <= KING; pt++) {
      Piece b = piece_of_color_and_type(BLACK, pt);
      set_entry(MgPieceSquareTable[b][s], -MgPieceSquareTable[pt][flip_square(Square(s))]);
      set_entry(EgPieceSquareTable[b][s], -EgPieceSquareTable[pt][flip_square(Square(s))]);
    }
}

// ---------------------------------------------------------------------------
// Set-up and copying

Position::Position(const Position& pos) { copy(pos); }

// Takes over pos, its current record becoming this position's start record.
void Position::copy(const Position& pos) {
  if (&pos == this) return;
  std::memcpy(board, pos.board, sizeof(board));
  std::memcpy(byTypeBB, pos.byTypeBB, sizeof(byTypeBB));
  std::memcpy(byColorBB, pos.byColorBB, sizeof(byColorBB));
  std::memcpy(pieceCount, pos.pieceCount, sizeof(pieceCount));
  std::memcpy(pieceList, pos.pieceList, sizeof(pieceList));
  std::memcpy(index, pos.index, sizeof(index));
  sideToMove = pos.sideToMove;
  gamePly = pos.gamePly;
  plyBeforeHistory = pos.plyBeforeHistory;
  std::memcpy(history, pos.history, sizeof(history));
  initialKFile = pos.initialKFile;
  initialKRFile = pos.initialKRFile;
  initialQRFile = pos.initialQRFile;
  std::memcpy(castleRightsMask, pos.castleRightsMask, sizeof(castleRightsMask));
  startState = *pos.st;
  st = &startState;
  st->previous = nullptr;
}

// The empty board: no pieces, White to move, standard castling files.
void Position::clear() {
  std::memset(&startState, 0, sizeof(startState));
  startState.epSquare = SQ_NONE;
  st = &startState;

  for (int s = 0; s < 64; s++) {
    board[s] = EMPTY;
    index[s] = 0;
  }
  for (int i = 0; i < 8; i++) byTypeBB[i] = EmptyBoardBB;
  byColorBB[WHITE] = byColorBB[BLACK] = EmptyBoardBB;
  for (int c = 0; c < 2; c++)
    for (int pt = 0; pt < 8; pt++) {
      pieceCount[c][pt] = 0;
      for (int i = 0; i < 16; i++) pieceList[c][pt][i] = SQ_NONE;
    }
  std::memset(history, 0, sizeof(history));

  sideToMove = WHITE;
  gamePly = 0;
  plyBeforeHistory = 0;
  initialKFile = FILE_E;
  initialKRFile = FILE_H;
  initialQRFile = FILE_A;
  init_castle_rights_mask();
}

// Puts p on the empty square s: board, bitboards, count and list.
void Position::put_piece(Piece p, Square s) {
  Color c = color_of_piece(p);
  PieceType pt = type_of_piece(p);

  board[s] = p;
  index[s] = pieceCount[c][pt];
  pieceList[c][pt][index[s]] = s;

  set_bit(&byTypeBB[pt], s);
  set_bit(&byColorBB[c], s);
  set_bit(&byTypeBB[0], s);

  pieceCount[c][pt]++;
}

// Makes the current record the start record, so earlier ones may go.
void Position::saveState() {
  startState = *st;
  st = &startState;
  st->previous = nullptr;
}

// Drops the oldest keys past MaxRootGamePly, keeping the last KeptHistory.
void Position::compact_history() {
  if (gamePly <= MaxRootGamePly) return;
  std::memmove(history, history + gamePly - KeptHistory, KeptHistory * sizeof(Key));
  plyBeforeHistory += gamePly - KeptHistory;
  gamePly = KeptHistory;
}

// Reads the FEN text into this (cleared) position without any check beyond
// the syntax; the derived state is left to the caller. Prints the error and returns
// false on a syntax error or when the placement overflows the piece tables.
bool Position::read_fen(const std::string& fen) {
  static const char Letters[] = "KQRBNPkqrbnp";
  static const Piece Codes[] = {WK, WQ, WR, WB, WN, WP, BK, BQ, BR, BB, BN, BP};

  const size_t n = fen.size();
  size_t i = 0;

  // Piece placement, from a8 to h1.
  int file = FILE_A, rank = RANK_8;
  for (; i < n && fen[i] != ' '; i++) {
    char c = fen[i];
    const char* letter = c ? std::strchr(Letters, c) : nullptr;
    if (c >= '0' && c <= '9')
      file = std::min(file + (c - '0'), 8);
    else if (c == '/') {
      file = FILE_A;
      rank = std::max(rank - 1, -1);
    } else if (letter) {
      // A piece beyond the h-file or below the first rank has no square.
      if (file > FILE_H || rank < RANK_1) {
        fen_error(i);
        return false;
      }
      Piece p = Codes[letter - Letters];
      if (count_1s(byColorBB[color_of_piece(p)]) >= MaxPiecesPerSide) {
        fen_refusal("more than 16 pieces of one side");
        return false;
      }
      put_piece(p, make_square(File(file), Rank(rank)));
      file++;
    } else {
      fen_error(i);
      return false;
    }
  }

  // Side to move, followed by a blank.
  i++;
  if (i >= n || (fen[i] != 'w' && fen[i] != 'b')) {
    fen_error(std::min(i, n));
    return false;
  }
  sideToMove = fen[i] == 'w' ? WHITE : BLACK;
  i++;
  if (i >= n || fen[i] != ' ') {
    fen_error(i);
    return false;
  }
  i++;

  // Castling rights: KQkq, or rook files (Chess960), or '-'. "K" and "Q"
  // name the outermost rook on that side of the king, so a Chess960 start
  // position keeps its rights whatever its rook files. The king and rook
  // files are shared by both colours: the first letter to fix one wins (a
  // king on the e-file over one elsewhere), and a right that does not fit
  // them goes below (drop_implausible_rights).
  bool kFileSet = false, krFileSet = false, qrFileSet = false;
  for (; i < n && fen[i] && std::strchr("KQkqabcdefghABCDEFGH-", fen[i]); i++) {
    char c = fen[i];
    if (c == '-') {
      i++;
      break;
    }
    Color us = (c >= 'A' && c <= 'Z') ? WHITE : BLACK;
    Piece king = piece_of_color_and_type(us, KING);
    File kingFile = FILE_NONE;
    for (File f = FILE_G; f >= FILE_B && kingFile == FILE_NONE; f--)
      if (board[relative_square(us, make_square(f, RANK_1))] == king) kingFile = f;

    if (c == 'K' || c == 'Q' || c == 'k' || c == 'q') {
      bool kingSide = c == 'K' || c == 'k';
      st->castleRights |= (kingSide ? WHITE_OO : WHITE_OOO) << us;
      // Without a king on its first rank or such a rook the right goes
      // below (drop_implausible_rights).
      if (kingFile == FILE_NONE) continue;
      // Kings on two files: a king on the e-file, as in standard chess,
      // takes over the files; otherwise this right goes.
      bool takeOver = kFileSet && kingFile != initialKFile;
      if (takeOver && kingFile != FILE_E) continue;
      File rookFile = outermost_rook_file(us, kingFile, kingSide);
      bool& fileSet = kingSide ? krFileSet : qrFileSet;
      if (rookFile == FILE_NONE || (fileSet && !takeOver)) continue;
      if (takeOver) {
        krFileSet = qrFileSet = false;
        initialKRFile = FILE_H;
        initialQRFile = FILE_A;
      }
      initialKFile = kingFile;
      kFileSet = fileSet = true;
      (kingSide ? initialKRFile : initialQRFile) = rookFile;
      continue;
    }

    File rookFile = File(c - (us == WHITE ? 'A' : 'a'));
    if (kingFile == FILE_NONE) {
      fen_error(i);
      return false;
    }
    initialKFile = kingFile;
    kFileSet = true;
    if (rookFile < kingFile) {
      st->castleRights |= WHITE_OOO << us;
      initialQRFile = rookFile;
      qrFileSet = true;
    } else {
      st->castleRights |= WHITE_OO << us;
      initialKRFile = rookFile;
      krFileSet = true;
    }
  }

  // Whatever follows the castling letters belongs to the field.
  while (i < n && fen[i] != ' ') i++;

  // En-passant square: a field that names none is taken as "-".
  while (i < n && fen[i] == ' ') i++;
  if (n - i >= 2 && fen[i] >= 'a' && fen[i] <= 'h' && (fen[i + 1] == '3' || fen[i + 1] == '6'))
    st->epSquare = make_square(file_from_char(fen[i]), rank_from_char(fen[i + 1]));
  while (i < n && fen[i] != ' ') i++;

  // The half-move clock and the move number, 0 and 1 when missing (a move
  // number of 0 reads as 1).
  int halfMoves = 0, moveNumber = 1;
  for (int* field : {&halfMoves, &moveNumber}) {
    while (i < n && fen[i] == ' ') i++;
    if (i == n) break;
    long value = 0;
    for (; i < n && fen[i] != ' '; i++) {
      if (fen[i] < '0' || fen[i] > '9') {
        fen_error(i);
        return false;
      }
      value = std::min(value * 10 + (fen[i] - '0'), long(MaxFenCounter));
    }
    *field = int(value);
  }
  st->rule50 = st->reversiblePlies = halfMoves;
  plyBeforeHistory = 2 * (std::max(moveNumber, 1) - 1) + (sideToMove == BLACK);

  drop_implausible_rights();
  return true;
}

// Castling rights and en-passant squares that make/unmake could not carry
// out on this board are dropped: the king and the rook must stand on their
// squares, and an en-passant square must be one that the last move, a
// double step of the opponent's pawn, can have left behind.
void Position::drop_implausible_rights() {
  for (Color c = WHITE; c <= BLACK; c++) {
    bool kingHome =
        board[relative_square(c, make_square(initialKFile, RANK_1))] == piece_of_color_and_type(c, KING);
    Piece rook = piece_of_color_and_type(c, ROOK);
    if (!kingHome || initialKRFile <= initialKFile || board[initial_kr_square(c)] != rook)
      st->castleRights &= ~(WHITE_OO << c);
    if (!kingHome || initialQRFile >= initialKFile || board[initial_qr_square(c)] != rook)
      st->castleRights &= ~(WHITE_OOO << c);
  }

  Square ep = st->epSquare;
  if (ep != SQ_NONE) {
    Color us = sideToMove, them = opposite_color(us);
    bool plausible = relative_rank(us, ep) == RANK_6 &&
                     board[ep + pawn_push(them)] == piece_of_color_and_type(them, PAWN) &&
                     board[ep] == EMPTY && board[ep + pawn_push(us)] == EMPTY;
    if (!plausible) st->epSquare = SQ_NONE;
  }
}

// Checkers, keys, incremental values and non-pawn material from scratch.
void Position::compute_derived_state() {
  find_checkers();
  st->key = compute_key();
  st->pawnKey = compute_pawn_key();
  st->materialKey = compute_material_key();
  st->mgValue = compute_value(MidGame);
  st->egValue = compute_value(EndGame);
  st->npMaterial[WHITE] = compute_non_pawn_material(WHITE);
  st->npMaterial[BLACK] = compute_non_pawn_material(BLACK);
}

// Why the search could not work on this position, or null if it can.
const char* Position::refusal_reason() const {
  if (pieceCount[WHITE][KING] != 1 || pieceCount[BLACK][KING] != 1) return "each side needs exactly one king";
  for (Color c = WHITE; c <= BLACK; c++)
    if (pieceCount[c][PAWN] > MaxPawnsPerSide) return "more than 8 pawns of one side";
  if (pieces(PAWN) & (Rank1BB | Rank8BB)) return "pawn on the first or eighth rank";
  if (attackers_to(king_square(opposite_color(sideToMove))) & pieces_of_color(sideToMove))
    return "the side not to move is in check";
  return nullptr;
}

// Reads, checks and takes over a FEN through a scratch position.
bool Position::from_fen(const std::string& fen) {
  Position scratch;
  if (!scratch.read_fen(fen)) return false;

  if (const char* reason = scratch.refusal_reason()) {
    fen_refusal(reason);
    return false;
  }

  scratch.compute_derived_state();
  scratch.init_castle_rights_mask();
  copy(scratch);
  assert(is_ok());
  return true;
}

// The outermost rook of c on its first rank on the given side of a king on
// kingFile, or FILE_NONE.
File Position::outermost_rook_file(Color c, File kingFile, bool kingSide) const {
  Piece rook = piece_of_color_and_type(c, ROOK);
  if (kingSide) {
    for (File f = FILE_H; f > kingFile; f--)
      if (board[relative_square(c, make_square(f, RANK_1))] == rook) return f;
  } else {
    for (File f = FILE_A; f < kingFile; f++)
      if (board[relative_square(c, make_square(f, RANK_1))] == rook) return f;
  }
  return FILE_NONE;
}

// The rights mask from the king and rook files of this position.
void Position::init_castle_rights_mask() {
  for (int s = 0; s < 64; s++) castleRightsMask[s] = ALL_CASTLES;
  castleRightsMask[make_square(initialKFile, RANK_1)] ^= WHITE_OO | WHITE_OOO;
  castleRightsMask[make_square(initialKFile, RANK_8)] ^= BLACK_OO | BLACK_OOO;
  castleRightsMask[make_square(initialKRFile, RANK_1)] ^= WHITE_OO;
  castleRightsMask[make_square(initialKRFile, RANK_8)] ^= BLACK_OO;
  castleRightsMask[make_square(initialQRFile, RANK_1)] ^= WHITE_OOO;
  castleRightsMask[make_square(initialQRFile, RANK_8)] ^= BLACK_OOO;
}

// The colour-mirrored source: ranks flipped, colours and rights swapped.
void Position::flipped_copy(const Position& source) {
  // "flip" may hand us our own position.
  const Position pos(source);

  clear();
  for (Square s = SQ_A1; s <= SQ_H8; s++)
    if (!pos.square_is_empty(s)) {
      Piece p = pos.piece_on(s);
      put_piece(piece_of_color_and_type(opposite_color(color_of_piece(p)), type_of_piece(p)), flip_square(s));
    }

  sideToMove = opposite_color(pos.side_to_move());

  if (pos.can_castle_kingside(WHITE)) st->castleRights |= BLACK_OO;
  if (pos.can_castle_queenside(WHITE)) st->castleRights |= BLACK_OOO;
  if (pos.can_castle_kingside(BLACK)) st->castleRights |= WHITE_OO;
  if (pos.can_castle_queenside(BLACK)) st->castleRights |= WHITE_OOO;

  initialKFile = pos.initialKFile;
  initialKRFile = pos.initialKRFile;
  initialQRFile = pos.initialQRFile;
  init_castle_rights_mask();

  if (pos.ep_square() != SQ_NONE) st->epSquare = flip_square(pos.ep_square());

  compute_derived_state();
  assert(is_ok());
}

// ---------------------------------------------------------------------------
// Text output

std::string Position::to_fen() const {
  std::string fen;
  for (Rank r = RANK_8; r >= RANK_1; r--) {
    int run = 0;
    for (File f = FILE_A; f <= FILE_H; f++) {
      Square s = make_square(f, r);
      if (square_is_empty(s)) {
        run++;
        continue;
      }
      if (run) fen += char('0' + run);
      run = 0;
      fen += PieceLettersFen[board[s]];
    }
    if (run) fen += char('0' + run);
    fen += r > RANK_1 ? '/' : ' ';
  }

  fen += sideToMove == WHITE ? "w " : "b ";

  // "KQkq" where the castling rook is the outermost one on its side (as in
  // standard chess), the rook's file letter where it is not, so the text
  // reads back to the same rights.
  if (st->castleRights == NO_CASTLES) fen += '-';
  for (Color c = WHITE; c <= BLACK; c++) {
    const char fileA = c == WHITE ? 'A' : 'a';
    if (can_castle_kingside(c))
      fen += outermost_rook_file(c, initialKFile, true) == initialKRFile ? (c == WHITE ? 'K' : 'k')
                                                                         : char(fileA + initialKRFile);
    if (can_castle_queenside(c))
      fen += outermost_rook_file(c, initialKFile, false) == initialQRFile ? (c == WHITE ? 'Q' : 'q')
                                                                          : char(fileA + initialQRFile);
  }

  fen += ' ';
  fen += st->epSquare == SQ_NONE ? std::string("-") : square_to_string(st->epSquare);
  return fen;
}

std::string Position::to_full_fen() const {
  return to_fen() + " " + std::to_string(st->rule50) + " " + std::to_string(move_number());
}

// The board, FEN and key on standard output, after move m in notation if given.
void Position::print(Move m) const {
  static const char* Separator = "+---+---+---+---+---+---+---+---+";
  std::ostringstream out;
  out << "\n";
  if (m != MOVE_NONE) {
    out << "Move is: " << (color_of_piece_on(move_from(m)) == BLACK ? ".." : "") << move_to_san(*this, m)
        << "\n";
  }
  for (Rank r = RANK_8; r >= RANK_1; r--) {
    out << Separator << "\n";
    for (File f = FILE_A; f <= FILE_H; f++) {
      Square s = make_square(f, r);
      Piece p = board[s];
      char marker = color_of_piece(p) == BLACK ? '=' : ' ';
      char letter = (p == EMPTY && square_color(s) == 0) ? ' ' : PieceLettersPrint[p];
      out << '|' << marker << letter << marker;
    }
    out << "|\n";
  }
  out << Separator << "\n"
      << "Fen is: " << to_full_fen() << "\n"
      << "Key is: " << st->key << "\n";
  std::cout << out.str() << std::flush;
}

// ---------------------------------------------------------------------------
// Attacks

Bitboard Position::attackers_to(Square s) const {
  return (StepAttackBB[WP][s] & pieces(PAWN, BLACK)) | (StepAttackBB[BP][s] & pieces(PAWN, WHITE)) |
         (StepAttackBB[WN][s] & pieces(KNIGHT)) |
         (rook_attacks_bb(s, occupied_squares()) & pieces(ROOK, QUEEN)) |
         (bishop_attacks_bb(s, occupied_squares()) & pieces(BISHOP, QUEEN)) |
         (StepAttackBB[WK][s] & pieces(KING));
}

// Squares piece p attacks from s on the current board.
Bitboard Position::attacks_from(Piece p, Square s) const {
  switch (p) {
    case WP:
    case BP:
      return StepAttackBB[p][s];
    case WN:
    case BN:
      return StepAttackBB[WN][s];
    case WB:
    case BB:
      return bishop_attacks_bb(s, occupied_squares());
    case WR:
    case BR:
      return rook_attacks_bb(s, occupied_squares());
    case WQ:
    case BQ:
      return queen_attacks_bb(s, occupied_squares());
    case WK:
    case BK:
      return StepAttackBB[WK][s];
    default:
      return EmptyBoardBB;
  }
}

// Recomputes and stores the pieces giving check to the side to move.
Bitboard Position::find_checkers() {
  st->checkersBB = attackers_to(king_square(sideToMove)) & pieces_of_color(opposite_color(sideToMove));
  return st->checkersBB;
}

// Whether m makes the moved piece, or a slider it uncovers, attack s.
bool Position::move_attacks_square(Move m, Square s) const {
  Square from = move_from(m), to = move_to(m);
  Piece piece = board[from];

  if (bit_is_set(attacks_from(piece, to), s)) return true;

  Bitboard occ = occupied_squares();
  Bitboard xocc = (occ & ClearMaskBB[from]) | SetMaskBB[to];
  Color us = color_of_piece(piece);
  Bitboard before = rook_attacks_bb(s, occ) | bishop_attacks_bb(s, occ);
  Bitboard after = (rook_attacks_bb(s, xocc) & pieces(ROOK, QUEEN, us)) |
                   (bishop_attacks_bb(s, xocc) & pieces(BISHOP, QUEEN, us));
  return (after & ~before) != 0;
}

// The pieces of c that alone block a line from a slider to a king: for
// findPinned, c's own king and the opponent's sliders (pins); otherwise the
// opponent's king and c's sliders (discovered-check candidates).
Bitboard Position::hidden_checkers(Color c, bool findPinned) const {
  Color sliderColor = findPinned ? opposite_color(c) : c;
  Square ksq = king_square(findPinned ? c : opposite_color(c));
  Bitboard sliders =
      ((pieces(ROOK, QUEEN) & RookPseudoAttacks[ksq]) | (pieces(BISHOP, QUEEN) & BishopPseudoAttacks[ksq])) &
      pieces_of_color(sliderColor);
  if (findPinned) sliders &= ~st->checkersBB;

  Bitboard result = EmptyBoardBB;
  while (sliders) {
    Square s = pop_1st_bit(&sliders);
    Bitboard b = BetweenBB[ksq][s] & occupied_squares();
    if (b && !(b & (b - 1)) && (b & pieces_of_color(c))) result |= b;
  }
  return result;
}

// Pieces of c pinned to their king.
Bitboard Position::pinned_pieces(Color c) const { return hidden_checkers(c, true); }

// Pieces of c whose move may uncover a check on the opponent's king.
Bitboard Position::discovered_check_candidates(Color c) const { return hidden_checkers(c, false); }

// ---------------------------------------------------------------------------
// Legality and checks

bool Position::pl_move_is_legal(Move m) const {
  if (is_check()) return true;
  return pl_move_is_legal(m, pinned_pieces(sideToMove));
}

// The same, with the pinned pieces of the side to move given.
bool Position::pl_move_is_legal(Move m, Bitboard pinned) const {
  assert(!is_check());

  if (move_is_castle(m)) return true;

  Color us = sideToMove, them = opposite_color(us);
  Square from = move_from(m), to = move_to(m);
  Square ksq = king_square(us);

  if (move_is_ep(m)) {
    Square capsq = make_square(square_file(to), square_rank(from));
    Bitboard b = (occupied_squares() & ClearMaskBB[from] & ClearMaskBB[capsq]) | SetMaskBB[to];
    return !(rook_attacks_bb(ksq, b) & pieces(ROOK, QUEEN, them)) &&
           !(bishop_attacks_bb(ksq, b) & pieces(BISHOP, QUEEN, them));
  }

  if (from == ksq) return !(attackers_to(to) & pieces_of_color(them));

  return !pinned || !bit_is_set(pinned, from) ||
         direction_between_squares(from, ksq) == direction_between_squares(to, ksq);
}

// Whether the move gives check.
bool Position::move_is_check(Move m) const {
  return move_is_check(m, discovered_check_candidates(sideToMove));
}

// The same, with the discovered-check candidates of the side to move given.
bool Position::move_is_check(Move m, Bitboard dcCandidates) const {
  Color us = sideToMove, them = opposite_color(us);
  Square from = move_from(m), to = move_to(m);
  Square ksq = king_square(them);
  bool candidate = bit_is_set(dcCandidates, from);

  switch (board[from]) {
    case WP:
    case BP: {
      if (bit_is_set(StepAttackBB[piece_of_color_and_type(them, PAWN)][ksq], to)) return true;
      if (candidate && DirectionTable[from][ksq] != DirectionTable[to][ksq]) return true;
      if (move_is_promotion(m)) {
        Bitboard occ = occupied_squares() & ClearMaskBB[from];
        switch (move_promotion_piece(m)) {
          case KNIGHT:
            return bit_is_set(StepAttackBB[WN][to], ksq);
          case BISHOP:
            return bit_is_set(bishop_attacks_bb(to, occ), ksq);
          case ROOK:
            return bit_is_set(rook_attacks_bb(to, occ), ksq);
          case QUEEN:
            return bit_is_set(queen_attacks_bb(to, occ), ksq);
          default:
            return false;
        }
      }
      if (move_is_ep(m)) {
        Square capsq = make_square(square_file(to), square_rank(from));
        Bitboard b = (occupied_squares() & ClearMaskBB[from] & ClearMaskBB[capsq]) | SetMaskBB[to];
        return (rook_attacks_bb(ksq, b) & pieces(ROOK, QUEEN, us)) ||
               (bishop_attacks_bb(ksq, b) & pieces(BISHOP, QUEEN, us));
      }
      return false;
    }
    case WN:
    case BN:
      return candidate || bit_is_set(StepAttackBB[WN][ksq], to);

    case WB:
    case BB:
      return candidate || (direction_is_diagonal(DirectionTable[ksq][to]) &&
                           bit_is_set(bishop_attacks_bb(ksq, occupied_squares()), to));
    case WR:
    case BR:
      return candidate || (direction_is_straight(DirectionTable[ksq][to]) &&
                           bit_is_set(rook_attacks_bb(ksq, occupied_squares()), to));
    case WQ:
    case BQ: {
      int dir = DirectionTable[ksq][to];
      if (direction_is_straight(dir)) return bit_is_set(rook_attacks_bb(ksq, occupied_squares()), to);
      if (direction_is_diagonal(dir)) return bit_is_set(bishop_attacks_bb(ksq, occupied_squares()), to);
      return false;
    }
    case WK:
    case BK: {
      if (move_is_castle(m)) {
        // Castling moves king and rook at once: look at the whole new board,
        // so a check by the rook and any uncovered line are both seen.
        bool kingSide = to > from;
        Square kto = relative_square(us, kingSide ? SQ_G1 : SQ_C1);
        Square rto = relative_square(us, kingSide ? SQ_F1 : SQ_D1);
        Bitboard b =
            (occupied_squares() & ClearMaskBB[from] & ClearMaskBB[to]) | SetMaskBB[kto] | SetMaskBB[rto];
        Bitboard straight = (pieces(ROOK, QUEEN, us) & ClearMaskBB[to]) | SetMaskBB[rto];
        return (rook_attacks_bb(ksq, b) & straight) ||
               (bishop_attacks_bb(ksq, b) & pieces(BISHOP, QUEEN, us));
      }
      return candidate && DirectionTable[from][ksq] != DirectionTable[to][ksq];
    }
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// Making and unmaking moves

void Position::do_move(Move m, StateInfo& newSt) {
  do_move(m, newSt, discovered_check_candidates(sideToMove));
}

// One specialised routine per moving piece, chosen by a single jump on the
// piece code; castling has its own. The switch compiles to a jump table; a
// table of member-function pointers in its place measured 1.7% more
// instructions per perft leaf (each call tests the pointer for a virtual
// target), so both switches stay.
void Position::do_move(Move m, StateInfo& newSt, Bitboard dcCandidates) {
  if (move_is_castle(m)) return do_castle_move(m, newSt);

  switch (board[move_from(m)]) {
    case WP:
      return do_piece_move<WP>(m, newSt, dcCandidates);
    case WN:
      return do_piece_move<WN>(m, newSt, dcCandidates);
    case WB:
      return do_piece_move<WB>(m, newSt, dcCandidates);
    case WR:
      return do_piece_move<WR>(m, newSt, dcCandidates);
    case WQ:
      return do_piece_move<WQ>(m, newSt, dcCandidates);
    case WK:
      return do_piece_move<WK>(m, newSt, dcCandidates);
    case BP:
      return do_piece_move<BP>(m, newSt, dcCandidates);
    case BN:
      return do_piece_move<BN>(m, newSt, dcCandidates);
    case BB:
      return do_piece_move<BB>(m, newSt, dcCandidates);
    case BR:
      return do_piece_move<BR>(m, newSt, dcCandidates);
    case BQ:
      return do_piece_move<BQ>(m, newSt, dcCandidates);
    case BK:
      return do_piece_move<BK>(m, newSt, dcCandidates);
    default:
      assert(false);
  }
}

// Takes the piece of them on capsq off the bitboards, its count and its
// list (the board square is the caller's), and its terms out of the keys,
// values and material of the new record.
__attribute__((always_inline)) inline void Position::remove_captured(Color them, PieceType capture,
                                                                     Square capsq) {
  Bitboard b = SetMaskBB[capsq];
  byColorBB[them] ^= b;
  byTypeBB[capture] ^= b;
  byTypeBB[0] ^= b;

  Piece captured = piece_of_color_and_type(them, capture);
  st->key ^= zobrist[them][capture][capsq];
  st->mgValue -= MgPieceSquareTable[captured][capsq];
  st->egValue -= EgPieceSquareTable[captured][capsq];

  if (capture == PAWN)
    st->pawnKey ^= zobrist[them][PAWN][capsq];
  else
    st->npMaterial[them] -= PieceValueMidgame[capture];

  int n = --pieceCount[them][capture];
  st->materialKey ^= zobMaterial[them][capture][n + 1];

  // The last piece of the list takes the captured piece's slot.
  Square* list = pieceList[them][capture];
  Square last = list[n];
  int slot = index[capsq];
  index[last] = slot;
  list[slot] = last;
  list[n] = SQ_NONE;
}

// Makes the non-castling move m of piece Pc.
template <Piece Pc>
void Position::do_piece_move(Move m, StateInfo& newSt, Bitboard dcCandidates) {
  constexpr Color Us = color_of_piece(Pc), Them = opposite_color(Us);
  constexpr PieceType Pt = type_of_piece(Pc);

  // The piece on the origin square is Pc (the dispatch reads it), so a
  // null move or MOVE_NONE fails the test of the destination or never gets
  // here.
  assert(is_ok());
  assert(sideToMove == Us);
  assert(gamePly < MaxGameLength);

  const Square from = move_from(m), to = move_to(m);

  assert(square_is_empty(to) || color_of_piece_on(to) == Them);
  assert(Pt == PAWN || (!move_is_ep(m) && !move_is_promotion(m)));
  assert(!move_is_promotion(m) || (relative_rank(Us, to) == RANK_8 && move_promotion_piece(m) >= KNIGHT &&
                                   move_promotion_piece(m) <= QUEEN));

  // The fields up to npMaterial carry over (newSt may be the current record
  // itself) and are then updated in place.
  StateInfo* const prev = st;
  if (&newSt != prev) std::memcpy(&newSt, prev, offsetof(StateInfo, capture));
  newSt.previous = prev;
  st = &newSt;
  history[gamePly++] = newSt.key;

  // The board is read only for a capture: the colour bitboard of the other
  // side is rarely the one that the last unmake wrote.
  const bool ep = Pt == PAWN && move_is_ep(m);
  PieceType capture = NO_PIECE_TYPE;
  if (__builtin_expect(ep, false)) {
    assert(to == newSt.epSquare && relative_rank(Us, to) == RANK_6 && square_is_empty(to) &&
           board[to - pawn_push(Us)] == piece_of_color_and_type(Them, PAWN));
    capture = PAWN;
    board[to - pawn_push(Us)] = EMPTY;
    remove_captured(Them, PAWN, to - pawn_push(Us));
  } else if (__builtin_expect((byColorBB[Them] & SetMaskBB[to]) != 0, false)) {
    capture = type_of_piece(board[to]);
    assert(capture != KING);
    remove_captured(Them, capture, to);
  }
  newSt.capture = capture;
  if (Pt == PAWN || capture)
    newSt.rule50 = newSt.reversiblePlies = 0;
  else {
    newSt.rule50++;
    newSt.reversiblePlies++;
  }

  // Keys and values; the tempo goes over to the other side.
  Key key = newSt.key ^ zobSideToMove ^ zobrist[Us][Pt][from] ^ zobrist[Us][Pt][to];
  if (newSt.epSquare != SQ_NONE) {
    key ^= zobEp[newSt.epSquare];
    newSt.epSquare = SQ_NONE;
  }
  if (int rights = newSt.castleRights) {
    int lost = rights & ~(castleRightsMask[from] & castleRightsMask[to]);
    if (__builtin_expect(lost != 0, false)) {
      key ^= zobCastle[rights] ^ zobCastle[rights ^ lost];
      newSt.castleRights = rights ^ lost;
    }
  }
  if (Pt == PAWN) {
    newSt.pawnKey ^= zobrist[Us][PAWN][from] ^ zobrist[Us][PAWN][to];

    // An en-passant square only where an enemy pawn could take.
    if ((int(to) ^ int(from)) == DoubleStep) {
      Square passed = from + pawn_push(Us);
      if (StepAttackBB[Pc][passed] & pieces(PAWN, Them)) {
        newSt.epSquare = passed;
        key ^= zobEp[passed];
      }
    }
  }
  newSt.key = key;
  // The child's table entry is fetched while the rest of the move is made.
  if (Pt != PAWN || !move_is_promotion(m)) TT.prefetch(key);
  constexpr Value TempoMg = Us == WHITE ? -TempoValueMidgame : TempoValueMidgame;
  constexpr Value TempoEg = Us == WHITE ? -TempoValueEndgame : TempoValueEndgame;
  newSt.mgValue += MgPieceSquareTable[Pc][to] - MgPieceSquareTable[Pc][from] + TempoMg;
  newSt.egValue += EgPieceSquareTable[Pc][to] - EgPieceSquareTable[Pc][from] + TempoEg;

  // Move the piece.
  Bitboard moveBB = SetMaskBB[from] ^ SetMaskBB[to];
  byColorBB[Us] ^= moveBB;
  byTypeBB[Pt] ^= moveBB;
  byTypeBB[0] ^= moveBB;
  board[to] = Pc;
  board[from] = EMPTY;
  if (Pt == KING) {
    assert(index[from] == 0);
    index[to] = 0;
    pieceList[Us][KING][0] = to;
  } else {
    int slot = index[from];
    index[to] = slot;
    pieceList[Us][Pt][slot] = to;
  }
  sideToMove = Them;

  // Checks against them.
  const Square ksq = king_square(Them);
  if (Pt == PAWN && __builtin_expect(ep || move_is_promotion(m), false)) {
    if (!ep) do_promotion(Us, to, move_promotion_piece(m));
    if (!ep) TT.prefetch(newSt.key);
    newSt.checkersBB = attackers_to(ksq) & pieces_of_color(Us);
    assert(is_ok());
    return;
  }

  // Direct check: pawns and knights by their step attacks (a king never
  // gives one), sliders by one lookup when the line can reach the king.
  const Bitboard occ = occupied_squares();
  Bitboard checkers = EmptyBoardBB;
  if (Pt == PAWN || Pt == KNIGHT) {
    if (StepAttackBB[Pc][to] & SetMaskBB[ksq]) checkers = SetMaskBB[to];
  } else if (Pt == BISHOP) {
    if (bit_is_set(BishopPseudoAttacks[ksq], to) && bit_is_set(bishop_attacks_bb(ksq, occ), to))
      checkers = SetMaskBB[to];
  } else if (Pt == ROOK) {
    if (bit_is_set(RookPseudoAttacks[ksq], to) && bit_is_set(rook_attacks_bb(ksq, occ), to))
      checkers = SetMaskBB[to];
  } else if (Pt == QUEEN) {
    if (bit_is_set(QueenPseudoAttacks[ksq], to)) {
      Bitboard line =
          bit_is_set(BishopPseudoAttacks[ksq], to) ? bishop_attacks_bb(ksq, occ) : rook_attacks_bb(ksq, occ);
      if (bit_is_set(line, to)) checkers = SetMaskBB[to];
    }
  }

  // A piece that alone blocked a line of one of our sliders uncovers it,
  // unless it keeps standing on that line. A candidate bishop can only
  // block a straight line (on a diagonal it would already give check), a
  // candidate rook only a diagonal one, and a queen is never a candidate.
  if (Pt != QUEEN && __builtin_expect(bit_is_set(dcCandidates, from), false)) {
    if (Pt != ROOK) checkers |= rook_attacks_bb(ksq, occ) & pieces(ROOK, QUEEN, Us);
    if (Pt != BISHOP) checkers |= bishop_attacks_bb(ksq, occ) & pieces(BISHOP, QUEEN, Us);
  }
  newSt.checkersBB = checkers;

  assert(is_ok());
}

// Turns the pawn that has just moved to `to` into the promotion piece: board,
// bitboards, counts, lists, keys and values of the current record.
void Position::do_promotion(Color us, Square to, PieceType promotion) {
  Piece pawn = piece_of_color_and_type(us, PAWN);
  Piece newPiece = piece_of_color_and_type(us, promotion);
  int slot = index[to];

  clear_bit(&byTypeBB[PAWN], to);
  set_bit(&byTypeBB[promotion], to);
  board[to] = newPiece;

  st->materialKey ^=
      zobMaterial[us][PAWN][pieceCount[us][PAWN]] ^ zobMaterial[us][promotion][pieceCount[us][promotion] + 1];
  int pawns = --pieceCount[us][PAWN];

  // The last pawn of the list takes the promoted pawn's slot.
  Square lastPawn = pieceList[us][PAWN][pawns];
  index[lastPawn] = slot;
  pieceList[us][PAWN][slot] = lastPawn;
  pieceList[us][PAWN][pawns] = SQ_NONE;

  index[to] = pieceCount[us][promotion];
  pieceList[us][promotion][index[to]] = to;
  pieceCount[us][promotion]++;

  st->key ^= zobrist[us][PAWN][to] ^ zobrist[us][promotion][to];
  st->pawnKey ^= zobrist[us][PAWN][to];
  st->mgValue += MgPieceSquareTable[newPiece][to] - MgPieceSquareTable[pawn][to];
  st->egValue += EgPieceSquareTable[newPiece][to] - EgPieceSquareTable[pawn][to];
  st->npMaterial[us] += PieceValueMidgame[promotion];
}

// The squares king and rook of us castle to, from the king's and the rook's
// squares: the g- and f-file or the c- and d-file of their first rank.
inline void Position::castling_destinations(Color us, Square kfrom, Square rfrom, Square* kto, Square* rto) {
  bool kingSide = kfrom < rfrom;
  *kto = relative_square(us, kingSide ? SQ_G1 : SQ_C1);
  *rto = relative_square(us, kingSide ? SQ_F1 : SQ_D1);
}

// Moves the king of us from kfrom to kto and its rook from rfrom to rto on
// the board, the bitboards and the lists; castling and its unmake alike.
// Both origins are cleared before either destination is filled, as in
// Chess960 they can overlap.
inline void Position::move_castling_pieces(Color us, Square kfrom, Square rfrom, Square kto, Square rto) {
  Bitboard fromBB = SetMaskBB[kfrom] | SetMaskBB[rfrom], toBB = SetMaskBB[kto] | SetMaskBB[rto];
  byColorBB[us] = (byColorBB[us] & ~fromBB) | toBB;
  byTypeBB[0] = (byTypeBB[0] & ~fromBB) | toBB;
  byTypeBB[KING] = (byTypeBB[KING] & ClearMaskBB[kfrom]) | SetMaskBB[kto];
  byTypeBB[ROOK] = (byTypeBB[ROOK] & ClearMaskBB[rfrom]) | SetMaskBB[rto];

  board[rfrom] = board[kfrom] = EMPTY;
  board[kto] = piece_of_color_and_type(us, KING);
  board[rto] = piece_of_color_and_type(us, ROOK);

  int kslot = index[kfrom], rslot = index[rfrom];
  pieceList[us][KING][kslot] = kto;
  pieceList[us][ROOK][rslot] = rto;
  index[kto] = kslot;
  index[rto] = rslot;
}

// Castling: king and rook move at once; the record is prepared here.
void Position::do_castle_move(Move m, StateInfo& newSt) {
  assert(move_is_castle(m));
  assert(is_ok());
  assert(gamePly < MaxGameLength);

  // The fields up to npMaterial carry over; the rest is written below.
  StateInfo* const prev = st;
  Key key = prev->key;
  if (&newSt != prev) std::memcpy(&newSt, prev, offsetof(StateInfo, capture));
  newSt.previous = prev;
  history[gamePly++] = key;
  st = &newSt;
  key ^= zobSideToMove;

  Color us = sideToMove, them = opposite_color(us);
  Square kfrom = move_from(m), rfrom = move_to(m);
  Piece king = piece_of_color_and_type(us, KING), rook = piece_of_color_and_type(us, ROOK);
  assert(board[kfrom] == king && board[rfrom] == rook);

  Square kto, rto;
  castling_destinations(us, kfrom, rfrom, &kto, &rto);

  st->capture = NO_PIECE_TYPE;
  move_castling_pieces(us, kfrom, rfrom, kto, rto);

  st->mgValue += MgPieceSquareTable[king][kto] - MgPieceSquareTable[king][kfrom] +
                 MgPieceSquareTable[rook][rto] - MgPieceSquareTable[rook][rfrom];
  st->egValue += EgPieceSquareTable[king][kto] - EgPieceSquareTable[king][kfrom] +
                 EgPieceSquareTable[rook][rto] - EgPieceSquareTable[rook][rfrom];

  key ^=
      zobrist[us][KING][kfrom] ^ zobrist[us][KING][kto] ^ zobrist[us][ROOK][rfrom] ^ zobrist[us][ROOK][rto];
  if (st->epSquare != SQ_NONE) {
    key ^= zobEp[st->epSquare];
    st->epSquare = SQ_NONE;
  }
  key ^= zobCastle[st->castleRights];
  st->castleRights &= castleRightsMask[kfrom];
  key ^= zobCastle[st->castleRights];
  st->key = key;
  TT.prefetch(key);

  // Castling is no capture or pawn move: the 50-move count goes on.
  st->rule50++;
  st->reversiblePlies = 0;
  st->checkersBB = attackers_to(king_square(them)) & pieces_of_color(us);

  sideToMove = them;
  if (us == WHITE) {
    st->mgValue -= TempoValueMidgame;
    st->egValue -= TempoValueEndgame;
  } else {
    st->mgValue += TempoValueMidgame;
    st->egValue += TempoValueEndgame;
  }

  assert(is_ok());
}

// Like do_move, one specialised routine per piece, chosen by the piece on
// the destination; castling and promotions go their own way.
void Position::undo_move(Move m) {
  if (__builtin_expect((int(m) & PromotionOrCastleBits) != 0, false)) {
    if (move_is_castle(m)) {
      assert(gamePly > 0);
      sideToMove = opposite_color(sideToMove);
      gamePly--;
      undo_castle_move(m);
      return;
    }
    // The promoted piece turns back into a pawn first.
    undo_promotion(opposite_color(sideToMove), move_to(m), move_promotion_piece(m));
  }

  switch (board[move_to(m)]) {
    case WP:
      return undo_piece_move<WP>(m);
    case WN:
      return undo_piece_move<WN>(m);
    case WB:
      return undo_piece_move<WB>(m);
    case WR:
      return undo_piece_move<WR>(m);
    case WQ:
      return undo_piece_move<WQ>(m);
    case WK:
      return undo_piece_move<WK>(m);
    case BP:
      return undo_piece_move<BP>(m);
    case BN:
      return undo_piece_move<BN>(m);
    case BB:
      return undo_piece_move<BB>(m);
    case BR:
      return undo_piece_move<BR>(m);
    case BQ:
      return undo_piece_move<BQ>(m);
    case BK:
      return undo_piece_move<BK>(m);
    default:
      assert(false);
  }
}

// Takes back the non-castling move m of piece Pc (a promotion already undone).
template <Piece Pc>
void Position::undo_piece_move(Move m) {
  constexpr Color Us = color_of_piece(Pc), Them = opposite_color(Us);
  constexpr PieceType Pt = type_of_piece(Pc);

  assert(sideToMove == Them);
  assert(gamePly > 0);

  sideToMove = Us;
  gamePly--;

  const Square from = move_from(m), to = move_to(m);

  Bitboard moveBB = SetMaskBB[from] ^ SetMaskBB[to];
  byColorBB[Us] ^= moveBB;
  byTypeBB[Pt] ^= moveBB;
  byTypeBB[0] ^= moveBB;
  board[from] = Pc;
  board[to] = EMPTY;
  if (Pt == KING) {
    index[from] = 0;
    pieceList[Us][KING][0] = from;
  } else {
    int slot = index[to];
    index[from] = slot;
    pieceList[Us][Pt][slot] = from;
  }

  const StateInfo* const cur = st;
  st = cur->previous;

  PieceType capture = cur->capture;
  if (__builtin_expect(capture != NO_PIECE_TYPE, false)) {
    Square capsq = Pt == PAWN && move_is_ep(m) ? to - pawn_push(Us) : to;

    Bitboard b = SetMaskBB[capsq];
    byColorBB[Them] |= b;
    byTypeBB[capture] |= b;
    byTypeBB[0] |= b;
    board[capsq] = piece_of_color_and_type(Them, capture);

    int n = pieceCount[Them][capture]++;
    index[capsq] = n;
    pieceList[Them][capture][n] = capsq;
  }
  assert(!DeepChecks || is_ok());
}

// Turns the promoted piece on `to` back into a pawn (board, bitboards,
// counts and lists).
void Position::undo_promotion(Color us, Square to, PieceType promotion) {
  assert(board[to] == piece_of_color_and_type(us, promotion));

  clear_bit(&byTypeBB[promotion], to);
  set_bit(&byTypeBB[PAWN], to);
  board[to] = piece_of_color_and_type(us, PAWN);

  int n = --pieceCount[us][promotion];
  Square last = pieceList[us][promotion][n];
  index[last] = index[to];
  pieceList[us][promotion][index[last]] = last;
  pieceList[us][promotion][n] = SQ_NONE;

  index[to] = pieceCount[us][PAWN];
  pieceList[us][PAWN][index[to]] = to;
  pieceCount[us][PAWN]++;
}

void Position::undo_castle_move(Move m) {
  assert(move_is_castle(m));

  Color us = sideToMove;
  Square kfrom = move_from(m), rfrom = move_to(m), kto, rto;
  castling_destinations(us, kfrom, rfrom, &kto, &rto);
  assert(board[kto] == piece_of_color_and_type(us, KING) && board[rto] == piece_of_color_and_type(us, ROOK));

  move_castling_pieces(us, kto, rto, kfrom, rfrom);
  st = st->previous;
  assert(is_ok());
}

// Passes the move; backupSt keeps what undo_null_move puts back.
void Position::do_null_move(StateInfo& backupSt) {
  assert(is_ok());
  assert(!is_check());
  assert(gamePly < MaxGameLength);

  backupSt.key = st->key;
  backupSt.epSquare = st->epSquare;
  backupSt.mgValue = st->mgValue;
  backupSt.egValue = st->egValue;
  backupSt.previous = st->previous;
  st->previous = &backupSt;

  history[gamePly] = st->key;

  if (st->epSquare != SQ_NONE) st->key ^= zobEp[st->epSquare];
  st->key ^= zobSideToMove;
  TT.prefetch(st->key);

  if (sideToMove == WHITE) {
    st->mgValue -= TempoValueMidgame;
    st->egValue -= TempoValueEndgame;
  } else {
    st->mgValue += TempoValueMidgame;
    st->egValue += TempoValueEndgame;
  }
  sideToMove = opposite_color(sideToMove);
  st->epSquare = SQ_NONE;
  st->rule50++;
  st->reversiblePlies++;
  gamePly++;

  assert(is_ok());
}

// Takes the null move back.
void Position::undo_null_move() {
  assert(is_ok());
  assert(!is_check());

  const StateInfo* backup = st->previous;
  st->key = backup->key;
  st->epSquare = backup->epSquare;
  st->mgValue = backup->mgValue;
  st->egValue = backup->egValue;
  st->previous = backup->previous;

  sideToMove = opposite_color(sideToMove);
  st->rule50--;
  st->reversiblePlies--;
  gamePly--;

  assert(is_ok());
}

// ---------------------------------------------------------------------------
// Static exchange evaluation

int Position::see(Move m) const { return see(move_from(m), move_to(m)); }

// Exchange value of a capture on to by the least valuable attacker.
int Position::see(Square to) const { return see(SQ_NONE, to); }

// Only the sign of see(m) is meant: a capture of an equal or bigger piece by a non-king is 1 at once.
int Position::see_sign(Move m) const {
  Square from = move_from(m), to = move_to(m);
  if (type_of_piece_on(from) != KING && midgame_value_of_piece_on(to) >= midgame_value_of_piece_on(from))
    return 1;
  return see(from, to);
}

// The swap-list exchange on to, starting with the piece on from (or the cheapest attacker).
int Position::see(Square from, Square to) const {
  assert(square_is_ok(to));

  Color us;
  Piece piece = EMPTY;
  if (from != SQ_NONE) {
    piece = board[from];
    us = color_of_piece(piece);
  } else  // on an empty square the side to move is the one to start
    us = square_is_empty(to) ? sideToMove : opposite_color(color_of_piece_on(to));
  Color them = opposite_color(us);

  Piece capture = board[to];
  Bitboard occ = occupied_squares();

  // An en-passant capture takes the pawn behind the target square.
  if (to == st->epSquare && type_of_piece(piece) == PAWN) {
    Square capsq = sideToMove == WHITE ? to - DELTA_N : to + DELTA_N;
    capture = board[capsq];
    clear_bit(&occ, capsq);
  }

  Bitboard attackers;
  while (true) {
    clear_bit(&occ, from);
    attackers = (rook_attacks_bb(to, occ) & pieces(ROOK, QUEEN)) |
                (bishop_attacks_bb(to, occ) & pieces(BISHOP, QUEEN)) |
                (StepAttackBB[WN][to] & pieces(KNIGHT)) | (StepAttackBB[WK][to] & pieces(KING)) |
                (StepAttackBB[WP][to] & pieces(PAWN, BLACK)) | (StepAttackBB[BP][to] & pieces(PAWN, WHITE));
    if (from != SQ_NONE) break;

    // No capturer given: take our least valuable attacker.
    Bitboard ours = attackers & pieces_of_color(us);
    if (!ours) return 0;
    for (PieceType pt = PAWN; pt <= KING; pt++)
      if (ours & pieces(pt)) {
        from = first_1(ours & pieces(pt));
        break;
      }
    piece = board[from];
  }

  if (!(attackers & pieces_of_color(them))) return SeeValues[capture];

  // Room for every capture on one square, plus the closing king entry.
  int swapList[34];
  swapList[0] = SeeValues[capture];
  int lastCapturingPieceValue = SeeValues[piece];
  attackers &= occ;
  Color side = them;
  int n = 1;

  while (true) {
    PieceType pt = PAWN;
    while (!(attackers & pieces(pt, side))) {
      pt++;
      assert(pt <= KING);
    }
    Bitboard b = attackers & pieces(pt, side);
    occ ^= b & (~b + 1);  // the lowest such piece leaves

    attackers = occ & (attackers | (rook_attacks_bb(to, occ) & pieces(ROOK, QUEEN)) |
                       (bishop_attacks_bb(to, occ) & pieces(BISHOP, QUEEN)));

    swapList[n] = lastCapturingPieceValue - swapList[n - 1];
    lastCapturingPieceValue = SeeValues[pt];
    side = opposite_color(side);
    n++;

    if (pt == KING && (attackers & pieces_of_color(side))) {
      // The king took a defended piece: that capture was illegal.
      swapList[n++] = KingSeeValue;
      break;
    }
    if (!(attackers & pieces_of_color(side))) break;
  }

  while (--n) swapList[n - 1] = std::min(swapList[n - 1], -swapList[n]);
  return swapList[0];
}

// ---------------------------------------------------------------------------
// Game state

// Whether the position is drawn by material, the 50-move rule or a repetition
// of any earlier position since the last irreversible move (that move's own
// position, the game's start or a FEN root included).
bool Position::is_draw() const {
  if (!pieces(PAWN) && st->npMaterial[WHITE] + st->npMaterial[BLACK] <= BishopValueMidgame) return true;

  if (st->rule50 > 100 || (st->rule50 == 100 && !is_check())) return true;

  int a = std::min(st->reversiblePlies, gamePly);
  for (int i = 2; i <= a; i += 2)
    if (history[gamePly - i] == st->key) return true;

  return false;
}

// Whether the side to move is checkmated.
bool Position::is_mate() const {
  MoveStack moves[MaxMovesPerPosition];
  return is_check() && generate_evasions(*this, moves, pinned_pieces(sideToMove)) == moves;
}

// Whether c could mate in one if it were c's move.
bool Position::has_mate_threat(Color c) {
  if (is_check()) return false;

  StateInfo nullSt;
  bool nullMove = c != sideToMove;
  if (nullMove) do_null_move(nullSt);

  Bitboard dc = discovered_check_candidates(c);
  Bitboard pinned = pinned_pieces(c);

  // Quiet checks and captures never exceed a full move list.
  MoveStack moves[MaxMovesPerPosition];
  MoveStack* last = generate_non_capture_checks(*this, moves, dc);
  last = generate_captures(*this, last);

  bool result = false;
  for (MoveStack* cur = moves; cur != last; cur++) {
    Move m = cur->move;
    if (!move_is_castle(m) && !pl_move_is_legal(m, pinned)) continue;

    StateInfo newSt;
    do_move(m, newSt, dc);
    if (is_check()) {
      MoveStack evasions[MaxMovesPerPosition];
      if (generate_evasions(*this, evasions, pinned_pieces(sideToMove)) == evasions) result = true;
    }
    undo_move(m);
  }

  if (nullMove) undo_null_move();
  return result;
}

// ---------------------------------------------------------------------------
// From-scratch computations and the consistency check

Key Position::compute_key() const {
  Key key = 0;
  for (Square s = SQ_A1; s <= SQ_H8; s++)
    if (square_is_occupied(s)) key ^= zobrist[color_of_piece_on(s)][type_of_piece_on(s)][s];
  if (st->epSquare != SQ_NONE) key ^= zobEp[st->epSquare];
  key ^= zobCastle[st->castleRights];
  if (sideToMove == BLACK) key ^= zobSideToMove;
  return key;
}

// The pawn key from scratch.
Key Position::compute_pawn_key() const {
  Key key = 0;
  for (Color c = WHITE; c <= BLACK; c++) {
    Bitboard b = pieces(PAWN, c);
    while (b) key ^= zobrist[c][PAWN][pop_1st_bit(&b)];
  }
  return key;
}

// The material key from scratch.
Key Position::compute_material_key() const {
  Key key = 0;
  for (Color c = WHITE; c <= BLACK; c++)
    for (PieceType pt = PAWN; pt <= QUEEN; pt++)
      for (int k = 0; k <= pieceCount[c][pt]; k++) key ^= zobMaterial[c][pt][k];
  return key;
}

// The piece-square sum of phase ph from scratch, with half the tempo.
Value Position::compute_value(GamePhase ph) const {
  const Value(*table)[64] = ph == MidGame ? MgPieceSquareTable : EgPieceSquareTable;
  Value v = VALUE_ZERO;
  for (Square s = SQ_A1; s <= SQ_H8; s++)
    if (square_is_occupied(s)) v += table[board[s]][s];

  Value tempo = ph == MidGame ? TempoHalfMg : TempoHalfEg;
  return sideToMove == WHITE ? v + tempo : v - tempo;
}

// The non-pawn material of c from scratch.
Value Position::compute_non_pawn_material(Color c) const {
  Value v = VALUE_ZERO;
  for (PieceType pt = KNIGHT; pt <= QUEEN; pt++) v += pieceCount[c][pt] * PieceValueMidgame[pt];
  return v;
}

// The game phase from the non-pawn material, 0 (endgame) to 128 (middle game).
Phase Position::game_phase() const {
  Value npm = st->npMaterial[WHITE] + st->npMaterial[BLACK];
  if (npm >= MidgameLimit) return PHASE_MIDGAME;
  if (npm <= EndgameLimit) return PHASE_ENDGAME;
  return Phase(((npm - EndgameLimit) * 128) / (MidgameLimit - EndgameLimit));
}

// The consistency check; step numbers as in the header.
bool Position::is_ok(int* failedStep, bool deep) const {
  int dummy;
  int& step = failedStep ? *failedStep : dummy;

  step = 1;
  if (sideToMove != WHITE && sideToMove != BLACK) return false;

  step = 2;
  if (!square_is_ok(king_square(WHITE)) || board[king_square(WHITE)] != WK) return false;

  step = 3;
  if (!square_is_ok(king_square(BLACK)) || board[king_square(BLACK)] != BK) return false;

  step = 4;
  if (initialKRFile > FILE_H || initialQRFile > FILE_H) return false;

  if (deep) {
    // Bitboards against each other and against the board.
    step = 5;
    if (byTypeBB[0] != (byColorBB[WHITE] | byColorBB[BLACK])) return false;
    if (byColorBB[WHITE] & byColorBB[BLACK]) return false;
    if (byTypeBB[7]) return false;
    for (PieceType p1 = PAWN; p1 <= KING; p1++)
      for (PieceType p2 = PAWN; p2 <= KING; p2++)
        if (p1 != p2 && (byTypeBB[p1] & byTypeBB[p2])) return false;
    for (Square s = SQ_A1; s <= SQ_H8; s++) {
      Piece p = board[s];
      bool occupied = bit_is_set(byTypeBB[0], s);
      if (p == EMPTY) {
        if (occupied) return false;
        continue;
      }
      if (!occupied || type_of_piece(p) < PAWN || type_of_piece(p) > KING || color_of_piece(p) > BLACK ||
          !bit_is_set(byColorBB[color_of_piece(p)], s) || !bit_is_set(byTypeBB[type_of_piece(p)], s))
        return false;
    }

    step = 6;
    if (count_1s(pieces(KING, WHITE)) != 1 || count_1s(pieces(KING, BLACK)) != 1) return false;

    // Keys and incremental values.
    step = 7;
    if (st->key != compute_key() || st->pawnKey != compute_pawn_key() ||
        st->materialKey != compute_material_key())
      return false;
    if (st->mgValue != compute_value(MidGame) || st->egValue != compute_value(EndGame)) return false;
    if (st->npMaterial[WHITE] != compute_non_pawn_material(WHITE) ||
        st->npMaterial[BLACK] != compute_non_pawn_material(BLACK))
      return false;

    // Piece counts and lists, and the checkers.
    step = 8;
    for (Color c = WHITE; c <= BLACK; c++)
      for (PieceType pt = PAWN; pt <= KING; pt++) {
        int count = pieceCount[c][pt];
        if (count != count_1s(pieces(pt, c)) || count >= MaxPiecesPerSide) return false;
        for (int i = 0; i < count; i++) {
          Square s = pieceList[c][pt][i];
          if (!square_is_ok(s) || board[s] != piece_of_color_and_type(c, pt) || index[s] != i) return false;
        }
        for (int i = count; i < 16; i++)
          if (pieceList[c][pt][i] != SQ_NONE) return false;
      }
    // A king never gives check; leaving it out keeps the test true after a
    // pseudo-legal king move next to the other king, made to be taken back.
    if (st->checkersBB !=
        (attackers_to(king_square(sideToMove)) & pieces_of_color(opposite_color(sideToMove)) & ~pieces(KING)))
      return false;
  }

  step = 9;
  if (st->epSquare != SQ_NONE && relative_rank(sideToMove, st->epSquare) != RANK_6) return false;

  step = 0;
  return true;
}
