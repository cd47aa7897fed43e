#pragma once
// HID arrival and removal. Sources: the kernel (a libudev monitor on the hidraw subsystem) and the
// simulated bus. Listeners are called on the thread that raised the event; the main window posts
// them to its UI thread.

#include <functional>
#include <string>

namespace platform::devicewatch {

enum class Change { Arrived, Removed };

struct Event {
  Change change;
  std::string path;  // "/dev/hidrawN" or "sim:N"
};

using Listener = std::function<void(const Event&)>;

// Returns an id for Unsubscribe.
int Subscribe(Listener listener);
void Unsubscribe(int id);
// Delivers `event` to every listener (used by the sources, and by tests).
void Raise(const Event& event);

// Starts and stops the kernel monitor thread. Start returns false when udev is unavailable.
bool StartKernelMonitor();
void StopKernelMonitor();

}  // namespace platform::devicewatch
