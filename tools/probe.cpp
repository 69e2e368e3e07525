// tarnwick-probe: prints what the engine sees in positions given on standard
// input, for comparison with another rules implementation.
//
// One request per line:
//
//   std|960 FEN [moves MOVE...]
//
// "std" reads the FEN as standard chess, "960" as Chess960 (castling rights
// by rook files); castling is always written and read as king takes rook.
// The probe reports the position given and, after each listed move (made in
// turn on the same position, as a game would), the position reached. Each
// report is a block:
//
//   pos FEN                      the position as the engine writes it
//   state CHECK MATE COUNT       in check (0/1), is_mate() (0/1), legal moves
//   m MOVE CHECK FEN             per legal move in generator order: whether
//                                move_is_check() says it checks, and the FEN
//                                after making it
//   x MOVE WHY                   any disagreement between the generated list
//                                and move_is_legal() over every move text
//   end
//
// and the request ends with "done". A FEN the engine refuses, or a listed
// move it finds illegal, gives "error TEXT" and then "done". Empty lines are
// ignored. Output is flushed after each request.

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "application.h"
#include "move.h"
#include "movegen.h"
#include "position.h"

namespace {

bool in_list(const MoveStack* first, const MoveStack* last, Move m) {
  for (; first != last; ++first)
    if (first->move == m) return true;
  return false;
}

// Every coordinate text from a square of the side to move, read back with
// move_from_string and judged by both legality checks; the accepted moves
// must be exactly the generated list.
void cross_check_legality(const Position& pos, const MoveStack* first, const MoveStack* last,
                          std::string& out) {
  static const char* const Suffixes[] = {"", "n", "b", "r", "q"};
  const Color us = pos.side_to_move();
  const bool inCheck = pos.is_check();
  const Bitboard pinned = pos.pinned_pieces(us);
  std::vector<Move> accepted;

  for (Square from = SQ_A1; from <= SQ_H8; ++from) {
    if (pos.square_is_empty(from) || pos.color_of_piece_on(from) != us) continue;
    bool pawn = pos.type_of_piece_on(from) == PAWN;
    for (Square to = SQ_A1; to <= SQ_H8; ++to)
      for (int k = 0; k < (pawn ? 5 : 1); ++k) {
        std::string text = square_to_string(from) + square_to_string(to) + Suffixes[k];
        Move m = move_from_string(pos, text);
        if (m == MOVE_NONE) continue;
        bool listed = in_list(first, last, m);
        bool slow = move_is_legal(pos, m);
        if (slow != listed)
          out +=
              "x " + text + " move_is_legal=" + (slow ? "1" : "0") + " listed=" + (listed ? "1" : "0") + "\n";
        if (!inCheck) {
          bool fast = move_is_legal(pos, m, pinned);
          if (fast != listed)
            out += "x " + text + " move_is_legal(pinned)=" + (fast ? "1" : "0") +
                   " listed=" + (listed ? "1" : "0") + "\n";
        }
        if (slow) accepted.push_back(m);
      }
  }
  for (const MoveStack* cur = first; cur != last; ++cur)
    if (std::find(accepted.begin(), accepted.end(), cur->move) == accepted.end())
      out += "x " + move_to_string(cur->move) + " listed but no text reaches it\n";
}

void report(Position& pos, std::string& out) {
  MoveStack mlist[MaxMovesPerPosition];
  MoveStack* last = generate_moves(pos, mlist);

  out += "pos " + pos.to_fen() + "\n";
  out += std::string("state ") + (pos.is_check() ? "1" : "0") + " " + (pos.is_mate() ? "1" : "0") + " " +
         std::to_string(last - mlist) + "\n";

  const Bitboard dc = pos.discovered_check_candidates(pos.side_to_move());
  for (MoveStack* cur = mlist; cur != last; ++cur) {
    Move m = cur->move;
    bool check = pos.move_is_check(m, dc);
    StateInfo st;
    pos.do_move(m, st);
    out += "m " + move_to_string(m) + " " + (check ? "1" : "0") + " " + pos.to_fen() + "\n";
    pos.undo_move(m);
  }
  cross_check_legality(pos, mlist, last, out);
  out += "end\n";
}

void serve(const std::string& line, std::string& out) {
  std::istringstream in(line);
  std::string mode, word, fen;
  in >> mode;
  if (mode != "std" && mode != "960") {
    out += "error unknown mode: " + mode + "\n";
    return;
  }
  std::vector<std::string> moves;
  bool inMoves = false;
  while (in >> word) {
    if (inMoves)
      moves.push_back(word);
    else if (word == "moves")
      inMoves = true;
    else
      fen += (fen.empty() ? "" : " ") + word;
  }

  // from_fen explains a refusal on standard output; catch that text and
  // put it on the error line so that the report stays parseable.
  Position pos;
  std::ostringstream reason;
  std::streambuf* saved = std::cout.rdbuf(reason.rdbuf());
  bool ok = pos.from_fen(fen);
  std::cout.rdbuf(saved);
  if (!ok) {
    std::string why = reason.str();
    std::replace(why.begin(), why.end(), '\n', ' ');
    out += "error refused FEN: " + fen + " (" + why + ")\n";
    return;
  }

  std::vector<StateInfo> states(moves.size());
  report(pos, out);
  for (size_t i = 0; i < moves.size(); ++i) {
    Move m = move_from_string(pos, moves[i]);
    if (m == MOVE_NONE || !move_is_legal(pos, m)) {
      out += "error illegal move: " + moves[i] + "\n";
      return;
    }
    pos.do_move(m, states[i]);
    // As the game commands do: forget the history before an irreversible
    // move and keep the key history short.
    if (pos.rule_50_counter() == 0) pos.reset_game_ply();
    pos.compact_history();
    report(pos, out);
  }
}

}  // namespace

int main() {
  Application::initialize();
  Chess960 = true;  // castling prints as king takes rook

  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::string out;
    serve(line, out);
    out += "done\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
  }
  return 0;
}
