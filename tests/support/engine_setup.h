// The start-up steps the tests need from the engine (random numbers,
// direction and bitboard tables, options, hash keys, piece-square tables),
// run once per test program whichever test asks first.
#ifndef TARNWICK_TEST_ENGINE_SETUP_H
#define TARNWICK_TEST_ENGINE_SETUP_H

// Runs the start-up steps on the first call; later calls do nothing.
void ensure_engine_initialized();

#endif
