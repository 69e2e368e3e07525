#include "san.h"

#include <cassert>
#include <cstdio>
#include <iomanip>
#include <sstream>
#include <vector>

#include "history.h"
#include "movepick.h"
#include "position.h"

namespace {

// The notation module's own history table: never updated, so the pickers
// that enumerate moves here hand them out in a fixed order.
History H;

// Line width of the formatted lines.
const int LineWidth = 80;
// The search-log principal variation starts in this column.
const int PrettyPvColumn = 30;
// Scores at least this close to a mate are shown as moves to mate.
const int MateDisplayLimit = 29800;

// Time as [h:]mm:ss.
std::string time_string(int millisecs) {
  const int MSecMinute = 1000 * 60;
  const int MSecHour = 1000 * 60 * 60;

  int hours = millisecs / MSecHour;
  int minutes = (millisecs % MSecHour) / MSecMinute;
  int seconds = (millisecs % MSecMinute) / 1000;

  std::ostringstream s;
  if (hours) s << hours << ':';
  s << std::setfill('0') << std::setw(2) << minutes << ':' << std::setw(2) << seconds;
  return s.str();
}

// Score in pawns ("+0.23", "-1.50") or moves to mate ("#3", "-#2").
std::string score_string(Value v) {
  std::ostringstream s;
  if (v >= MateDisplayLimit)
    s << "#" << (int(VALUE_INFINITE) - int(v)) / 2;
  else if (v <= -MateDisplayLimit)
    s << "-#" << (int(VALUE_MATE) + int(v)) / 2;
  else {
    float pawns = float(v) / float(PawnValueMidgame);
    s << std::setiosflags(std::ios::fixed) << std::setprecision(2) << (v >= 0 ? "+" : "") << pawns;
  }
  return s.str();
}

}  // namespace

Ambiguity move_ambiguity(const Position& pos, Move m) {
  Square from = move_from(m), to = move_to(m);
  Piece pc = pos.piece_on(from);

  if (type_of_piece(pc) == KING) return AMBIGUITY_NONE;

  // Counted rather than collected, so any number of like pieces is handled.
  MovePicker mp(pos, MOVE_NONE, OnePly, H);
  int n = 0, sameFile = 0, sameRank = 0;
  Move mv;
  while ((mv = mp.get_next_move()) != MOVE_NONE) {
    if (move_to(mv) != to || pos.piece_on(move_from(mv)) != pc || move_is_castle(mv)) continue;
    n++;
    if (square_file(move_from(mv)) == square_file(from)) sameFile++;
    if (square_rank(move_from(mv)) == square_rank(from)) sameRank++;
  }

  if (n <= 1) return AMBIGUITY_NONE;
  if (sameFile == 1) return AMBIGUITY_FILE;
  if (sameRank == 1) return AMBIGUITY_RANK;
  return AMBIGUITY_BOTH;
}

std::string move_to_san(const Position& pos, Move m) {
  if (m == MOVE_NONE) return "(none)";
  if (m == MOVE_NULL) return "(null)";

  Square from = move_from(m), to = move_to(m);
  PieceType pt = pos.type_of_piece_on(from);
  std::string san;

  if ((move_is_castle(m) && to < from) || (pt == KING && int(to) == int(from) - 2))
    san = "O-O-O";
  else if ((move_is_castle(m) && to > from) || (pt == KING && int(to) == int(from) + 2))
    san = "O-O";
  else {
    if (pt != PAWN) {
      san += piece_type_to_char(pt, true);
      switch (move_ambiguity(pos, m)) {
        case AMBIGUITY_NONE:
          break;
        case AMBIGUITY_FILE:
          san += file_to_char(square_file(from));
          break;
        case AMBIGUITY_RANK:
          san += rank_to_char(square_rank(from));
          break;
        case AMBIGUITY_BOTH:
          san += square_to_string(from);
          break;
      }
    }
    if (pos.move_is_capture(m)) {
      if (pt == PAWN) san += file_to_char(square_file(from));
      san += 'x';
    }
    san += square_to_string(to);
    if (move_is_promotion(m)) {
      san += '=';
      san += piece_type_to_char(move_promotion_piece(m), true);
    }
  }

  // Mark checks from the position the move really leads to, so discovered,
  // castling, promotion and en-passant checks are all seen.
  Position p(pos);
  StateInfo st;
  p.do_move(m, st);
  if (p.is_check()) san += p.is_mate() ? "#" : "+";

  return san;
}

