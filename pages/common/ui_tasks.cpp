/*
 * Tasks go into a mutex-guarded deque from any thread, and a queued notification to the owner
 * control makes the UI thread drain it in order.
 */
#include "pages/common/ui_tasks.h"

#include "uikit/paintmanager.h"

namespace pages {

void UiTaskQueue::Post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  if (uikit::CPaintManagerUI* pm = owner_.GetManager()) {
    pm->SendNotify(&owner_, kNotifyType, 0, 0, true);
  }
}

bool UiTaskQueue::RunIfMine(const uikit::TNotifyUI& msg) {
  if (msg.pSender != &owner_ || msg.sType != kNotifyType) return false;
  RunAll();
  return true;
}

void UiTaskQueue::RunAll() {
  for (;;) {
    // The lock is released before the task runs, so a task may itself call Post; what it adds is
    // picked up by this same loop.
    std::function<void()> task;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

size_t UiTaskQueue::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tasks_.size();
}

}  // namespace pages
