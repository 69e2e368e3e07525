// Input a GUI or a user should never send, sent anyway: huge lines, binary
// bytes, endless move lists, broken FENs, option values of every wrong kind,
// "go" with every limit wrong, every command in the middle of a search.
// After each case the engine must still answer "isready", give a legal
// "bestmove" for a normal "go", and end normally at the end of its input.
// Legality is judged in this process by the engine library's move generator.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"
#include "engine_setup.h"
#include "movegen.h"
#include "position.h"

namespace {

const size_t OneMb = 1 << 20;

// A string literal with the NULs in it.
template <size_t N>
std::string bytes(const char (&s)[N]) {
  return std::string(s, N - 1);
}

// Runs the script followed by "isready"; the engine must end normally, say
// nothing on standard error and answer "readyok" last.
RunResult run_then_ready(const std::string& script, const std::string& what) {
  RunResult r = run_engine(script + "isready\n", {}, 4 * default_timeout_ms());
  EXPECT_EQ(r.status, 0) << what;
  EXPECT_EQ(r.err, "") << what;
  EXPECT_EQ(r.lines.empty() ? std::string() : r.lines.back(), "readyok") << what;
  return r;
}

// The "Fen is: " text of the last board printed by "d".
std::string last_fen(const RunResult& r) {
  std::string fen;
  for (const std::string& l : r.lines)
    if (l.rfind("Fen is: ", 0) == 0) fen = l.substr(8);
  return fen;
}

// Whether a "bestmove" line names a legal move of fen, and its ponder move
// (if any) a legal reply; "bestmove (none)" only when there is no move.
::testing::AssertionResult legal_bestmove(const std::string& fen, const std::string& line) {
  ensure_engine_initialized();
  std::vector<std::string> w = words(line);
  Position pos;
  if (!pos.from_fen(fen)) return ::testing::AssertionFailure() << "bad FEN " << fen;
  if (w.size() < 2 || w[0] != "bestmove") return ::testing::AssertionFailure() << "no bestmove: " << line;
  MoveStack ml[MaxMovesPerPosition];
  if (w[1] == "(none)")
    return generate_moves(pos, ml) == ml ? ::testing::AssertionSuccess()
                                         : ::testing::AssertionFailure() << line << " with moves in " << fen;
  Move m = move_from_string(pos, w[1]);
  if (m == MOVE_NONE || !move_is_legal(pos, m)) return ::testing::AssertionFailure() << line << " in " << fen;
  if (w.size() == 4 && w[2] == "ponder") {
    StateInfo st;
    pos.do_move(m, st);
    Move p = move_from_string(pos, w[3]);
    if (p == MOVE_NONE || !move_is_legal(pos, p))
      return ::testing::AssertionFailure() << "ponder move of " << line << " in " << fen;
  } else if (w.size() != 2)
    return ::testing::AssertionFailure() << "malformed: " << line;
  return ::testing::AssertionSuccess();
}

// Reads until both a "bestmove" and a "readyok" line have come (in any
// order); returns the "bestmove" line ("" on a timeout or the end of output).
std::string read_bestmove_and_ready(EngineProcess& e) {
  std::string line, best;
  bool ready = false;
  while ((best.empty() || !ready) && e.read_line(line, 2 * default_timeout_ms())) {
    if (starts_with(line, "bestmove")) best = line;
    ready = ready || line == "readyok";
  }
  return best;
}

// A normal search after a case: "d" tells the position the engine holds,
// "go depth 3" must answer with a legal move of it.
void expect_normal_search(EngineProcess& e, const std::string& what) {
  e.send("d");
  e.send("isready");
  std::string fen;
  for (const std::string& l : e.read_until("readyok"))
    if (starts_with(l, "Fen is: ")) fen = l.substr(8);
  ASSERT_FALSE(fen.empty()) << what;
  e.send("go depth 3");
  e.send("isready");
  EXPECT_TRUE(legal_bestmove(fen, read_bestmove_and_ready(e))) << what;
}

std::string repeated(const std::string& piece, size_t bytes) {
  std::string s;
  s.reserve(bytes + piece.size());
  while (s.size() < bytes) s += piece;
  return s;
}

TEST(HostileInput, OneMegabyteLines) {
  struct Case {
    std::string what, line;
    std::string firstReply;  // the first line after the banner
  } cases[] = {
      {"one word", repeated("x", OneMb), "Unknown command: " + repeated("x", OneMb)},
      {"blanks", repeated(" \t\r", OneMb), "Unknown command: "},
      {"isready and words", "isready" + repeated(" junk", OneMb), "readyok"},
      {"setoption name", "setoption name " + repeated("Hash ", OneMb) + "value 8",
       "No such option: " + repeated("Hash ", OneMb).substr(0, repeated("Hash ", OneMb).size() - 1)},
      {"setoption value", "setoption name Book File value " + repeated("b", OneMb), "readyok"},
      {"fen", "position fen " + repeated("1", OneMb),
       "Error in FEN at character " + std::to_string(OneMb + 1)},
      {"move list", "position startpos moves " + repeated("e2e4 ", OneMb), "readyok"},
  };
  for (const Case& c : cases) {
    RunResult r = run_then_ready(c.line + "\n", c.what);
    ASSERT_GE(r.lines.size(), 2u) << c.what;
    EXPECT_TRUE(r.lines[1] == c.firstReply) << c.what << ": " << r.lines[1].substr(0, 80);
  }
  // The same line without a newline at the end of the input still counts.
  RunResult r = run_engine("isready\n" + repeated("x", OneMb));
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.lines.size(), 3u);
  EXPECT_EQ(r.lines[2], "Unknown command: " + repeated("x", OneMb));
}

