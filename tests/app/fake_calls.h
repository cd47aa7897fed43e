#pragma once
// Fake device-library exports for the device operations' tests: every call is logged as
// "Name(arg,arg,...)" and answers 0, or -1 while its name is in the failing set. Getters are
// written per test as captureless lambdas that log and fill their outputs.

#include <algorithm>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace fake {

inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

inline std::set<std::string>& Failing() {
  static std::set<std::string> failing;
  return failing;
}

inline void Reset() {
  Log().clear();
  Failing().clear();
}

template <class T>
void Put(std::ostringstream& out, T value) {
  if constexpr (std::is_pointer_v<T>) {
    out << "buf";
  } else {
    out << static_cast<long long>(value);
  }
}

template <class... Args>
std::string Format(const char* name, Args... args) {
  std::ostringstream out;
  out << name << '(';
  bool first = true;
  ((out << (first ? "" : ","), Put(out, args), first = false), ...);
  out << ')';
  return out.str();
}

// Logs the call; the answer for `name`.
template <class... Args>
int Record(const char* name, Args... args) {
  Log().push_back(Format(name, args...));
  return Failing().count(name) != 0 ? -1 : 0;
}

template <std::size_t N>
struct Name {
  char text[N];
  constexpr Name(const char (&t)[N]) { std::copy_n(t, N, text); }
};

// An export that only logs (setters and commits).
template <Name N, class... Args>
int Logged(Args... args) {
  return Record(N.text, args...);
}

}  // namespace fake
