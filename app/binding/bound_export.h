#pragma once
// One export of a device library, bound by name. Calling it when the export could not be bound
// behaves like a device that is not connected (result -1, nothing filled). Calls into one library
// are serialized by the library's mutex, except for the few exports that must not hold it.
//
// With the trace on (HALBERD_TRACE=1) every call is traced once, after it returns, with its
// arguments and its result; a nonzero result is marked as a failure, unless the caller said it
// expects it there (Expecting), in which case what it means there is traced instead:
//
//   call Device_Get_Report_Rate_T402(&1) = 0
//   call InitMCUDevice_T402(13908, 16416, 1) = -1 FAILED
//   call Device_Get_Macro_Data_T402(2, ptr, ptr, &0, &0) = -1 (end of list)
//
// An int* argument shows the value it points to after the call (&1); other pointers show as "ptr"
// or "null"; results outside the small numbers show in hexadecimal (0x8000FFFF).

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <type_traits>

#include "platform/trace.h"

// The callbacks a device library calls: a change made on the device (profile, CPI stage) and the
// end of a device restart. The pointers are valid only during the call.
using DeviceEventCallBack = void (*)(int* keyMode, int* cpiStage, void* user);
using DeviceResetCallBack = void (*)(int* failed, void* user);

inline constexpr int kExportNotBound = -1;

// A nonzero result a caller expects from a call, and what it means there: the end of a list read
// entry by entry, a device that is away while it restarts. Such a result is traced with its meaning
// in place of FAILED; the caller still decides what to do with it. An export that could not be
// bound is a failure whatever the caller expects.
struct ExpectedResult {
  const char* meaning = nullptr;  // null: only 0 is expected
  bool Covers(int result) const { return meaning != nullptr && result != 0; }
};
inline constexpr ExpectedResult kOnlySuccessExpected{};

namespace binding_trace {

template <class T>
void AppendArgument(std::string& out, T value) {
  if constexpr (std::is_pointer_v<T>) {
    using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
    if (value == nullptr) {
      out += "null";
    } else if constexpr (std::is_same_v<Pointee, int>) {
      out += '&';
      out += std::to_string(*value);
    } else {
      out += "ptr";
    }
  } else if constexpr (std::is_integral_v<T>) {
    out += std::to_string(value);
  } else {
    out += "?";
  }
}

inline std::string ResultText(int result) {
  if (result >= -0xFFFF && result <= 0xFFFF) return std::to_string(result);
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(result));
  return hex;
}

template <class... Args>
void TraceCall(const char* name, int result, bool bound, const ExpectedResult& expected, Args... args) {
  std::string line = "call ";
  line += name != nullptr ? name : "?";
  line += '(';
  [[maybe_unused]] bool first = true;
  ((line += first ? "" : ", ", first = false, AppendArgument(line, args)), ...);
  line += ") = " + ResultText(result);
  if (result != 0 && !bound) {
    line += " FAILED (not bound)";
  } else if (expected.Covers(result)) {
    line += " (";
    line += expected.meaning;
    line += ')';
  } else if (result != 0) {
    line += " FAILED";
  }
  platform::Trace(line);
}

}  // namespace binding_trace

// Tests only: when set, runs on the calling thread before every call of a bound export (bound or
// not), with the export's name; lets a test see which thread calls the device. Null: none.
using BoundExportCallHook = void (*)(const char* name);
inline std::atomic<BoundExportCallHook> g_boundExportCallHookForTest{nullptr};
inline void SetBoundExportCallHookForTest(BoundExportCallHook hook) { g_boundExportCallHookForTest.store(hook); }

template <class Signature>
class BoundExport;

template <class... Args>
class BoundExport<int(Args...)> {
 public:
  using Function = int (*)(Args...);

  BoundExport() = default;
  // `name` (a string literal) is the export's name, for the trace.
  explicit BoundExport(const char* name) : name_(name) {}
  BoundExport(const BoundExport&) = delete;
  BoundExport& operator=(const BoundExport&) = delete;

  int operator()(Args... args) const { return Expecting(kOnlySuccessExpected, args...); }
  // A call whose nonzero result the caller expects as `expected` says (traced as such).
  int Expecting(const ExpectedResult& expected, Args... args) const {
    if (const BoundExportCallHook hook = g_boundExportCallHookForTest.load(std::memory_order_relaxed)) hook(name_);
    const int result = Call(args...);
    if (platform::IsTraceOn()) binding_trace::TraceCall(name_, result, function_ != nullptr, expected, args...);
    return result;
  }

  bool IsBound() const { return function_ != nullptr; }
  const char* Name() const { return name_; }

  // `symbol` may be null (unbound). With `mutex` null the calls are not serialized.
  void Bind(void* symbol, std::recursive_mutex* mutex) {
    function_ = reinterpret_cast<Function>(symbol);
    mutex_ = mutex;
  }
  void BindFunction(Function function, std::recursive_mutex* mutex) {
    function_ = function;
    mutex_ = mutex;
  }
  Function BoundFunction() const { return function_; }
  std::recursive_mutex* BoundMutex() const { return mutex_; }

 private:
  int Call(Args... args) const {
    if (function_ == nullptr) return kExportNotBound;
    if (mutex_ == nullptr) return function_(args...);
    std::lock_guard<std::recursive_mutex> lock(*mutex_);
    return function_(args...);
  }

  const char* name_ = nullptr;
  Function function_ = nullptr;
  std::recursive_mutex* mutex_ = nullptr;
};
