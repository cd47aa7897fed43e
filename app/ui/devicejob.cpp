/*
 * Runs job bodies on threads that are kept until joined, and records which jobs have ended. Each
 * Start first joins the threads whose done flag is set, so finished entries do not pile up.
 */
#include "app/ui/devicejob.h"

#include <system_error>

#include "platform/thread.h"

void JobLedger::MarkEnded(uint64_t job) {
  std::lock_guard<std::mutex> lock(mutex_);
  ended_.insert(job);
}

bool JobLedger::HasEnded(uint64_t job) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ended_.count(job) != 0;
}

std::vector<DevicePage*> DeviceJob::PagesInOrder() const {
  std::vector<DevicePage*> pages;
  for (DevicePage* page : {keyboardPage, r8xPage, r8xDriverPage, t402Page, t417Page, t530Page}) {
    if (page != nullptr) pages.push_back(page);
  }
  return pages;
}

JobThreads::~JobThreads() { JoinAll(); }

bool JobThreads::Start(std::function<void()> body) {
  std::lock_guard<std::mutex> lock(mutex_);
  JoinFinishedLocked();
  // Shared by the entry and its thread, since entries move when the vector grows or shrinks.
  auto done = std::make_shared<std::atomic<bool>>(false);
  try {
    std::thread thread = platform::StartThread([body = std::move(body), done] {
      body();
      done->store(true);
    });
    threads_.push_back(Entry{std::move(thread), done});
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void JobThreads::JoinAll() {
  std::vector<Entry> threads;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Taken out under the lock but joined outside it, so a long job does not block Start or
    // Running; Running stops counting these threads from here on.
    threads.swap(threads_);
  }
  for (Entry& entry : threads) {
    if (entry.thread.joinable()) entry.thread.join();
  }
}

int JobThreads::Running() const {
  std::lock_guard<std::mutex> lock(mutex_);
  int running = 0;
  for (const Entry& entry : threads_) running += entry.done->load() ? 0 : 1;
  return running;
}

void JobThreads::JoinFinishedLocked() {
  for (auto it = threads_.begin(); it != threads_.end();) {
    if (it->done->load()) {
      it->thread.join();
      it = threads_.erase(it);
    } else {
      ++it;
    }
  }
}
