// Endgame knowledge: evaluation functions that replace the whole evaluation
// for a few material configurations, scaling functions that replace a side's
// endgame scale factor, and the registry that maps material keys to them.
//
// Every function object is built for one stronger side and is read-only
// once built, so any thread may call it. Each material table owns one
// registry (EndgameFunctions); the eleven program-wide objects below, which
// the material table selects by rule rather than by key, are built before
// main and never change.
#ifndef TARNWICK_ENDGAME_H
#define TARNWICK_ENDGAME_H

#include <map>
#include <string>

#include "color.h"
#include "position.h"
#include "scale.h"
#include "value.h"

enum EndgameType {
  // Evaluation functions.
  KXK,    // a side with at least a rook's worth of pieces against a bare king
  KBNK,   // bishop and knight against a bare king
  KPK,    // one pawn against a bare king
  KRKP,   // rook against pawn
  KRKB,   // rook against bishop
  KRKN,   // rook against knight
  KQKR,   // queen against rook
  KBBKN,  // two bishops against knight
  KNNK,   // two knights against a bare king
  KmmKm,  // at most two minors against at most two minors, no pawns
  // Scaling functions.
  KBPsK,    // bishop and pawns against anything
  KQKRPs,   // queen against rook and pawns
  KRPKR,    // rook and pawn against rook
  KRPPKRP,  // rook and two pawns against rook and pawn
  KPsK,     // pawns against a bare king
  KBPKB,    // bishop and pawn against bishop
  KBPPKB,   // bishop and two pawns against bishop
  KBPKN,    // bishop and pawn against knight
  KNPK,     // knight and pawn against a bare king
  KPKP      // pawn against pawn
};

// A function of the position for one stronger side: a Value from the side
// to move's point of view, or a ScaleFactor for the stronger side
// (SCALE_FACTOR_NONE when it has no opinion).
template <typename T>
class EndgameFunctionBase {
 public:
  typedef T ResultType;

  explicit EndgameFunctionBase(Color c) : strongerSide(c), weakerSide(opposite_color(c)) {}
  virtual ~EndgameFunctionBase() {}
  virtual T apply(const Position& pos) const = 0;
  Color stronger_side() const { return strongerSide; }

 protected:
  const Color strongerSide, weakerSide;
};

typedef EndgameFunctionBase<Value> EndgameEvaluationFunctionBase;
typedef EndgameFunctionBase<ScaleFactor> EndgameScalingFunctionBase;

template <EndgameType E>
class EvaluationFunction : public EndgameEvaluationFunctionBase {
 public:
  explicit EvaluationFunction(Color c) : EndgameEvaluationFunctionBase(c) {}
  Value apply(const Position& pos) const override;
};

template <EndgameType E>
class ScalingFunction : public EndgameScalingFunctionBase {
 public:
  explicit ScalingFunction(Color c) : EndgameScalingFunctionBase(c) {}
  ScaleFactor apply(const Position& pos) const override;
};

// The registry of the named endgames: material key to function object, one
// map per kind. It owns the objects it holds.
class EndgameFunctions {
 public:
  typedef std::map<Key, EndgameEvaluationFunctionBase*> EvalMap;
  typedef std::map<Key, EndgameScalingFunctionBase*> ScaleMap;

  EndgameFunctions();
  ~EndgameFunctions();
  EndgameFunctions(const EndgameFunctions&) = delete;
  EndgameFunctions& operator=(const EndgameFunctions&) = delete;

  // The function registered under a material key, or null.
  EndgameEvaluationFunctionBase* get_evaluation_function(Key key) const;
  EndgameScalingFunctionBase* get_scaling_function(Key key) const;

  // The map for one kind of function.
  template <typename T>
  const std::map<Key, EndgameFunctionBase<T>*>& get() const;

  // The material key of the configuration named by a key code such as
  // "KRPKR" (stronger side's king and pieces, then the weaker side's),
  // computed from the piece counts as the position computes its own.
  static Key buildKey(const std::string& keyCode);
  // The same configuration with the colours exchanged: "KRPKR" -> "KRKRP".
  static std::string swapColors(const std::string& keyCode);

 private:
  template <class T>
  void add(const std::string& keyCode);
  template <typename T>
  std::map<Key, EndgameFunctionBase<T>*>& map();

  EvalMap evalMap;
  ScaleMap scaleMap;
};

// Every function is a specialisation, defined in endgame.cpp.
template <>
Value EvaluationFunction<KXK>::apply(const Position& pos) const;
template <>
Value EvaluationFunction<KBNK>::apply(const Position& pos) const;
template <>
Value EvaluationFunction<KPK>::apply(const Position& pos) const;
template <>
Value EvaluationFunction<KRKP>::apply(const Position& pos) const;
template <>
Value EvaluationFunction<KRKB>::apply(const Position& pos) const;
template <>
Value EvaluationFunction<KRKN>::apply(const Position& pos) const;
template <>
Value EvaluationFunction<KQKR>::apply(const Position& pos) const;
template <>
Value EvaluationFunction<KBBKN>::apply(const Position& pos) const;
template <>
Value EvaluationFunction<KNNK>::apply(const Position& pos) const;
template <>
Value EvaluationFunction<KmmKm>::apply(const Position& pos) const;
template <>
ScaleFactor ScalingFunction<KBPsK>::apply(const Position& pos) const;
template <>
ScaleFactor ScalingFunction<KQKRPs>::apply(const Position& pos) const;
template <>
ScaleFactor ScalingFunction<KRPKR>::apply(const Position& pos) const;
template <>
ScaleFactor ScalingFunction<KRPPKRP>::apply(const Position& pos) const;
template <>
ScaleFactor ScalingFunction<KPsK>::apply(const Position& pos) const;
template <>
ScaleFactor ScalingFunction<KBPKB>::apply(const Position& pos) const;
template <>
ScaleFactor ScalingFunction<KBPPKB>::apply(const Position& pos) const;
template <>
ScaleFactor ScalingFunction<KBPKN>::apply(const Position& pos) const;
template <>
ScaleFactor ScalingFunction<KNPK>::apply(const Position& pos) const;
template <>
ScaleFactor ScalingFunction<KPKP>::apply(const Position& pos) const;
template <>
const std::map<Key, EndgameEvaluationFunctionBase*>& EndgameFunctions::get<Value>() const;
template <>
const std::map<Key, EndgameScalingFunctionBase*>& EndgameFunctions::get<ScaleFactor>() const;

// The program-wide function objects the material table selects by rule.
extern const EvaluationFunction<KXK> EvaluateKXK, EvaluateKKX;
extern const EvaluationFunction<KmmKm> EvaluateKmmKm;
extern const ScalingFunction<KBPsK> ScaleKBPsK, ScaleKKBPs;
extern const ScalingFunction<KQKRPs> ScaleKQKRPs, ScaleKRPsKQ;
extern const ScalingFunction<KPsK> ScaleKPsK, ScaleKKPs;
extern const ScalingFunction<KPKP> ScaleKPKPw, ScaleKPKPb;

#endif
