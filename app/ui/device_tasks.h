#pragma once
// Device work that is not one of a page's write kinds: a panel's or a dialog's write, a re-read of
// the device's macros, an image export. Such work never runs on the UI thread. The UI thread hands
// it over as a DeviceTask; the main window runs it as a device job, in order with the write jobs
// (one device job at a time), holding the page's device work mutex, and then runs the task's
// completion on the UI thread with the work's result.
//
// Panels and dialogs know their model but not the main window, so they hand their tasks to
// RunDeviceTask below; the main window installs itself as the runner while its window exists.

#include <functional>
#include <string>

#include "app/stores/device_model.h"

struct DeviceTask {
  // Runs on a job thread. Must not touch controls; reads what it needs from the stores or from
  // values captured on the UI thread. Returns true when every device call succeeded.
  std::function<bool()> work;
  // Runs on the UI thread after `work`, with its result. May be empty.
  std::function<void(bool ok)> done;
  // Show the progress popup while the task runs (reads and writes the user waits for).
  bool showProgress = false;
  // When not empty: a task of the same model and key that is still waiting is replaced by this
  // one in its place in the queue (the newest value of one entry wins; its completion is dropped
  // with it). Name the edited entry ("fire-record:3"), not the panel, so no edit is lost.
  std::u16string coalesceKey;
};

// Hands `task` for `model` to the runner. Without a runner (tests of a panel without a main
// window) the work and its completion run at once on the calling thread.
void RunDeviceTask(DeviceModel model, DeviceTask task);

using DeviceTaskRunner = std::function<void(DeviceModel model, DeviceTask task)>;
// Installs the runner (the main window, while its window exists); an empty runner removes it.
// Returns an id for ClearDeviceTaskRunner.
int SetDeviceTaskRunner(DeviceTaskRunner runner);
// Removes the runner installed with `id`, when it is still the one installed.
void ClearDeviceTaskRunner(int id);
