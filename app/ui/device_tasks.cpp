/*
 * Passes device tasks to the one installed runner, or runs them on the calling thread when there
 * is none.
 */
#include "app/ui/device_tasks.h"

#include <mutex>

namespace {

struct RunnerSlot {
  std::mutex mutex;
  DeviceTaskRunner runner;
  int id = 0;
};

RunnerSlot& Slot() {
  static RunnerSlot* slot = new RunnerSlot();
  return *slot;
}

}  // namespace

void RunDeviceTask(DeviceModel model, DeviceTask task) {
  DeviceTaskRunner runner;
  {
    RunnerSlot& slot = Slot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    // Copied so that the runner is called without the mutex, which it may need itself to install
    // or clear a runner.
    runner = slot.runner;
  }
  if (runner) {
    runner(model, std::move(task));
    return;
  }
  const bool ok = task.work ? task.work() : true;
  if (task.done) task.done(ok);
}

int SetDeviceTaskRunner(DeviceTaskRunner runner) {
  RunnerSlot& slot = Slot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  slot.runner = std::move(runner);
  return ++slot.id;
}

void ClearDeviceTaskRunner(int id) {
  RunnerSlot& slot = Slot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  // After a second install returned 2, clearing with id 1 leaves the newer runner in place.
  if (slot.id == id) slot.runner = nullptr;
}
