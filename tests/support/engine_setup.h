// The engine's own start-up (Application::initialize) run once per test
// program whichever test asks first, and the helpers every test shares: a
// position from a FEN, perft, random playouts.
#ifndef TARNWICK_TEST_ENGINE_SETUP_H
#define TARNWICK_TEST_ENGINE_SETUP_H

#include <cstdint>
#include <string>
#include <vector>

#include "position.h"

// Runs the start-up on the first call; later calls do nothing.
void ensure_engine_initialized();

// The position of a FEN the engine accepts; a refused FEN fails the calling
// test (and gives an empty board that the test must not use).
Position position_from_fen(const std::string& fen);

// Leaves of the legal move tree below pos at depth plies, every leaf move
// made and unmade (with bulk, the last ply's moves are counted instead).
uint64_t perft(Position& pos, int depth, bool bulk = false);

// The FENs of games random playouts pass through, starting from the FEN of
// start: games games of up to plies plies, moves chosen uniformly among the
// legal ones by a generator seeded with seed. Every position a move is chosen
// in (or that has no legal move), in order.
std::vector<std::string> playout_fens(const std::string& start, uint32_t seed, int games, int plies);
// The same over several starts, game g starting from starts[g % size].
std::vector<std::string> playout_fens(const std::vector<std::string>& starts, uint32_t seed, int games,
                                      int plies);

#endif
