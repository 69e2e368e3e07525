// tarnwick-perft: counts the leaves of the legal move tree of a position.
//
//   tarnwick-perft [--chess960] [--divide] [--bulk] DEPTH [FEN]
//
// Without a FEN the start position is used; the FEN is the remaining
// arguments joined by blanks. By default every leaf move is made and unmade;
// --bulk counts the legal moves of the last ply instead. --divide lists each
// root move with its count first; --chess960 prints castling as king takes
// rook. The leaf count is the last line of standard output; the time taken
// goes to standard error. A bad depth or FEN gives exit status 2.

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "application.h"
#include "move.h"
#include "movegen.h"
#include "position.h"

namespace {

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const Usage = "Usage: tarnwick-perft [--chess960] [--divide] [--bulk] DEPTH [FEN]";

// Deeper trees are out of reach anyway; the bound keeps the state records
// and the position's key history in range.
const int MaxPerftDepth = 64;

template <bool Bulk>
uint64_t perft(Position& pos, int depth) {
  MoveStack mlist[MaxMovesPerPosition];
  MoveStack* last = generate_moves(pos, mlist);
  if (Bulk && depth == 1) return uint64_t(last - mlist);

  uint64_t leaves = 0;
  StateInfo st;
  const Bitboard dc = pos.discovered_check_candidates(pos.side_to_move());
  for (MoveStack* cur = mlist; cur != last; ++cur) {
    pos.do_move(cur->move, st, dc);
    leaves += depth == 1 ? 1 : perft<Bulk>(pos, depth - 1);
    pos.undo_move(cur->move);
  }
  return leaves;
}

uint64_t perft(Position& pos, int depth, bool bulk) {
  if (depth == 0) return 1;
  return bulk ? perft<true>(pos, depth) : perft<false>(pos, depth);
}

bool parse_depth(const std::string& text, int* depth) {
  if (text.empty() || text.size() > 3) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  *depth = std::atoi(text.c_str());
  return *depth <= MaxPerftDepth;
}

}  // namespace

int main(int argc, char* argv[]) {
  bool divide = false, bulk = false;
  int i = 1;
  for (; i < argc && std::string(argv[i]).compare(0, 2, "--") == 0; ++i) {
    std::string flag = argv[i];
    if (flag == "--chess960")
      Chess960 = true;
    else if (flag == "--divide")
      divide = true;
    else if (flag == "--bulk")
      bulk = true;
    else {
      std::cerr << "Unknown option: " << flag << "\n" << Usage << std::endl;
      return 2;
    }
  }

  int depth = 0;
  if (i >= argc || !parse_depth(argv[i], &depth)) {
    std::cerr << (i >= argc ? std::string("Missing depth") : "Invalid depth: " + std::string(argv[i])) << "\n"
              << Usage << std::endl;
    return 2;
  }

  std::string fen;
  for (++i; i < argc; ++i) fen += (fen.empty() ? "" : " ") + std::string(argv[i]);
  if (fen.empty()) fen = StartFen;

  Application::initialize();

  Position pos;
  if (!pos.from_fen(fen)) {
    std::cerr << "Invalid FEN: " << fen << std::endl;
    return 2;
  }

  auto start = std::chrono::steady_clock::now();
  uint64_t total = 0;
  if (divide && depth > 0) {
    MoveStack mlist[MaxMovesPerPosition];
    MoveStack* last = generate_moves(pos, mlist);
    StateInfo st;
    for (MoveStack* cur = mlist; cur != last; ++cur) {
      pos.do_move(cur->move, st);
      uint64_t n = perft(pos, depth - 1, bulk);
      pos.undo_move(cur->move);
      std::cout << move_to_string(cur->move) << ": " << n << "\n";
      total += n;
    }
  } else
    total = perft(pos, depth, bulk);
  auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();

  std::cout << total << std::endl;
  std::cerr << "time " << ms << " ms, " << (ms > 0 ? total * 1000 / uint64_t(ms) : total) << " leaves/s"
            << std::endl;
  return 0;
}
