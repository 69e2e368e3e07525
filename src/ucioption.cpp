// The option registry: an ordered map from name to option, listed in
// registration order.
#include "ucioption.h"

#include <algorithm>
#include <cassert>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "evaluate.h"  // THREAD_MAX
#include "misc.h"
#include "platform.h"

namespace {

// Keeps the engine's options as text in one global map that the rest of this code reads and
// writes. init_uci_options fills it and has to run before the readers find anything; after that,
// setters replace the current text and readers parse it afresh on each call. The map sorts by
// name, so each Option also carries a rank that print_uci_options uses to restore registration
// order. Values are stored unchecked, and only get_option_value_int_in_range applies the spin
// limits.
enum OptionType { SPIN, COMBO, CHECK, STRING, BUTTON };

// Indexed by OptionType, so the words must stay in the order of the enumerators.
const char* const optionTypeName[] = {"spin", "combo", "check", "string", "button"};

typedef std::vector<std::string> ComboValues;

// Decimal text of a number (no stream: the registry is built at start-up).
std::string stringify(int v) { return std::to_string(v); }

// One registry entry. The minimum and maximum matter only for SPIN and comboValues only for COMBO.
struct Option {
  std::string name, defaultValue, currentValue;
  OptionType type = STRING;
  size_t idx = 0;
  int minValue = 0, maxValue = 0;
  ComboValues comboValues;

  Option() = default;
  Option(const char* def, OptionType t) : defaultValue(def), currentValue(def), type(t) {}
  // Stores "0" or "1", the form the integer readers parse. currentValue is copied from
  // defaultValue, which works because defaultValue is declared, and so initialized, first.
  Option(bool def, OptionType t) : defaultValue(stringify(int(def))), currentValue(defaultValue), type(t) {}
  Option(int def, int minv, int maxv)
      : defaultValue(stringify(def)),
        currentValue(defaultValue),
        type(SPIN),
        minValue(minv),
        maxValue(maxv) {}

  // Orders by registration rank, for the sort in print_uci_options.
  bool operator<(const Option& o) const { return idx < o.idx; }
};

typedef std::map<std::string, Option> Options;

Options options;

// Registers an option with the next registration rank.
void add(Options& o, const std::string& name, Option opt) {
  // Taken before the insertion below, so the first option gets 0 and the next 1. Names must be
  // distinct: adding one again would replace the entry without growing the map, and the next new
  // option would share its rank.
  opt.idx = o.size();
  opt.name = name;
  o[name] = std::move(opt);
}

// The order of these calls is the order in which the options are listed. Expects an empty map, so
// that the ranks start at 0.
void load_defaults(Options& o) {
  add(o, "Use Search Log", Option(false, CHECK));
  add(o, "Search Log Filename", Option("SearchLog.txt", STRING));
  add(o, "Book File", Option("book.bin", STRING));
  add(o, "Mobility (Middle Game)", Option(100, 0, 200));
  add(o, "Mobility (Endgame)", Option(100, 0, 200));
  add(o, "Pawn Structure (Middle Game)", Option(100, 0, 200));
  add(o, "Pawn Structure (Endgame)", Option(100, 0, 200));
  add(o, "Passed Pawns (Middle Game)", Option(100, 0, 200));
  add(o, "Passed Pawns (Endgame)", Option(100, 0, 200));
  add(o, "Space", Option(100, 0, 200));
  add(o, "Aggressiveness", Option(100, 0, 200));
  add(o, "Cowardice", Option(100, 0, 200));
  // No constructor takes the choices, so they are filled in before the option is registered.
  Option curve("Quadratic", COMBO);
  curve.comboValues = {"Quadratic", "Cubic", "Linear"};
  add(o, "King Safety Curve", curve);
  add(o, "King Safety Coefficient", Option(40, 1, 100));
  add(o, "King Safety X Intercept", Option(0, 0, 20));
  add(o, "King Safety Max Slope", Option(50, 10, 300));
  add(o, "King Safety Max Value", Option(750, 100, 2000));
  add(o, "Queen Contact Check Bonus", Option(3, 0, 8));
  add(o, "Queen Check Bonus", Option(2, 0, 4));
  add(o, "Rook Check Bonus", Option(1, 0, 4));
  add(o, "Bishop Check Bonus", Option(1, 0, 4));
  add(o, "Knight Check Bonus", Option(1, 0, 4));
  add(o, "Discovered Check Bonus", Option(3, 0, 8));
  add(o, "Mate Threat Bonus", Option(3, 0, 8));
  add(o, "Check Extension (PV nodes)", Option(2, 0, 2));
  add(o, "Check Extension (non-PV nodes)", Option(1, 0, 2));
  add(o, "Single Reply Extension (PV nodes)", Option(2, 0, 2));
  add(o, "Single Reply Extension (non-PV nodes)", Option(2, 0, 2));
  add(o, "Mate Threat Extension (PV nodes)", Option(0, 0, 2));
  add(o, "Mate Threat Extension (non-PV nodes)", Option(0, 0, 2));
  add(o, "Pawn Push to 7th Extension (PV nodes)", Option(1, 0, 2));
  add(o, "Pawn Push to 7th Extension (non-PV nodes)", Option(1, 0, 2));
  add(o, "Passed Pawn Extension (PV nodes)", Option(1, 0, 2));
  add(o, "Passed Pawn Extension (non-PV nodes)", Option(0, 0, 2));
  add(o, "Pawn Endgame Extension (PV nodes)", Option(2, 0, 2));
  add(o, "Pawn Endgame Extension (non-PV nodes)", Option(2, 0, 2));
  add(o, "Full Depth Moves (PV nodes)", Option(10, 1, 100));
  add(o, "Full Depth Moves (non-PV nodes)", Option(3, 1, 100));
  add(o, "Threat Depth", Option(5, 0, 100));
  add(o, "Randomness", Option(0, 0, 10));
  add(o, "Minimum Split Depth", Option(4, 4, 7));
  add(o, "Maximum Number of Threads per Split Point", Option(5, 4, 8));
  // As many threads as the platform runs (one without helper threads); the
  // largest table is what the platform's memory allows (4096 MB but in a
  // browser).
  add(o, "Threads", Option(1, 1, std::min(THREAD_MAX, max_search_threads())));
  add(o, "Hash", Option(32, 4, max_table_megabytes()));
  // A button is held as a flag: "0" at rest, "1" from a press until button_was_pressed consumes
  // it.
  add(o, "Clear Hash", Option(false, BUTTON));
  add(o, "Ponder", Option(true, CHECK));
  add(o, "OwnBook", Option(true, CHECK));
  add(o, "MultiPV", Option(1, 1, 500));
  add(o, "Skill Level", Option(20, 0, 20));
  add(o, "Skill Seed", Option(0, 0, 999999));
  add(o, "UCI_ShowCurrLine", Option(false, CHECK));
  add(o, "UCI_Chess960", Option(false, CHECK));
  add(o, "UCI_AnalyseMode", Option(false, CHECK));
  add(o, "UCI_ShowWDL", Option(false, CHECK));
}

// Reads a value of type T from the option's text; an unknown name reads as
// T's empty value.
template <typename T>
T get_option_value(const std::string& name) {
  // Value-initialized, so an unknown name gives 0 or an empty string rather than an indeterminate
  // number.
  T ret = T();
  Options::const_iterator it = options.find(name);
  if (it == options.end()) return ret;
  // For an int, "12abc" gives 12, "abc" gives 0 and "99999999999" gives the largest int.
  std::istringstream ss(it->second.currentValue);
  ss >> ret;  // on failure ret is 0 (or the limit the text overflows)
  return ret;
}

}  // namespace

