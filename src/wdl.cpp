#include "wdl.h"

#include <cmath>

#include "ucioption.h"

namespace {

// The model: P(win) = 1 / (1 + exp(-(v - a) / b)) and
// P(loss) = 1 / (1 + exp(-(-v - a) / b)) for a score v in the engine's
// units, with a = WdlA0 + WdlA1 * phase / 128 and b = WdlB0 + WdlB1 *
// phase / 128. Fitted by maximum likelihood with tarnwick-tune --wdl on the
// tuning data (README, "Tuning the evaluation"); the draw takes the rest.
const double WdlA0 = 299.3, WdlA1 = -122.4;
const double WdlB0 = 209.6, WdlB1 = 178.0;

// Scores from here out are mates (as value_to_string prints them).
const int MateScore = 29800;

}  // namespace

WdlChances wdl_chances(Value v, int phase) {
  if (v >= MateScore) return {1000, 0, 0};
  if (v <= -MateScore) return {0, 0, 1000};
  if (phase < 0) phase = 0;
  if (phase > 128) phase = 128;
  const double a = WdlA0 + WdlA1 * phase / 128, b = WdlB0 + WdlB1 * phase / 128;
  const double win = 1 / (1 + std::exp(-(int(v) - a) / b));
  const double loss = 1 / (1 + std::exp(-(-int(v) - a) / b));
  int w = int(std::lround(1000 * win)), l = int(std::lround(1000 * loss));
  if (w + l > 1000) {
    // Only where a and b would make both likely; the larger keeps its share.
    if (w > l)
      l = 1000 - w;
    else
      w = 1000 - l;
  }
  return {w, 1000 - w - l, l};
}

std::string wdl_text(Value v, const Position& pos) {
  if (!get_option_value_bool("UCI_ShowWDL")) return "";
  WdlChances c = wdl_chances(v, pos.game_phase());
  return " wdl " + std::to_string(c.win) + " " + std::to_string(c.draw) + " " + std::to_string(c.loss);
}
