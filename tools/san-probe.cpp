// tarnwick-san-probe: prints the standard algebraic notation the engine
// writes for every legal move of given positions, for comparison with
// another rules implementation, and checks that the notation reads back.
//
// One request per line on standard input:
//
//   fen FEN                        one position
//   playout SEED GAMES PLIES       every position of GAMES seeded random
//                                  games of at most PLIES half-moves from
//                                  the start position
//
// Each position gives a block:
//
//   pos FEN                        the position as the engine writes it
//   m MOVE SAN                     per legal move: coordinate text (castling
//                                  as the king's two-square step) and SAN
//   x MOVE TEXT GOT                a text that reads back wrongly: the SAN
//                                  itself, the SAN without its check mark
//                                  (expected to give MOVE), or the SAN with
//                                  its disambiguation removed (expected to
//                                  give no move, being ambiguous)
//   end
//
// and each request ends with "done". A FEN the engine refuses gives
// "error TEXT" and then "done". Output is flushed after each request.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "application.h"
#include "move.h"
#include "movegen.h"
#include "position.h"
#include "san.h"

namespace {

const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

void check_read(const Position& pos, Move m, const std::string& text, Move expected, std::string& out) {
  Move got = move_from_san(pos, text);
  if (got != expected)
    out += "x " + move_to_string(m) + " " + text + " " + (got == MOVE_NONE ? "none" : move_to_string(got)) +
           "\n";
}

void report(const Position& pos, std::string& out) {
  out += "pos " + pos.to_fen() + "\n";
  MoveStack ml[MaxMovesPerPosition];
  MoveStack* last = generate_moves(pos, ml);
  for (MoveStack* cur = ml; cur != last; cur++) {
    Move m = cur->move;
    std::string san = move_to_san(pos, m);
    out += "m " + move_to_string(m) + " " + san + "\n";

    check_read(pos, m, san, m, out);
    std::string bare = san;
    if (!bare.empty() && (bare.back() == '+' || bare.back() == '#')) {
      bare.pop_back();
      check_read(pos, m, bare, m, out);
    }
    // Without its disambiguation the text must be ambiguous.
    PieceType pt = pos.type_of_piece_on(move_from(m));
    if (pt != PAWN && pt != KING && !move_is_castle(m)) {
      int shown = 0;
      switch (move_ambiguity(pos, m)) {
        case AMBIGUITY_NONE:
          break;
        case AMBIGUITY_FILE:
        case AMBIGUITY_RANK:
          shown = 1;
          break;
        case AMBIGUITY_BOTH:
          shown = 2;
          break;
      }
      if (shown) check_read(pos, m, san.substr(0, 1) + san.substr(1 + shown), MOVE_NONE, out);
    }
  }
  out += "end\n";
}

void playout(uint32_t seed, int games, int plies, std::string& out) {
  std::mt19937 rng(seed);
  for (int g = 0; g < games; g++) {
    Position pos;
    pos.from_fen(StartFen);
    std::vector<StateInfo> states(plies);
    for (int ply = 0; ply < plies; ply++) {
      report(pos, out);
      MoveStack ml[MaxMovesPerPosition];
      int n = int(generate_moves(pos, ml) - ml);
      if (n == 0) break;
      pos.do_move(ml[rng() % n].move, states[ply]);
    }
  }
}

void serve(const std::string& line, std::string& out) {
  std::istringstream in(line);
  std::string command;
  in >> command;
  if (command == "fen") {
    std::string fen;
    std::getline(in >> std::ws, fen);
    Position pos;
    std::streambuf* saved = std::cout.rdbuf(nullptr);  // from_fen explains a refusal there
    bool ok = pos.from_fen(fen);
    std::cout.rdbuf(saved);
    if (!ok) {
      out += "error refused FEN " + fen + "\n";
      return;
    }
    report(pos, out);
  } else if (command == "playout") {
    long seed = -1, games = -1, plies = -1;
    in >> seed >> games >> plies;
    // Game records stay below the position's key history.
    if (!in || seed < 0 || games < 0 || plies < 0 || plies > 200) {
      out += "error bad playout request\n";
      return;
    }
    playout(uint32_t(seed), int(games), int(plies), out);
  } else
    out += "error unknown request\n";
}

}  // namespace

int main() {
  Application::initialize();
  Chess960 = false;  // castling prints as the king's step, as SAN tools write it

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
