// tarnwick-tune-positions: quiet positions of played games, labelled with
// the game's result, for the tuner (tools/tune.cpp).
//
// Usage: tarnwick-tune-positions [--per-game N] [--skip-plies N] [--seed N] [--openings A B] PGN... > DATA
//        tarnwick-tune-positions --filter < FENS
//
// Replays every game of the PGN files (SAN moves, from the FEN tag when
// there is one; games without a result are skipped) and keeps the
// positions after the first --skip-plies plies (4) that are quiet: the side
// to move is not in check, and a quiescence search (captures and queen
// promotions, every legal move when in check, from the static evaluation)
// does not change the static evaluation. Of those it writes at most
// --per-game (10) per game, one drawn at random (--seed, 1) from each of
// as many equal stretches of the game (the draws depend on the seed and the
// game's moves only), so that every phase of it is
// represented. Each line is "FEN [1.0]", "[0.5]" or "[0.0]": White's result.
// The games are written in the order read, so a tail of the file holds
// whole games (the tuner holds out the tail). --openings A B keeps only
// the games whose "Opening" tag (as the match runner writes it, "FILE:N")
// names an opening numbered A to B, so that the held-out tail can be made
// of games whose openings no training game played.
//
// --filter reads one FEN a line and writes those that the same rule keeps.
// tools/make-tuning-data plays the games and runs this.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "application.h"
#include "evaluate.h"
#include "movegen.h"
#include "position.h"
#include "san.h"
#include "uci.h"

namespace {

// Plies the quiescence search goes at most.
const int QuietDepthLimit = 16;

Value static_eval(const Position& pos) {
  EvalInfo ei;
  return evaluate(pos, ei, 0);
}

// Fail-hard quiescence search from the side to move's point of view.
Value qsearch(Position& pos, Value alpha, Value beta, int ply) {
  const bool inCheck = pos.is_check();
  MoveStack list[MaxMovesPerPosition];
  MoveStack* end;
  if (inCheck) {
    end = generate_evasions(pos, list, pos.pinned_pieces(pos.side_to_move()));
    if (end == list) return value_mated_in(ply);
  } else {
    Value stand = static_eval(pos);
    if (stand >= beta || ply >= QuietDepthLimit) return stand >= beta ? beta : std::max(alpha, stand);
    if (stand > alpha) alpha = stand;
    end = generate_captures(pos, list);
  }
  if (ply >= QuietDepthLimit) return alpha;
  Bitboard pinned = pos.pinned_pieces(pos.side_to_move());
  for (MoveStack* m = list; m != end; m++) {
    if (!inCheck && !move_is_legal(pos, m->move, pinned)) continue;
    StateInfo st;
    pos.do_move(m->move, st);
    Value v = -qsearch(pos, -beta, -alpha, ply + 1);
    pos.undo_move(m->move);
    if (v >= beta) return beta;
    if (v > alpha) alpha = v;
  }
  return alpha;
}

// Not in check, and no capture sequence improves on the static evaluation.
bool is_quiet(const Position& pos) {
  if (pos.is_check()) return false;
  Position p(pos);
  Value stand = static_eval(p);
  return qsearch(p, stand, VALUE_INFINITE, 0) == stand;
}

struct Game {
  std::string fen, result, opening;
  std::vector<std::string> moves;
};

// Reads the next game of a PGN stream; false at the end.
bool read_game(std::istream& in, Game& g) {
  g = Game();
  std::string line;
  bool inMoves = false, any = false;
  int depthComment = 0, depthVariation = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[' && depthComment == 0) {
      if (inMoves) {
        // A tag after moves starts the next game: a PGN without blank lines.
        in.seekg(-std::streamoff(line.size() + 1), std::ios::cur);
        return true;
      }
      any = true;
      size_t q1 = line.find('"'), q2 = line.rfind('"');
      if (q1 == std::string::npos || q2 <= q1) continue;
      std::string tag = line.substr(1, line.find(' ') - 1), value = line.substr(q1 + 1, q2 - q1 - 1);
      if (tag == "FEN") g.fen = value;
      if (tag == "Result") g.result = value;
      if (tag == "Opening") g.opening = value;
      continue;
    }
    if (line.empty()) {
      if (inMoves && depthComment == 0) return true;
      continue;
    }
    inMoves = any = true;
    std::string token;
    auto flush = [&]() {
      if (token.empty()) return;
      bool number = token.find_first_not_of("0123456789.") == std::string::npos;
      bool result = token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*";
      if (!number && !result && token[0] != '$') {
        size_t dot = token.find_last_of('.');
        g.moves.push_back(dot == std::string::npos ? token : token.substr(dot + 1));
      }
      token.clear();
    };
    for (char c : line) {
      if (depthComment) {
        if (c == '}') depthComment = 0;
        continue;
      }
      if (c == '{') {
        flush();
        depthComment = 1;
      } else if (c == '(') {
        flush();
        depthVariation++;
      } else if (c == ')') {
        depthVariation--;
      } else if (depthVariation > 0) {
        continue;
      } else if (c == ' ' || c == '\t') {
        flush();
      } else {
        token += c;
      }
    }
    flush();
  }
  return any;
}

