// The record of an evaluation that the tuner (tools/tune.cpp) reads: which
// weights of evalweights.h each term used and how often (signed, White's
// view, times the fixed multipliers the term passes through), and the
// scores and scale factors before the phases were blended.
//
// Only the tuner's own build of the evaluation (TARNWICK_EVAL_TUNER) keeps
// it: in the engine every trace_weight call is empty and compiles to
// nothing. There is one record per thread (eval_trace, defined in the
// tuner's build only); evaluate appends to it, the tuner clears it.
#ifndef TARNWICK_EVALTRACE_H
#define TARNWICK_EVALTRACE_H

#include <utility>
#include <vector>

#ifdef TARNWICK_EVAL_TUNER
constexpr bool EvalTracing = true;
#else
constexpr bool EvalTracing = false;
#endif

struct EvalTrace {
  // (weight, coefficient) pairs in the order the terms fired; one weight
  // may appear several times.
  std::vector<std::pair<const int*, double>> terms;
  // The middle-game and endgame scores, White's view, before the blend.
  int mgValue = 0, egValue = 0;
  // The scale factors of the endgame score by the stronger side's colour.
  int factor[2] = {0, 0};
  // The score does not come from the blend (an endgame function or a mate
  // threat decided it): no weight here moves it.
  bool fixed = false;
};

// The calling thread's record (the tuner's build only).
EvalTrace& eval_trace();

namespace {

// Notes that weight w entered the score c times.
inline void trace_weight(const int* w, double c) {
  if constexpr (EvalTracing) eval_trace().terms.emplace_back(w, c);
}

}  // namespace

#endif
