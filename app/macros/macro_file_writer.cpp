#include "app/macros/macro_file_writer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/thread.h"
#include "platform/trace.h"
#include "uikit/window.h"

bool WriteMacroFileSnapshot(const MacroFileSnapshot& snapshot) {
  if (snapshot.path.empty()) return false;
  if (!snapshot.folder.empty() && !app::PathExists(snapshot.folder)) app::CreateFolderTree(snapshot.folder, 0700);
  return app::WriteFileAtomically(snapshot.path, snapshot.bytes, snapshot.access);
}

namespace macro_file_writer {

namespace {

// Writes one snapshot and tells a failure to its handler.
void WriteAndReport(const MacroFileSnapshot& snapshot, const FailureHandler& onFailure) {
  if (WriteMacroFileSnapshot(snapshot)) return;
  platform::Trace("macro files: " + snapshot.path.string() + " could not be written");
  if (onFailure) onFailure();
}

class Writer {
 public:
  static Writer& Instance() {
    // Never freed: the process's end flushes it from atexit, after static objects may be gone.
    static Writer* const writer = new Writer();
    return *writer;
  }

  void Save(MacroFileSnapshot snapshot, FailureHandler onFailure) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (StartLocked()) {
        const uint64_t seq = ++requested_;
        Entry entry{seq, seq, std::move(snapshot), std::move(onFailure)};
        // A waiting save of the same file is folded into this one; it keeps the earlier number, so
        // a Flush made before this save still waits for the file.
        const auto same = std::find_if(queue_.begin(), queue_.end(),
                                       [&](const Entry& e) { return e.snapshot.path == entry.snapshot.path; });
        if (same != queue_.end()) {
          entry.covers = same->covers;
          queue_.erase(same);
        }
        queue_.push_back(std::move(entry));
        wake_.notify_one();
        return;
      }
    }
    // No thread: written here, as before there was a writer.
    WriteAndReport(snapshot, onFailure);
  }

  void Flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!started_ || std::this_thread::get_id() == threadId_) return;
    const uint64_t target = requested_;
    done_.wait(lock, [&] { return LowestPendingLocked() > target; });
  }

  void SetHook(std::function<void(const std::filesystem::path&)> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    hook_ = std::move(hook);
  }

  std::size_t Pending() {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size() + (busy_ ? 1 : 0);
  }

 private:
  struct Entry {
    uint64_t seq = 0;
    // The lowest save number this entry stands for (its own, or that of a save folded into it).
    uint64_t covers = 0;
    MacroFileSnapshot snapshot;
    FailureHandler onFailure;
  };

  Writer() = default;

  // Starts the thread on first use; false when it cannot be started (then never tried again).
  bool StartLocked() {
    if (started_) return true;
    if (startFailed_) return false;
    try {
      thread_ = platform::StartThread([this] { Run(); });
    } catch (const std::system_error& e) {
      platform::Trace(std::string("macro files: the writer thread cannot be started (") + e.what() +
                      "); macro files are written at once");
      startFailed_ = true;
      return false;
    }
    threadId_ = thread_.get_id();
    started_ = true;
    std::atexit([] { Writer::Instance().Flush(); });
    return true;
  }

  uint64_t LowestPendingLocked() const {
    uint64_t lowest = std::numeric_limits<uint64_t>::max();
    if (busy_) lowest = busyCovers_;
    for (const Entry& e : queue_) lowest = std::min(lowest, e.covers);
    return lowest;
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return !queue_.empty(); });
      Entry entry = std::move(queue_.front());
      queue_.pop_front();
      busy_ = true;
      busyCovers_ = entry.covers;
      const auto hook = hook_;
      lock.unlock();
      if (hook) hook(entry.snapshot.path);
      WriteAndReport(entry.snapshot, entry.onFailure);
      // The handler and the snapshot go before the waiters are told.
      entry = Entry{};
      lock.lock();
      busy_ = false;
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<Entry> queue_;
  bool busy_ = false;
  uint64_t busyCovers_ = 0;
  uint64_t requested_ = 0;
  bool started_ = false;
  bool startFailed_ = false;
  std::thread thread_;
  std::thread::id threadId_;
  std::function<void(const std::filesystem::path&)> hook_;
};

}  // namespace

void Save(MacroFileSnapshot snapshot, FailureHandler onFailure) {
  Writer::Instance().Save(std::move(snapshot), std::move(onFailure));
}

void Flush() { Writer::Instance().Flush(); }

uikit::WPARAM NewNoticeId() {
  static std::atomic<uikit::WPARAM> next{1};
  return next.fetch_add(1);
}

FailureHandler PostSaveFailure(uikit::HWND window, uikit::WPARAM noticeId) {
  return [window, noticeId] {
    if (!uikit::PostMessage(window, kMsgMacroSaveFailed, noticeId, 0)) {
      platform::Trace("macro files: the window that saved the file is gone; the failure is not shown");
    }
  };
}

void SetBeforeWriteHookForTest(std::function<void(const std::filesystem::path&)> hook) {
  Writer::Instance().SetHook(std::move(hook));
}

std::size_t PendingForTest() { return Writer::Instance().Pending(); }

}  // namespace macro_file_writer
