// The material table: per material configuration, what the evaluation
// derives from the piece counts alone (imbalance correction, per-side
// endgame scale factors, a specialised evaluation or scaling functions, the
// space weight).
//
// Entries are keyed by the position's material key; a slot holds one entry
// and a different key overwrites it. The program's tables have 1024 entries
// (40 KiB on 64-bit) and each search thread owns one, with its own
// registry of endgame functions, so nothing here is shared or locked. An
// entry depends only on its key and is never stale; an empty slot carries a
// key that cannot belong to it, so it never matches a real position.
#ifndef TARNWICK_MATERIAL_H
#define TARNWICK_MATERIAL_H

#include <cstdint>

#include "endgame.h"
#include "platform.h"
#include "position.h"
#include "scale.h"
#include "value.h"

// Entries of the program's material tables.
const unsigned MaterialTableSize = 1024;

// One entry of the table.
class MaterialInfo {
 public:
  MaterialInfo() : key(0) { clear(); }

  // Imbalance correction from White's point of view, added to both scores.
  Value material_value() const { return Value(value); }
  // The endgame scale factor of colour c.
  ScaleFactor scale_factor(const Position& pos, Color c) const;
  // Multiplier of the space term; 0 when space is not evaluated.
  int space_weight() const { return spaceWeight; }
  // Whether a specialised function replaces the whole evaluation.
  bool specialized_eval_exists() const { return evaluationFunction != nullptr; }
  // The specialised evaluation, from the side to move's point of view.
  Value evaluate(const Position& pos) const { return evaluationFunction->apply(pos); }

  // The functions chosen for this configuration (null when none).
  const EndgameEvaluationFunctionBase* evaluation_function() const { return evaluationFunction; }
  const EndgameScalingFunctionBase* scaling_function(Color c) const { return scalingFunction[c]; }
  Key material_key() const { return key; }

  void clear();

 private:
  friend class MaterialInfoTable;

  Key key;
  int16_t value;
  uint8_t factor[2];
  const EndgameEvaluationFunctionBase* evaluationFunction;
  const EndgameScalingFunctionBase* scalingFunction[2];
  int spaceWeight;
};

// A table of material entries for one search thread.
class MaterialInfoTable {
 public:
  // numOfEntries must be a power of two, at least 2. When the memory cannot
  // be had it says so on standard error and the table is not ready: it must
  // not be used.
  explicit MaterialInfoTable(unsigned numOfEntries, TableMemory memory = SystemTableMemory);
  ~MaterialInfoTable();
  MaterialInfoTable(const MaterialInfoTable&) = delete;
  MaterialInfoTable& operator=(const MaterialInfoTable&) = delete;
  bool ready() const { return entries != nullptr && funcs != nullptr; }

  // The entry for pos's material, computed on a miss. Valid until the next
  // call on this table.
  MaterialInfo* get_material_info(const Position& pos);
  // The entry computed afresh even when the table holds it (for the tuner,
  // whose weights change between calls).
  MaterialInfo* recompute(const Position& pos);

 private:
  void compute(const Position& pos, MaterialInfo* mi) const;

  unsigned size;
  MaterialInfo* entries;
  EndgameFunctions* funcs;
  TableMemory memory;
};

inline ScaleFactor MaterialInfo::scale_factor(const Position& pos, Color c) const {
  if (scalingFunction[c]) {
    ScaleFactor sf = scalingFunction[c]->apply(pos);
    if (sf != SCALE_FACTOR_NONE) return sf;
  }
  return ScaleFactor(factor[c]);
}

#endif
