// The start-up steps the tests need from the engine (random numbers,
// direction and bitboard tables, options, hash keys, piece-square tables,
// the evaluation tables of thread 0 and the KPK bitbase),
// run once per test program whichever test asks first.
#ifndef TARNWICK_TEST_ENGINE_SETUP_H
#define TARNWICK_TEST_ENGINE_SETUP_H

// Runs the start-up steps on the first call; later calls do nothing.
void ensure_engine_initialized();

#endif
