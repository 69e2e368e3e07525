#include "endgame.h"

#include <cassert>

#include "bitbase.h"

const EvaluationFunction<KXK> EvaluateKXK(WHITE), EvaluateKKX(BLACK);
const EvaluationFunction<KmmKm> EvaluateKmmKm(WHITE);
const ScalingFunction<KBPsK> ScaleKBPsK(WHITE), ScaleKKBPs(BLACK);
const ScalingFunction<KQKRPs> ScaleKQKRPs(WHITE), ScaleKRPsKQ(BLACK);
const ScalingFunction<KPsK> ScaleKPsK(WHITE), ScaleKKPs(BLACK);
const ScalingFunction<KPKP> ScaleKPKPw(WHITE), ScaleKPKPb(BLACK);

// Registry.

EndgameFunctions::EndgameFunctions() {
  add<EvaluationFunction<KNNK>>("KNNK");
  add<EvaluationFunction<KPK>>("KPK");
  add<EvaluationFunction<KBNK>>("KBNK");
  add<EvaluationFunction<KRKP>>("KRKP");
  add<EvaluationFunction<KRKB>>("KRKB");
  add<EvaluationFunction<KRKN>>("KRKN");
  add<EvaluationFunction<KQKR>>("KQKR");
  add<EvaluationFunction<KBBKN>>("KBBKN");

  add<ScalingFunction<KNPK>>("KNPK");
  add<ScalingFunction<KRPKR>>("KRPKR");
  add<ScalingFunction<KBPKB>>("KBPKB");
  add<ScalingFunction<KBPPKB>>("KBPPKB");
  add<ScalingFunction<KBPKN>>("KBPKN");
  add<ScalingFunction<KRPPKRP>>("KRPPKRP");
}

EndgameFunctions::~EndgameFunctions() {
  for (auto& e : evalMap) delete e.second;
  for (auto& e : scaleMap) delete e.second;
}

template <>
std::map<Key, EndgameEvaluationFunctionBase*>& EndgameFunctions::map<Value>() {
  return evalMap;
}
template <>
std::map<Key, EndgameScalingFunctionBase*>& EndgameFunctions::map<ScaleFactor>() {
  return scaleMap;
}
template <>
const std::map<Key, EndgameEvaluationFunctionBase*>& EndgameFunctions::get<Value>() const {
  return evalMap;
}
template <>
const std::map<Key, EndgameScalingFunctionBase*>& EndgameFunctions::get<ScaleFactor>() const {
  return scaleMap;
}

EndgameEvaluationFunctionBase* EndgameFunctions::get_evaluation_function(Key key) const {
  auto it = evalMap.find(key);
  return it == evalMap.end() ? nullptr : it->second;
}

EndgameScalingFunctionBase* EndgameFunctions::get_scaling_function(Key key) const {
  auto it = scaleMap.find(key);
  return it == scaleMap.end() ? nullptr : it->second;
}

Key EndgameFunctions::buildKey(const std::string& keyCode) {
  assert(!keyCode.empty() && keyCode[0] == 'K' && keyCode.size() < 8);
  int count[2][8] = {};
  int side = -1;
  for (char ch : keyCode) {
    if (ch == 'K') side++;
    PieceType pt = piece_type_from_char(ch);
    if (side >= 0 && side <= 1 && pt != NO_PIECE_TYPE) count[side][pt]++;
  }
  Key key = 0;
  for (Color c = WHITE; c <= BLACK; c++)
    for (PieceType pt = PAWN; pt <= QUEEN; pt++)
      for (int k = 0; k <= count[c][pt]; k++) key ^= Position::zobMaterial[c][pt][k];
  return key;
}

std::string EndgameFunctions::swapColors(const std::string& keyCode) {
  std::string::size_type second = keyCode.find('K', 1);
  if (second == std::string::npos) return keyCode;
  return keyCode.substr(second) + keyCode.substr(0, second);
}

template <class T>
void EndgameFunctions::add(const std::string& keyCode) {
  typedef typename T::ResultType R;
  map<R>().insert({buildKey(keyCode), new T(WHITE)});
  map<R>().insert({buildKey(swapColors(keyCode)), new T(BLACK)});
}

// Evaluation functions (placeholders).

template <EndgameType E>
Value EvaluationFunction<E>::apply(const Position& pos) const {
  return VALUE_ZERO;
}

template <EndgameType E>
ScaleFactor ScalingFunction<E>::apply(const Position& pos) const {
  return SCALE_FACTOR_NONE;
}