Move move_from_san(const Position& pos, const std::string& movestr) {
  // Castling. A check or mate mark may follow, though neither is verified,
  // so that every text move_to_san writes reads back.
  bool longCastle = (movestr == "O-O-O" || movestr == "O-O-O+" || movestr == "O-O-O#");
  bool shortCastle = (movestr == "O-O" || movestr == "O-O+" || movestr == "O-O#");
  if (longCastle || shortCastle) {
    MovePicker mp(pos, MOVE_NONE, OnePly, H);
    Move m;
    while ((m = mp.get_next_move()) != MOVE_NONE)
      if (move_is_castle(m) && (longCastle ? move_to(m) < move_from(m) : move_to(m) > move_from(m))) return m;
    return MOVE_NONE;
  }

  if (movestr.empty()) return MOVE_NONE;

  // States of the reader.
  enum {
    START = 0,        // nothing read yet
    TO_FILE = 1,      // after a piece letter or a capture mark
    FILE_READ = 2,    // after a file letter
    SQUARE_READ = 3,  // after a complete square, more text following
    PROMOTION = 4,    // after "="
    PROMOTED = 5,     // after a promotion letter, more text following
    DONE = 6
  };

  File fromFile = FILE_NONE, toFile = FILE_NONE;
  Rank fromRank = RANK_NONE, toRank = RANK_NONE;
  PieceType pt = NO_PIECE_TYPE, promotion = NO_PIECE_TYPE;
  int state = START;
  bool pieceGiven = false;

  for (size_t i = 0; i < movestr.size(); i++) {
    char c = movestr[i];
    bool more = i + 1 < movestr.size();

    if (c == 'K' || c == 'Q' || c == 'R' || c == 'B' || c == 'N' || c == 'P') {
      if (state == START) {
        pt = piece_type_from_char(c);
        pieceGiven = true;
        state = TO_FILE;
      } else if (state == PROMOTION) {
        promotion = piece_type_from_char(c);
        state = more ? PROMOTED : DONE;
      } else
        return MOVE_NONE;
    } else if (c >= 'a' && c <= 'h') {
      if (state == SQUARE_READ && pieceGiven) {
        // The square read was the origin: a full-square disambiguation.
        fromFile = toFile;
        fromRank = toRank;
        toFile = file_from_char(c);
        state = FILE_READ;
      } else if (state == START) {
        fromFile = toFile = file_from_char(c);
        pt = PAWN;
        state = FILE_READ;
      } else if (state == TO_FILE) {
        toFile = file_from_char(c);
        state = FILE_READ;
      } else if (state == FILE_READ) {
        fromFile = toFile;
        toFile = file_from_char(c);
      } else
        return MOVE_NONE;
    } else if (c >= '1' && c <= '8') {
      if (state == FILE_READ) {
        toRank = rank_from_char(c);
        state = more ? SQUARE_READ : DONE;
      } else if (state == TO_FILE && fromRank == RANK_NONE)
        fromRank = rank_from_char(c);
      else
        return MOVE_NONE;
    } else if (c == 'x' || c == 'X') {
      if (state == SQUARE_READ && pieceGiven) {
        fromFile = toFile;
        fromRank = toRank;
        state = TO_FILE;
      } else if (state == FILE_READ) {
        fromFile = toFile;
        state = TO_FILE;
      } else if (state != TO_FILE)
        return MOVE_NONE;
    } else if (c == '=') {
      if (state != SQUARE_READ) return MOVE_NONE;
      state = PROMOTION;
    } else if (c == '+' || c == '#') {
      if (state != SQUARE_READ && state != PROMOTED) return MOVE_NONE;
      state = DONE;
    } else
      return MOVE_NONE;
  }

  if (state != DONE) return MOVE_NONE;

  Square to = make_square(toFile, toRank);

  // The text must name exactly one legal move. Castling is only ever
  // written as such, never as a king move onto the rook.
  MovePicker mp(pos, MOVE_NONE, OnePly, H);
  Move m, found = MOVE_NONE;
  int matches = 0;
  while ((m = mp.get_next_move()) != MOVE_NONE) {
    Square from = move_from(m);
    if (move_is_castle(m) || pos.type_of_piece_on(from) != pt || move_to(m) != to ||
        move_promotion_piece(m) != promotion)
      continue;
    if (fromFile != FILE_NONE && square_file(from) != fromFile) continue;
    if (fromRank != RANK_NONE && square_rank(from) != fromRank) continue;
    found = m;
    matches++;
  }
  return matches == 1 ? found : MOVE_NONE;
}

std::string line_to_san(const Position& pos, Move line[], int startColumn, bool breakLines) {
  int plies = 0;
  while (line[plies] != MOVE_NONE) plies++;

  // One record per move, kept until the copy of the position is dropped.
  std::vector<StateInfo> states(plies > 0 ? plies : 1);
  Position p(pos);
  std::ostringstream s;
  const int maxLength = LineWidth - startColumn;
  int length = 0;

  for (int i = 0; i < plies; i++) {
    Move m = line[i];
    std::string san = move_to_san(p, m);
    length += int(san.size()) + 1;
    if (breakLines && length > maxLength) {
      s << '\n' << std::setw(startColumn) << ' ';
      length = int(san.size()) + 1;
    }
    s << san << ' ';

    if (m == MOVE_NULL)
      p.do_null_move(states[i]);
    else
      p.do_move(m, states[i]);
  }
  return s.str();
}

std::string pretty_pv(const Position& pos, int time, int depth, uint64_t nodes, Value score, ValueType type,
                      Move pv[]) {
  const uint64_t K = 1000;
  const uint64_t M = 1000000;

  std::ostringstream s;

  s << std::setw(2) << depth << "  ";

  if (type == VALUE_TYPE_LOWER)
    s << '>';
  else if (type == VALUE_TYPE_UPPER)
    s << '<';
  else
    s << ' ';

  s << std::setw(7) << score_string(score);
  s << std::setw(8) << time_string(time) << ' ';

  if (nodes < M)
    s << std::setw(8) << nodes;
  else if (nodes < K * M)
    s << std::setw(7) << nodes / K << 'k';
  else
    s << std::setw(7) << nodes / M << 'M';
  s << ' ';

  s << line_to_san(pos, pv, PrettyPvColumn, true);
  return s.str();
}
