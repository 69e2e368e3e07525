// The pawn structure table: per pawn configuration (keyed by the position's
// pawn key), the pawn-structure score, the passed pawns, the pawn attacks,
// the files without own pawns and the storm values used when the kings stand
// on opposite wings; each entry also remembers one king-shelter value per
// colour for the last king square asked about.
//
// One table per search thread (16384 entries of 64 bytes, created by
// init_eval); nothing is shared, so there is no lock. A slot holds one entry
// and a different key overwrites it. An empty slot carries a key that can
// never map to that slot, so it never matches a real position (the pawn key
// of a pawnless board is 0): the table starts as zero pages from the system,
// whose key 0 belongs to slot 0 only, and slot 0 gets another key. Entries
// never go stale: they depend only on the key, except the shelter cache,
// which is checked against the king square.
#ifndef TARNWICK_PAWNS_H
#define TARNWICK_PAWNS_H

#include <cstdint>

#include "bitboard.h"
#include "color.h"
#include "platform.h"
#include "position.h"
#include "square.h"
#include "value.h"

// Entries of each thread's pawn table.
const unsigned PawnTableSize = 16384;

// Largest shelter value: three pawns on each of the three ranks in front.
const int MaxKingShelter = 336;

class PawnInfo {
  friend class PawnInfoTable;

 public:
  Value mg_value() const { return Value(mgValue); }
  Value eg_value() const { return Value(egValue); }
  Value kingside_storm_value(Color c) const { return Value(ksStormValue[c]); }
  Value queenside_storm_value(Color c) const { return Value(qsStormValue[c]); }
  Bitboard pawn_attacks(Color c) const { return pawnAttacks[c]; }
  Bitboard passed_pawns() const { return passedPawns; }
  bool file_is_half_open(Color c, File f) const { return (halfOpenFiles[c] & (1 << f)) != 0; }
  bool has_open_file_to_left(Color c, File f) const { return (halfOpenFiles[c] & ((1 << f) - 1)) != 0; }
  bool has_open_file_to_right(Color c, File f) const {
    return (halfOpenFiles[c] & ~((1 << (f + 1)) - 1)) != 0;
  }
  Key get_key() const { return key; }

  // The shelter of c's king on ksq, from the cache when it holds ksq.
  int get_king_shelter(const Position& pos, Color c, Square ksq) {
    return kingSquares[c] == ksq ? kingShelters[c] : updateShelter(pos, c, ksq);
  }
  // Computes the shelter of c's king on ksq and caches it.
  int updateShelter(const Position& pos, Color c, Square ksq);
  // The cached king square of c (SQ_NONE when nothing is cached).
  Square cached_king_square(Color c) const { return kingSquares[c]; }

 private:
  void clear();

  Key key;
  Bitboard passedPawns;
  Bitboard pawnAttacks[2];
  int16_t mgValue, egValue;
  int16_t ksStormValue[2], qsStormValue[2];
  uint8_t halfOpenFiles[2];
  Square kingSquares[2];
  int16_t kingShelters[2];
};

class PawnInfoTable {
 public:
  // numOfEntries must be a power of two, at least 2. When the memory cannot
  // be had it says so on standard error and the table is not ready: it must
  // not be used.
  explicit PawnInfoTable(unsigned numOfEntries, TableMemory memory = SystemTableMemory);
  ~PawnInfoTable();
  PawnInfoTable(const PawnInfoTable&) = delete;
  PawnInfoTable& operator=(const PawnInfoTable&) = delete;
  bool ready() const { return entries != nullptr; }

  // The entry of pos's pawn structure, computed on a miss; valid until the
  // next call on this table.
  PawnInfo* get_pawn_info(const Position& pos) {
    Key key = pos.get_pawn_key();
    PawnInfo* pi = entries + (uint32_t(key) & (size - 1));
    return pi->key == key ? pi : compute(pos, pi, key);
  }
  // The entry computed afresh even when the table holds it (for the tuner,
  // whose weights change between calls).
  PawnInfo* recompute(const Position& pos);

 private:
  PawnInfo* compute(const Position& pos, PawnInfo* pi, Key key);
  template <Color Us>
  void evaluate_pawns(const Position& pos, PawnInfo* pi, int& mg, int& eg);

  unsigned size;
  PawnInfo* entries;
  TableMemory memory;
};

#endif
