#pragma once
// Work that threads other than the UI thread hand to the UI thread. Device jobs, the device
// library's watcher thread and its reset callback must not touch controls; they post a task
// instead. The task queue belongs to one control of a window (a device page): posting queues the
// task and a queued notification of that control; the control's notification routine runs the
// queued tasks on the UI thread (RunIfMine).

#include <deque>
#include <functional>
#include <mutex>

#include "uikit/control.h"
#include "uikit/notify.h"

namespace pages {

class UiTaskQueue {
 public:
  // The notification type that carries the wake-up.
  static constexpr char16_t kNotifyType[] = u"halberd_ui_task";

  explicit UiTaskQueue(uikit::CControlUI& owner) : owner_(owner) {}
  UiTaskQueue(const UiTaskQueue&) = delete;
  UiTaskQueue& operator=(const UiTaskQueue&) = delete;

  // Any thread. The task runs later on the UI thread, in posting order.
  void Post(std::function<void()> task);

  // UI thread, from the owner's notification routine: when `msg` is the owner's wake-up, runs
  // every queued task and returns true.
  bool RunIfMine(const uikit::TNotifyUI& msg);

  // UI thread: runs every queued task now.
  void RunAll();

  size_t Pending() const;

 private:
  uikit::CControlUI& owner_;
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace pages