struct Config {
  int perGame = 10, skipPlies = 4;
  long openingFrom = 0, openingTo = -1;  // no range when from > to
  unsigned seed = 1;
  bool filter = false;
  std::vector<std::string> files;
};

void usage() {
  std::cerr << "usage: tarnwick-tune-positions [--per-game N] [--skip-plies N] [--seed N] [--openings A B] PGN... > DATA\n"
               "       tarnwick-tune-positions --filter < FENS\n";
  std::exit(2);
}

// Writes the chosen positions of one game; the number written.
int write_game(const Game& g, const Config& cfg) {
  const char* label = g.result == "1-0" ? "[1.0]" : g.result == "0-1" ? "[0.0]" : g.result == "1/2-1/2" ? "[0.5]" : nullptr;
  if (!label) return 0;
  Position pos;
  if (!pos.from_fen(g.fen.empty() ? StartPosition : g.fen)) return 0;
  std::vector<std::string> quiet;
  for (size_t i = 0; i < g.moves.size(); i++) {
    Move m = move_from_san(pos, g.moves[i]);
    if (m == MOVE_NONE) {
      std::cerr << "illegal move " << g.moves[i] << " in a game; the rest of it skipped\n";
      break;
    }
    StateInfo st;
    pos.do_move(m, st);
    // The game so far is not needed: the position starts afresh.
    pos.saveState();
    pos.reset_game_ply();
    if (int(i) + 1 >= cfg.skipPlies && is_quiet(pos)) quiet.push_back(pos.to_fen());
  }
  // The draws depend on the seed and the game alone, so a file gives the
  // same positions whatever was read before it.
  uint32_t h = 2166136261u ^ cfg.seed;
  for (const std::string& m : g.moves)
    for (char c : m) h = (h ^ uint8_t(c)) * 16777619u;
  std::mt19937 rng(h);
  int n = std::min<int>(cfg.perGame, int(quiet.size()));
  for (int k = 0; k < n; k++) {
    size_t from = quiet.size() * k / n, to = quiet.size() * (k + 1) / n;
    size_t pick = from + rng() % (to - from);
    std::printf("%s %s\n", quiet[pick].c_str(), label);
  }
  return n;
}

}  // namespace

int main(int argc, char* argv[]) {
  Config cfg;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    auto value = [&]() -> int {
      if (i + 1 >= argc) usage();
      return std::atoi(argv[++i]);
    };
    if (a == "--per-game") cfg.perGame = std::max(1, value());
    else if (a == "--skip-plies") cfg.skipPlies = std::max(0, value());
    else if (a == "--seed") cfg.seed = unsigned(value());
    else if (a == "--filter") cfg.filter = true;
    else if (a == "--openings") {
      cfg.openingFrom = value();
      cfg.openingTo = value();
    }
    else if (!a.empty() && a[0] == '-') usage();
    else cfg.files.push_back(a);
  }
  if (!cfg.filter && cfg.files.empty()) usage();

  Application::initialize();
  init_eval(1);
  read_weights(WHITE);

  if (cfg.filter) {
    std::string line;
    while (std::getline(std::cin, line)) {
      Position pos;
      if (line.empty() || !pos.from_fen(line)) continue;
      if (is_quiet(pos)) std::printf("%s\n", line.c_str());
    }
    return 0;
  }

  long games = 0, positions = 0;
  for (const std::string& file : cfg.files) {
    std::ifstream in(file);
    if (!in) {
      std::cerr << "cannot read " << file << "\n";
      return 1;
    }
    Game g;
    while (read_game(in, g)) {
      if (g.moves.empty()) continue;
      if (cfg.openingFrom <= cfg.openingTo) {
        size_t colon = g.opening.rfind(':');
        long n = colon == std::string::npos ? -1 : std::atol(g.opening.c_str() + colon + 1);
        if (n < cfg.openingFrom || n > cfg.openingTo) continue;
      }
      positions += write_game(g, cfg);
      games++;
    }
  }
  std::fflush(stdout);
  std::cerr << positions << " positions from " << games << " games\n";
  return 0;
}
