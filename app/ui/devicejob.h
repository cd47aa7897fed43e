#pragma once
// Device jobs: reading every page at start and writing one page on its request run on a job
// thread of their own, while the progress popup covers the main window. The job tells the main
// window by posted messages when it starts (1001) and ends (1002).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "uikit/types.h"

class DevicePage;

// Which jobs have ended. A job marks itself ended before it posts its 1002, so the main window can
// tell the 1002 of the job that opened the progress popup from that of an arrival or removal.
class JobLedger {
 public:
  void MarkEnded(uint64_t job);
  bool HasEnded(uint64_t job) const;

 private:
  mutable std::mutex mutex_;
  std::set<uint64_t> ended_;
};

// The record handed to a job thread; it belongs to the thread.
struct DeviceJob {
  uikit::HWND window = nullptr;  // receiver of 1001 and 1002
  int operation = 0;             // the write kind; the read job ignores it
  DevicePage* keyboardPage = nullptr;
  DevicePage* r8xPage = nullptr;
  DevicePage* t402Page = nullptr;
  DevicePage* t417Page = nullptr;
  DevicePage* t530Page = nullptr;
  DevicePage* r8xDriverPage = nullptr;

  uint64_t id = 0;
  std::shared_ptr<JobLedger> ledger;
  // Reads the desktop pointer settings (once per read job).
  std::function<void()> readPointerSettings;

  // The pages of the job in the order they are read or written: keyboard, R8X, R8X_Driver,
  // T402, T417, T530; absent pages left out.
  std::vector<DevicePage*> PagesInOrder() const;
};

using DeviceThreadProc = unsigned (*)(DeviceJob* job);

// Starts a job body on a new thread; false when no thread could be started.
using JobThreadStarter = std::function<bool(std::function<void()> body)>;

// The job threads of a window: started detached from the UI, joined when the window goes.
class JobThreads {
 public:
  JobThreads() = default;
  ~JobThreads();
  JobThreads(const JobThreads&) = delete;
  JobThreads& operator=(const JobThreads&) = delete;

  // Starts `body` on a new thread; false when the thread could not be created.
  bool Start(std::function<void()> body);
  // Waits for every job thread started so far.
  void JoinAll();
  // The number of job threads that have not finished.
  int Running() const;

 private:
  struct Entry {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  void JoinFinishedLocked();

  mutable std::mutex mutex_;
  std::vector<Entry> threads_;
};
