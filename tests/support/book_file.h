// Reads the records of one position from an opening book file without the
// engine's book reader, so tests can compare the engine's choice with them.
#ifndef TARNWICK_TEST_BOOK_FILE_H
#define TARNWICK_TEST_BOOK_FILE_H

#include <cstdint>
#include <map>
#include <string>

// Debian's gnuchess-book, installed by the test command.
extern const char* const RealBookFile;

// Move text (origin and destination, "e2e4") to the sum of the weights of
// the records with the key.
std::map<std::string, unsigned> book_records(const std::string& fileName, uint64_t key);

#endif