void init_uci_options() {
  options.clear();
  load_defaults(options);
  // The operator[] below would silently insert a blank option if the name were missing.
  assert(options.count("Threads") && options.count("Minimum Split Depth"));

  // The default leaves one processor to the GUI on big machines.
  Option& threads = options["Threads"];
  // Both texts change together, so option_is_default still holds at start-up. Four processors give
  // "4", sixteen give "7".
  threads.defaultValue = threads.currentValue = stringify(std::min(cpu_count(), 7));
}

void print_uci_options(std::ostream& os) {
  // Sorts a copy, since the map's own order is by name.
  std::vector<Option> list;
  for (const auto& entry : options) list.push_back(entry.second);
  std::sort(list.begin(), list.end());

  // The whole list is built first and then written to the stream in one piece.
  std::ostringstream ss;
  for (const Option& o : list) {
    ss << "\noption name " << o.name << " type " << optionTypeName[o.type];
    // A button has no default to announce, so its line ends after the type.
    if (o.type == BUTTON) continue;
    if (o.type == CHECK)
      ss << " default " << (o.defaultValue == "1" ? "true" : "false");
    else
      ss << " default " << o.defaultValue;
    if (o.type == SPIN) ss << " min " << o.minValue << " max " << o.maxValue;
    if (o.type == COMBO)
      for (const std::string& v : o.comboValues) ss << " var " << v;
  }
  ss << "\n";
  os << ss.str() << std::flush;
}

void print_uci_options() { print_uci_options(std::cout); }

bool get_option_value_bool(const std::string& name) { return get_option_value<int>(name) != 0; }

int get_option_value_int(const std::string& name) { return get_option_value<int>(name); }

std::string get_option_value_string(const std::string& name) { return get_option_value<std::string>(name); }

std::string get_option_text(const std::string& name) {
  Options::const_iterator it = options.find(name);
  return it == options.end() ? std::string() : it->second.currentValue;
}

// Clamps on reading and leaves the stored text alone. With the range 4 to 7, "9" gives 7, "2"
// gives 4, and "abc" reads as 0 and so gives 4.
int get_option_value_int_in_range(const std::string& name) {
  int v = get_option_value_int(name);
  Options::const_iterator it = options.find(name);
  if (it == options.end() || it->second.type != SPIN) return v;
  return std::max(it->second.minValue, std::min(v, it->second.maxValue));
}

// Compares text, not numbers: "032" does not count as the default "32".
bool option_is_default(const std::string& name) {
  Options::const_iterator it = options.find(name);
  return it != options.end() && it->second.currentValue == it->second.defaultValue;
}

void set_option_value(const std::string& name, const std::string& value) {
  // Applied whatever the option's type, so a string option set to "true" also holds "1".
  std::string v = value == "true" ? "1" : value == "false" ? "0" : value;
  Options::iterator it = options.find(name);
  if (it == options.end()) {
    std::cout << "No such option: " + name + "\n" << std::flush;
    return;
  }
  it->second.currentValue = v;
}

// The option's type is not checked: any known name is set to "1", and an unknown one gets the
// message of set_option_value.
void push_button(const std::string& name) { set_option_value(name, "true"); }

bool button_was_pressed(const std::string& name) {
  // Checking the name first keeps an unknown button from printing a message here.
  if (!options.count(name) || !get_option_value_bool(name)) return false;
  // The reset makes the next call return false; several presses before one call count as one.
  set_option_value(name, "false");
  return true;
}
