// Arithmetic on the engine's scalar enumerations (squares, files, pieces,
// values, ...), so loops and sums read naturally without casts.
#ifndef TARNWICK_ENUMOPS_H
#define TARNWICK_ENUMOPS_H

// Expands to a set of arithmetic operators for one enumeration T, each of which computes in int
// and casts the result back, so sums and loop steps stay of type T instead of decaying to int.
// Nothing is range-checked: stepping past the last enumerator is how a loop such as c <= BLACK
// ends, so T must be able to represent that value too. Division truncates toward zero, so T(-7) /
// 2 is T(-3). Two T values have no product here, and an int may stand on the left only in a
// multiplication. Expand it once per type, after T is declared.
#define ENABLE_ENUM_OPERATORS(T)                                     \
  constexpr T operator+(T a, int b) { return T(int(a) + b); }        \
  constexpr T operator-(T a, int b) { return T(int(a) - b); }        \
  constexpr T operator+(T a, T b) { return T(int(a) + int(b)); }     \
  constexpr T operator-(T a, T b) { return T(int(a) - int(b)); }     \
  constexpr T operator*(int a, T b) { return T(a * int(b)); }        \
  constexpr T operator*(T a, int b) { return T(int(a) * b); }        \
  constexpr T operator/(T a, int b) { return T(int(a) / b); }        \
  constexpr T operator-(T a) { return T(-int(a)); }                  \
  inline T& operator+=(T& a, int b) { return a = T(int(a) + b); }    \
  inline T& operator-=(T& a, int b) { return a = T(int(a) - b); }    \
  inline T& operator+=(T& a, T b) { return a = T(int(a) + int(b)); } \
  inline T& operator-=(T& a, T b) { return a = T(int(a) - int(b)); } \
  inline T& operator*=(T& a, int b) { return a = T(int(a) * b); }    \
  inline T& operator/=(T& a, int b) { return a = T(int(a) / b); }    \
  inline T& operator++(T& a) { return a = T(int(a) + 1); }           \
  inline T& operator--(T& a) { return a = T(int(a) - 1); }           \
  inline T operator++(T& a, int) {                                   \
    T old = a;                                                       \
    a = T(int(a) + 1);                                               \
    return old;                                                      \
  }                                                                  \
  inline T operator--(T& a, int) {                                   \
    T old = a;                                                       \
    a = T(int(a) - 1);                                               \
    return old;                                                      \
  }

#endif
