#pragma once
// Records the device library calls made on the UI thread: every call of a device library passes
// through BoundExport, whose test hook tells the calling thread. A test that checks that device
// work never blocks the window asserts this instead of timing the UI thread (the timings are the
// benchmarks' business: benchmarks/app/ui_stall_bench.cpp).

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/binding/bound_export.h"

namespace testsupport {

// While alive, records every device library call; the thread that makes it is the UI thread.
class UiThreadDeviceCalls {
 public:
  UiThreadDeviceCalls() {
    {
      std::lock_guard<std::mutex> lock(State().mutex);
      State().uiThread = std::this_thread::get_id();
      State().all = 0;
      State().onUiThread.clear();
    }
    SetBoundExportCallHookForTest(&Record);
  }
  ~UiThreadDeviceCalls() { SetBoundExportCallHookForTest(nullptr); }
  UiThreadDeviceCalls(const UiThreadDeviceCalls&) = delete;
  UiThreadDeviceCalls& operator=(const UiThreadDeviceCalls&) = delete;

  // The names of the exports called on the UI thread so far, in order.
  std::vector<std::string> OnUiThread() const {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().onUiThread;
  }
  // Every call so far, on any thread.
  int All() const {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().all;
  }

 private:
  struct Calls {
    std::mutex mutex;
    std::thread::id uiThread;
    int all = 0;
    std::vector<std::string> onUiThread;
  };
  static Calls& State() {
    static Calls calls;
    return calls;
  }
  static void Record(const char* name) {
    Calls& calls = State();
    std::lock_guard<std::mutex> lock(calls.mutex);
    ++calls.all;
    if (std::this_thread::get_id() == calls.uiThread) calls.onUiThread.emplace_back(name != nullptr ? name : "?");
  }
};

}  // namespace testsupport
