// The opening book: a file of 16-byte records sorted by the book key of a
// position, each giving one move and its weight. Records are read from the
// file on every lookup (a binary search, then the position's records); no
// index is kept in memory. One instance, OpeningBook, lives for the whole
// process and is used by the main thread only, before a search starts.
//
// A bad book never ends the engine: a file that is a directory, unreadable,
// empty, of a length that is not a whole number of records, or that changed
// since it was opened gets a message on standard error, the book closes and
// lookups answer MOVE_NONE until the file is opened again.
#ifndef TARNWICK_BOOK_H
#define TARNWICK_BOOK_H

#include <cstdint>
#include <fstream>
#include <string>

#include "move.h"
#include "position.h"

// One record of the file; every field big-endian there.
struct BookEntry {
  uint64_t key;
  uint16_t move;   // destination bits 0-5, origin 6-11, promotion piece 12-14
  uint16_t count;  // weight
  uint16_t n;      // read, not used
  uint16_t sum;    // read, not used
};

// Bytes of one record in the file.
const int EntrySize = 16;

class Book : private std::ifstream {
 public:
  Book() = default;
  ~Book();

  // Opens the named file, closing any other first. A missing file leaves the
  // book closed without a message; any other problem prints
  // "Failed to open book file <name>" on standard error.
  void open(const std::string& fName);
  void close();
  // The name of the open file; empty while the book is closed.
  std::string file_name() const;
  // A legal move of pos chosen among its records in proportion to their
  // weights, or MOVE_NONE.
  Move get_move(const Position& pos);

 private:
  uint64_t read_integer(int size);
  // False (after the message, with the book closed) when the read failed.
  bool read_entry(BookEntry& entry, int idx);
  // Index of the first record with the key, bookSize when there is none, -1
  // after a failed read.
  int find_key(Key key);
  // Whether the file still has the length and time it had when opened.
  bool unchanged() const;
  // Prints "Failed to open book file <name>" and closes the book.
  void fail_open();

  std::string fileName;
  int bookSize = 0;
  uintmax_t fileLength = 0;
  int64_t fileTime = 0;  // last change, in the file system clock's ticks
};

extern Book OpeningBook;

// The book key of a position: the pieces, the castling rights, the en-passant
// file when a pawn of the side to move stands beside the pawn that has just
// advanced two squares, and the side to move, from the format's standard
// table of 781 random numbers.
Key book_key(const Position& pos);

#endif
