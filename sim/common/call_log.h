#pragma once
// The record of calls made into the stand-in device libraries. Every export of a stand-in records
// its name, its arguments and its result here, in call order, so that tests can check what the
// program asked of a device. The log lives in this support library, not in the exports the program
// binds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// One argument as the caller passed it.
struct CallArg {
  enum class Kind { Int, Out, Bytes, Null };
  Kind kind = Kind::Int;
  int64_t value = 0;           // Int: the value passed
  std::vector<uint8_t> bytes;  // Bytes: the content of an input buffer

  static CallArg Int(int64_t v);
  // A pointer the library fills (the value it receives is not recorded); null is recorded as such.
  static CallArg Out(const void* pointer);
  // An input buffer of `length` bytes; null is recorded as such.
  static CallArg Bytes(const void* data, size_t length);
};

struct Call {
  std::string name;
  std::vector<CallArg> args;
  int result = 0;

  // "Name(1, 2, &, [216 bytes]) = 0"
  std::string Text() const;
};

// Appends a call to the log of `library` ("CorvaneTek_K27", ...). Each library keeps its last
// 20000 calls.
void RecordCall(std::string_view library, Call call);

// Records a call and gives back its result: `return Logged(lib, "Name", {...}, Operation(...));`
int Logged(std::string_view library, const char* name, std::vector<CallArg> args, int result);

// The calls recorded for `library`, oldest first.
std::vector<Call> Calls(std::string_view library);
// Only the names, oldest first.
std::vector<std::string> CallNames(std::string_view library);
// Forgets the calls of `library`; an empty name forgets those of every library.
void ClearCalls(std::string_view library = {});

}  // namespace sim
