/*
 * Runs a monitor thread that is reached through g_running. Start builds the udev objects and the
 * eventfd, then the thread, and publishes the monitor last. Stop takes it out, wakes the thread,
 * joins it and only then frees what the thread was using. Listeners run on the monitor thread,
 * through Raise.
 */
#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/devicewatch.h"
#include "platform/thread.h"
#include "platform/trace.h"

// Kernel arrival and removal events from a libudev monitor on the hidraw subsystem. The monitor
// listens to udev's own events (sent after the device node got its permissions), so an Arrived
// path can be opened at once. A thread waits in poll on the monitor and on an eventfd that Stop
// signals.
namespace platform::devicewatch {
namespace {

struct Monitor {
  udev* context = nullptr;
  udev_monitor* monitor = nullptr;
  int wakeFd = -1;
  std::thread thread;
};

std::mutex g_mutex;
Monitor* g_running = nullptr;

// Also takes a half-built monitor, freeing just the parts that exist. The thread must have ended
// or never started, as it polls these descriptors.
void Release(Monitor& m) {
  if (m.monitor != nullptr) udev_monitor_unref(m.monitor);
  if (m.context != nullptr) udev_unref(m.context);
  if (m.wakeFd >= 0) ::close(m.wakeFd);
  m.monitor = nullptr;
  m.context = nullptr;
  m.wakeFd = -1;
}

void Deliver(udev_device* device) {
  const char* action = udev_device_get_action(device);
  const char* node = udev_device_get_devnode(device);
  if (action == nullptr || node == nullptr) return;
  if (std::strcmp(action, "add") == 0) {
    Raise({Change::Arrived, node});
  } else if (std::strcmp(action, "remove") == 0) {
    Raise({Change::Removed, node});
  }
}

void Run(Monitor* m) {
  const int monitorFd = udev_monitor_get_fd(m->monitor);
  for (;;) {
    pollfd fds[2] = {{m->wakeFd, POLLIN, 0}, {monitorFd, POLLIN, 0}};
    const int n = ::poll(fds, 2, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      Trace("devicewatch: poll failed; the kernel monitor stops");
      return;
    }
    // Checked before the monitor, so a stop wins over device events still queued.
    if (fds[0].revents != 0) return;  // asked to stop
    if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) {
      Trace("devicewatch: the udev monitor failed; the kernel monitor stops");
      return;
    }
    if (fds[1].revents & POLLIN) {
      if (udev_device* device = udev_monitor_receive_device(m->monitor)) {
        Deliver(device);
        udev_device_unref(device);
      }
    }
  }
}

}  // namespace

bool StartKernelMonitor() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_running != nullptr) return true;
  auto* m = new Monitor;
  m->context = udev_new();
  if (m->context != nullptr) m->monitor = udev_monitor_new_from_netlink(m->context, "udev");
  m->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Evaluated left to right: no udev call gets a null monitor, and the filter is in place before
  // receiving starts.
  const bool ready = m->monitor != nullptr && m->wakeFd >= 0 &&
                     udev_monitor_filter_add_match_subsystem_devtype(m->monitor, "hidraw", nullptr) >= 0 &&
                     udev_monitor_enable_receiving(m->monitor) >= 0;
  if (!ready) {
    Trace("devicewatch: udev is not available; no kernel device events");
    Release(*m);
    delete m;
    return false;
  }
  try {
    m->thread = StartThread(Run, m);
  } catch (const std::system_error&) {
    // No thread took over the monitor, so it is freed here.
    Release(*m);
    delete m;
    return false;
  }
  g_running = m;
  return true;
}

void StopKernelMonitor() {
  Monitor* m = nullptr;
  {
    // Of two concurrent stops only one gets the monitor. The join happens outside the lock, so a
    // listener that calls StartKernelMonitor meanwhile cannot deadlock with it.
    std::lock_guard<std::mutex> lock(g_mutex);
    m = g_running;
    g_running = nullptr;
  }
  if (m == nullptr) return;
  // An eventfd write takes an 8-byte number; a nonzero one makes the descriptor readable and ends
  // the poll.
  const uint64_t one = 1;
  if (::write(m->wakeFd, &one, sizeof one) != static_cast<ssize_t>(sizeof one)) {
    Trace("devicewatch: cannot wake the kernel monitor");
  }
  if (m->thread.joinable()) m->thread.join();
  Release(*m);
  delete m;
}

}  // namespace platform::devicewatch
