#pragma once
// Every thread of the program starts through StartThread: it runs with an alternate signal stack
// of its own, so that the crash handler reports a stack overflow on it as on the main thread.

#include <functional>
#include <thread>
#include <tuple>
#include <utility>

#include "platform/crash.h"

namespace platform {

// std::thread(f, args...), with the new thread's signal stack prepared before `f` runs. Throws
// std::system_error as std::thread does when no thread can be started.
template <typename F, typename... Args>
std::thread StartThread(F&& f, Args&&... args) {
  return std::thread(
      [](auto fn, auto argTuple) {
        crash::PrepareThreadSignalStack();
        std::apply(std::move(fn), std::move(argTuple));
      },
      std::forward<F>(f), std::make_tuple(std::forward<Args>(args)...));
}

}  // namespace platform
