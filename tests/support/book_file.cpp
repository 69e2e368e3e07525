/*
 * Scans a book file for the 16-byte records of one position and adds up the weights of each move,
 * keyed by its two squares.
 */
#include "book_file.h"

#include <fstream>
#include <iterator>
#include <vector>

const char* const RealBookFile = "/usr/share/games/gnuchess/book.bin";

namespace {

// Square 12 is "e2": 12 % 8 = 4 and 12 / 8 = 1.
std::string square_text(unsigned s) { return std::string{char('a' + s % 8), char('1' + s / 8)}; }

}  // namespace

std::map<std::string, unsigned> book_records(const std::string& fileName, uint64_t key) {
  std::ifstream in(fileName, std::ios::binary);
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::map<std::string, unsigned> moves;
  // An incomplete record at the end is ignored.
  for (size_t i = 0; i + 16 <= data.size(); i += 16) {
    uint64_t k = 0;
    for (int b = 0; b < 8; b++) k = (k << 8) | data[i + b];
    if (k != key) continue;
    unsigned move = unsigned(data[i + 8]) << 8 | data[i + 9];
    unsigned weight = unsigned(data[i + 10]) << 8 | data[i + 11];
    // Move 796 is 12 * 64 + 28, "e2e4"; moves differing only in higher bits share a sum.
    moves[square_text((move >> 6) & 63) + square_text(move & 63)] += weight;
  }
  return moves;
}