TEST(HostileInput, NulAndBinaryBytes) {
  // A NUL is no blank: it belongs to the word it stands in.
  struct Case {
    std::string what, script, reply;
  } cases[] = {
      {"NUL alone", bytes("\0\n"), bytes("Unknown command: \0\n")},
      {"NUL after a word", bytes("isready\0\n"), bytes("Unknown command: isready\0\n")},
      {"NUL before a word", bytes("\0isready\n"), bytes("Unknown command: \0isready\n")},
      {"NUL as a word", bytes("isready \0 x\n"), "readyok\n"},
      {"high bytes", "\xff\xfe\xfd\x80\n", "Unknown command: \xff\xfe\xfd\x80\n"},
      {"escape sequence", "\x1b[2J\x07\n", "Unknown command: \x1b[2J\x07\n"},
      {"setoption with NUL", bytes("setoption name Hash\0 value 64\n"), bytes("No such option: Hash\0\n")},
      {"carriage returns", "\r\r\r\n", "Unknown command: \n"},
      {"form feed and vertical tab", "\f\visready\f\v\n", "readyok\n"},
  };
  for (const Case& c : cases) {
    RunResult r = run_then_ready(c.script, c.what);
    std::string::size_type nl = r.out.find('\n');
    EXPECT_EQ(r.out.substr(nl + 1), c.reply + "readyok\n") << c.what;
  }

  // Move words with binary bytes: the list ends there; FENs with them are
  // refused.
  struct Board {
    std::string what, script, fen;
  } boards[] = {
      {"NUL in a move list", bytes("position startpos moves e2e4 \0 e7e5\n"),
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
      {"high byte move", "position startpos moves \xe2\x80\x94\xff e2e4\n",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
      {"NUL in a FEN", bytes("position startpos moves d2d4\nposition fen 8/8/8/8/8/8/8/K1k\0 w - -\n"),
       "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1"},
  };
  for (const Board& b : boards) {
    RunResult r = run_then_ready(b.script + "d\n", b.what);
    EXPECT_EQ(last_fen(r), b.fen) << b.what;
  }

  // 256 KB of pseudo-random bytes, newlines among them.
  std::string noise;
  uint32_t x = 12345;
  for (int i = 0; i < 256 * 1024; i++) {
    x = x * 1664525u + 1013904223u;
    noise += char(x >> 24);
  }
  run_then_ready(noise + "\n", "random bytes");
}

TEST(HostileInput, TenThousandMoves) {
  ensure_engine_initialized();
  const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  std::string knights;
  for (int i = 0; i < 10000; i++) knights += std::string(" ") + cycle[i % 4];

  // The knights are home after every four moves: the position after 1.e4 e5.
  Position expected;
  ASSERT_TRUE(expected.from_fen("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"));
  std::ostringstream key;
  key << std::hex << expected.get_key();

  struct Case {
    std::string what, line, fen;
  } cases[] = {
      // The half-move clock counts every knight move, the move number every
      // pair of moves.
      {"reversible moves", "position startpos moves e2e4 e7e5" + knights, expected.to_fen() + " 10000 5002"},
      {"then a pawn move and more", "position startpos moves e2e4 e7e5" + knights + " d2d4" + knights,
       "rnbqkbnr/pppp1ppp/8/4p3/3PP3/8/PPP2PPP/RNBQKBNR b KQkq - 0 5002"},  // the knights stop at once
      {"ended by a wrong word", "position startpos moves e2e4 e7e5" + knights + " e1e8" + knights,
       expected.to_fen() + " 10000 5002"},
      {"the same illegal move", "position startpos moves e2e4" + repeated(" e2e4", 50000),
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
  };
  for (const Case& c : cases) {
    EngineProcess e;
    e.send(c.line);
    e.send("d");
    e.send("key");
    e.send("isready");
    RunResult r;
    r.lines = e.read_until("readyok");
    EXPECT_EQ(last_fen(r), c.fen) << c.what;
    if (c.fen.rfind(expected.to_fen(), 0) == 0) {
      bool found = false;
      for (const std::string& l : r.lines) found = found || l == "key: " + key.str();
      EXPECT_TRUE(found) << c.what;
    }
    // A search after the long history.
    e.send("go depth 4");
    e.send("isready");
    std::string best = read_bestmove_and_ready(e);
    EXPECT_TRUE(legal_bestmove(c.fen + " 0 1", best)) << c.what;
    e.send("quit");
    EXPECT_EQ(e.wait_exit(), 0) << c.what;
  }
}

// Each field of a FEN wrong in turn. A refused FEN keeps the previous
// position (after d2d4) and drops its move list; an accepted one is read
// as shown, and its move list (e2e4) is played.
TEST(HostileInput, FenWithEachFieldWrong) {
  const std::string before = "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1";
  const std::string afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
  const std::string board = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
  struct Case {
    std::string fen;
    std::string message;  // start of the first reply line ("" for none: the board comes first)
    std::string shown;    // the position afterwards
  } cases[] = {
      // Placement.
      {"", "Error in FEN at character 0", before},
      {"rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Error in FEN at character 13", before},
      {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Error in FEN at character 17", before},
      {"rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Error in FEN at character 37", before},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1", "Illegal position", before},
      {"rnbqkbnr/pppppppp/9p/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Error in FEN at character 19", before},
      {"k7/8/8/8/8/8/8/K7//////////Q w - - 0 1", "Error in FEN at character 27", before},
      {"kpppppppppppppppp/8/8/8/8/8/8/K7 w - - 0 1", "Error in FEN at character 8", before},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w KQkq - 0 1", "Illegal position", before},
      // Side to move.
      {board + " x KQkq - 0 1", "Error in FEN at character 44", before},
      {board + " W KQkq - 0 1", "Error in FEN at character 44", before},
      {board, "Error in FEN at character 44", before},
      {board + " KQkq w - 0 1", "Error in FEN at character 44", before},
      // Castling rights: unknown letters and repeats are dropped.
      {board + " w KQkqZ - 0 1", "", afterE4},
      {board + " w KKQQkq - 0 1", "", afterE4},
      {board + " w qkQK - 0 1", "", afterE4},
      {board + " w 12 - 0 1", "", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b - - 0 1"},
      // En passant: squares off the board or on the wrong rank are dropped.
      {board + " w KQkq e9 0 1", "", afterE4},
      {board + " w KQkq z3 0 1", "", afterE4},
      {board + " w KQkq e4 0 1", "", afterE4},
      {board + " w KQkq e3 0 1", "", afterE4},
      {board + " w KQkq e 0 1", "", afterE4},
      // The counters: non-negative numbers, however large, or missing
      // (the move list follows at once).
      {board + " w KQkq -", "", afterE4},
      {board + " w KQkq - 5", "", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
      {board + " w KQkq - -1 1", "Error in FEN at character 53", before},
      {board + " w KQkq - abc 1", "Error in FEN at character 53", before},
      {board + " w KQkq - 5x 1", "Error in FEN at character 54", before},
      {board + " w KQkq - 99999999999 1", "", afterE4},
      {board + " w KQkq - 0 0", "", afterE4},
      {board + " w KQkq - 0 -7", "Error in FEN at character 55", before},
      {board + " w KQkq - 0 1.5", "Error in FEN at character 56", before},
      {board + " w KQkq - 0 99999999999", "",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1000000"},
      {board + " w KQkq - 0 1 extra words", "", afterE4},
  };
  for (const Case& c : cases) {
    RunResult r =
        run_then_ready("position startpos moves d2d4\nposition fen " + c.fen + " moves e2e4\nd\n", c.fen);
    ASSERT_GE(r.lines.size(), 2u) << c.fen;
    if (c.message.empty())
      EXPECT_EQ(r.lines[1], "") << c.fen;
    else
      EXPECT_EQ(r.lines[1].rfind(c.message, 0), 0u) << c.fen << ": " << r.lines[1];
    EXPECT_EQ(last_fen(r), c.shown) << c.fen;
  }
}

// The option names of the "uci" reply.
std::vector<std::string> option_names(const RunResult& r) {
  std::vector<std::string> names;
  for (const std::string& l : r.lines) {
    if (l.rfind("option name ", 0) != 0) continue;
    std::string::size_type type = l.find(" type ");
    names.push_back(l.substr(12, type - 12));
  }
  return names;
}

// Every option set to values out of its range or of the wrong kind: nothing
// is refused or reported, the listing stays as it was, and a new game (which
// reads "Randomness") and the position commands still work.
TEST(HostileInput, EveryOptionWithBadValues) {
  RunResult listing = run_engine("uci\n");
  std::vector<std::string> names = option_names(listing);
  ASSERT_EQ(names.size(), 54u);

  const char* values[] = {"-1", "-2147483649", "99999999999", "abc",      "",  "1e9", "0x10", "12abc",
                          "2",  "true",        "yes",         "\x01\xff", "-", "+",   "  7 8"};
  for (const char* v : values) {
    std::string script;
    for (const std::string& n : names) script += "setoption name " + n + " value " + v + "\n";
    // The table is sized by "ucinewgame": not to a real 4 GB in a test.
    script += "setoption name Hash value -5\n";
    script += "setoption name Clear Hash\nucinewgame\nposition startpos moves e2e4\nd\nuci\n";
    RunResult r = run_then_ready(script, std::string("value ") + v);
    EXPECT_EQ(r.out.find("No such option"), std::string::npos) << v;
    EXPECT_EQ(last_fen(r), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1") << v;
    std::string::size_type id = r.out.find("id name ");
    ASSERT_NE(id, std::string::npos) << v;
    EXPECT_EQ(r.out.substr(id), listing.out.substr(listing.out.find("id name ")) + "readyok\n") << v;
  }
}

// The same values, then a search: every reader that sizes or counts
// something (threads, split depths, MultiPV, extensions, the table) must hold
// them in range. "Hash" is the exception: its largest value is a real 4 GB
// table, too big for a test, so it gets a value that is out of range below.
TEST(HostileInput, SearchWithEveryOptionBad) {
  std::vector<std::string> names = option_names(run_engine("uci\n"));
  ASSERT_EQ(names.size(), 54u);
  char dir[] = "/tmp/tarnwick-hostile-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string log = std::string(dir) + "/search.log";

  const char* values[] = {"-1",   "-2147483649", "99999999999", "abc", "",
                          "0x10", "12abc",       "2",           "yes", "\x01\xff"};
  for (const char* v : values) {
    SCOPED_TRACE(std::string("value ") + v);
    EngineProcess e;
    for (const std::string& n : names) e.send("setoption name " + n + " value " + v);
    e.send("setoption name Hash value -5");
    e.send("setoption name Search Log Filename value " + log);
    e.send("ucinewgame");
    e.send("position startpos moves e2e4 c7c5");
    e.send("go depth 3");
    e.send("isready");
    EXPECT_TRUE(legal_bestmove("rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2",
                               read_bestmove_and_ready(e)));
    e.send("go movetime 100");
    e.send("isready");
    EXPECT_TRUE(legal_bestmove("rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2",
                               read_bestmove_and_ready(e)));
    e.send("quit");
    EXPECT_EQ(e.wait_exit(), 0);
  }
  unlink(log.c_str());
  rmdir(dir);
}

// "go" with each limit wrong in turn: negative, zero, not a number, beyond
// the int range, repeated, or in odd company. Whatever the search makes of
// it, it must end when told ("isready" then "stop" follow each line) with a
// legal move, and the engine must search normally afterwards.
TEST(HostileInput, GoWithEveryLimitWrong) {
  const std::string limits[] = {"wtime", "btime", "winc", "binc", "movestogo", "depth", "nodes", "movetime"};
  const std::string values[] = {"-1", "0", "abc", "99999999999", "-99999999999", "1"};
  std::vector<std::string> lines;
  for (const std::string& l : limits)
    for (const std::string& v : values) lines.push_back("go " + l + " " + v);
  const char* odd[] = {
      "go wtime -1000 btime -1000 winc -1000 binc -1000 movestogo -1",
      "go wtime 1 btime 1",
      "go wtime 0 btime 0 winc 0 binc 0 movestogo 0",
      "go wtime 100 movestogo 99999999999",
      "go btime 60000 binc 1000",  // only the other side's clock
      "go depth",
      "go movetime",
      "go depth 1 depth 2 depth -5 depth 2",
      "go infinite depth 2",
      "go infinite nodes 5000",
      "go ponder movetime 50",
      "go ponder infinite",
      "go mate 3 perft 5 wtime",
      "go searchmoves",
      "go searchmoves e7e5 zz",
      "go searchmoves e2e4 e2e4 e2e4 e2e4",
      "go searchmoves a2a3 depth 2",
      "go nodes 1 nodes 0 nodes -1",
  };
  for (const char* o : odd) lines.push_back(o);
  std::string moves99;
  for (int i = 0; i < 600; i++) moves99 += i % 2 ? " g1f3" : " b1c3";
  lines.push_back("go searchmoves" + moves99);
  lines.push_back("go depth 2 searchmoves" + moves99);

  const std::string fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  EngineProcess e;
  e.send("setoption name Threads value 2");
  for (const std::string& go : lines) {
    e.send("position fen " + fen);
    e.send(go);
    usleep(20 * 1000);
    e.send("isready");
    e.send("stop");
    EXPECT_TRUE(legal_bestmove(fen, read_bestmove_and_ready(e))) << go;
    expect_normal_search(e, go);
  }
  e.send("quit");
  EXPECT_EQ(e.wait_exit(), 0);
}

// Thousands of lines kept during one search, a 1 MB line, NULs and carriage
// returns among them: after the "bestmove" every one runs, in order, and the
// kept "isready" lines answer where they stand. Then the same with the end of
// input in place of "stop": they run and the program ends normally.
TEST(HostileInput, ManyKeptLinesDuringASearch) {
  std::string script, expected;
  for (int i = 0; i < 5000; i++) {
    std::string word = "foo" + std::to_string(i);
    if (i == 2500) word = repeated("x", OneMb);
    if (i == 3000) word = bytes("a\0b");
    script += word + (i % 7 == 0 ? "\r\n" : "\n");
    expected += "Unknown command: " + word + "\n";
    if (i % 1000 == 999) {
      script += "isready\r\n";
      expected += "readyok\n";
    }
  }
  for (bool endOfInput : {false, true}) {
    SCOPED_TRACE(endOfInput ? "end of input" : "stop");
    EngineProcess e;
    e.send("position startpos");
    e.send("go infinite");
    e.send_raw(script);
    if (endOfInput)
      e.close_input();
    else {
      e.send("isready");
      e.send("stop");
    }
    std::string line, out;
    while (e.read_line(line, 4 * default_timeout_ms()) && !starts_with(line, "bestmove")) {
      EXPECT_TRUE(starts_with(line, "info ") || starts_with(line, "Velmora ")) << line.substr(0, 80);
    }
    EXPECT_TRUE(legal_bestmove("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", line)) << line;
    if (!endOfInput) {
      // The kept lines' replies and the last "isready"'s.
      for (const std::string& l :
           e.read_lines(int(split_lines(expected).size()) + 1, 4 * default_timeout_ms()))
        out += l + "\n";
      e.send("quit");
    }
    EXPECT_EQ(e.wait_exit(4 * default_timeout_ms()), 0);
    out += e.pending_output();
    EXPECT_TRUE(out == expected + (endOfInput ? "" : "readyok\n")) << out.substr(0, 200);
  }
}

// Every command, and some garbage, arriving while a search runs (infinite,
// pondering, with search moves, on one and on three threads), followed by
// "isready" and "stop". The search acts on its own words ("isready",
// "ponderhit", "stop", "quit"); any other line is kept and runs after the
// "bestmove", and the "isready" behind it with it. So "stop" brings a legal
// move of the searched position, a kept line says nothing before it, and
// a kept "go" gives a second "bestmove" (a second "stop" ends a kept
// "go infinite"). A normal search follows.
TEST(HostileInput, EveryCommandDuringASearch) {
  const std::string during[] = {
      "uci",
      "isready",
      "ucinewgame",
      "setoption name Hash value 16",
      "setoption name Threads value 1",
      "setoption name Clear Hash",
      "setoption name MultiPV value 3",
      "position startpos moves d2d4",
      "position fen 8/8/8/8/8/8/8/K1k5 w - - 0 1",
      "position fen garbage",
      "go depth 1",
      "go infinite",
      "ponderhit",
      "d",
      "flip",
      "key",
      "eval",
      "foo bar",
      "",
      std::string(4096, 'x'),
      bytes("\0\xff\x01"),
      "stop extra words",
  };
  const std::string fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  const struct {
    const char *go, *threads;
  } searches[] = {
      {"go infinite", "1"},
      {"go infinite", "3"},
      {"go ponder wtime 5000 btime 5000", "1"},
      {"go infinite searchmoves f1b5 f1c4", "3"},
  };
  for (const auto& s : searches) {
    SCOPED_TRACE(std::string(s.go) + ", threads " + s.threads);
    EngineProcess e;
    e.send(std::string("setoption name Threads value ") + s.threads);
    for (const std::string& d : during) {
      std::vector<std::string> w = words(d);
      const std::string first = w.empty() ? "" : w[0];
      // "isready" is answered at once; after "ponderhit" the search may end
      // on its own before it reads the "isready" that follows.
      const bool answered = first == "isready", kept = !answered && first != "stop" && first != "ponderhit";
      const int bestmoves = first == "go" ? 2 : 1;
      e.send("position fen " + fen);
      e.send(s.go);
      usleep(10 * 1000);
      e.send(d);
      usleep(10 * 1000);
      e.send("isready");
      e.send("stop");
      if (d == "go infinite") e.send("stop");

      std::vector<std::string> lines, best;
      int ready = 0, readyBeforeBest = 0;
      std::string line;
      while ((int(best.size()) < bestmoves || ready < (first == "isready" ? 2 : 1)) &&
             e.read_line(line, 2 * default_timeout_ms())) {
        if (starts_with(line, "Velmora ")) continue;  // the banner
        lines.push_back(line);
        if (starts_with(line, "bestmove")) best.push_back(line);
        if (line == "readyok") ready++, readyBeforeBest += best.empty();
        if (best.empty() && kept) {
          EXPECT_TRUE(starts_with(line, "info ")) << d << ": before the bestmove: " << line.substr(0, 80);
        }
      }
      ASSERT_EQ(int(best.size()), bestmoves) << d;
      EXPECT_TRUE(legal_bestmove(fen, best[0])) << d;
      if (bestmoves == 2) {
        EXPECT_TRUE(legal_bestmove(fen, best[1])) << d;
      }
      if (first != "ponderhit") {
        EXPECT_EQ(readyBeforeBest, answered ? ready : 0) << d;
      }
      if (!answered && first != "ponderhit") {
        EXPECT_EQ(lines.back(), "readyok") << d;
      }
      expect_normal_search(e, d);
    }
    e.send("quit");
    EXPECT_EQ(e.wait_exit(), 0);
  }
}

}  // namespace
