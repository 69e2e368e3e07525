// The UCI option registry: every tunable of the engine, stored as text under
// its name and converted by the reader. Built once at start-up, then only the
// current values change ("setoption", "ucinewgame", the benchmark). Used by
// the main thread only, so it has no lock; readers run when a search or a
// table rebuild starts, never inside the search.
#ifndef TARNWICK_UCIOPTION_H
#define TARNWICK_UCIOPTION_H

#include <iosfwd>
#include <string>

// Fills the registry with every option at its default.
void init_uci_options();

// Writes the option lines of the "uci" reply (each line starts with a newline,
// the list ends with one).
void print_uci_options();
void print_uci_options(std::ostream& os);

// Readers of the current value; an unknown name reads as false, 0 or "".
// A check reads true for a non-zero integer, an int stops at the first
// character that cannot continue it, a string is the first word.
bool get_option_value_bool(const std::string& name);
int get_option_value_int(const std::string& name);
std::string get_option_value_string(const std::string& name);

// The current value exactly as stored; "" for an unknown name.
std::string get_option_text(const std::string& name);

// The integer value of a spin option bounded into its min..max range, for
// every reader that sizes or indexes something with it (a GUI may send any
// number). Other option types read as get_option_value_int.
int get_option_value_int_in_range(const std::string& name);

// Whether the option holds its default value (false for an unknown name).
bool option_is_default(const std::string& name);

// Stores a value ("true"/"false" become "1"/"0") unchecked, or prints
// "No such option: " and the name.
void set_option_value(const std::string& name, const std::string& value);

// Presses a button: its value becomes "1".
void push_button(const std::string& name);

// True once per press: consumes the press.
bool button_was_pressed(const std::string& name);

#endif
