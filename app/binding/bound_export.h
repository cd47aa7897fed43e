#pragma once
// One export of a device library, bound by name. Calling it when the export could not be bound
// behaves like a device that is not connected (result -1, nothing filled). Calls into one library
// are serialized by the library's mutex, except for the few exports that must not hold it.

#include <mutex>

// The callbacks a device library calls: a change made on the device (profile, CPI stage) and the
// end of a device restart. The pointers are valid only during the call.
using DeviceEventCallBack = void (*)(int* keyMode, int* cpiStage, void* user);
using DeviceResetCallBack = void (*)(int* failed, void* user);

inline constexpr int kExportNotBound = -1;

template <class Signature>
class BoundExport;

template <class... Args>
class BoundExport<int(Args...)> {
 public:
  using Function = int (*)(Args...);

  BoundExport() = default;
  BoundExport(const BoundExport&) = delete;
  BoundExport& operator=(const BoundExport&) = delete;

  int operator()(Args... args) const {
    if (function_ == nullptr) return kExportNotBound;
    if (mutex_ == nullptr) return function_(args...);
    std::lock_guard<std::recursive_mutex> lock(*mutex_);
    return function_(args...);
  }

  bool IsBound() const { return function_ != nullptr; }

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
  Function function_ = nullptr;
  std::recursive_mutex* mutex_ = nullptr;
};
