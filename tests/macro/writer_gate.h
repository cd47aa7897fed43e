#pragma once
// Holds the background writer of macro files before each write until the test opens the gate, so
// a test sees what the program does while a write is still pending.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <vector>

#include "app/macros/macro_file_writer.h"

namespace macrotest {

// Holds the writer before each write until opened; records the paths it was asked to write.
class WriterGate {
 public:
  WriterGate() {
    macro_file_writer::SetBeforeWriteHookForTest([this](const std::filesystem::path& path) {
      std::unique_lock<std::mutex> lock(mutex_);
      paths_.push_back(path);
      ++arrived_;
      changed_.notify_all();
      changed_.wait(lock, [this] { return open_; });
    });
  }
  ~WriterGate() {
    Open();
    macro_file_writer::Flush();
    macro_file_writer::SetBeforeWriteHookForTest({});
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Waits until the writer has taken `n` saves in all. The deadline is far beyond any slow machine:
  // when the saves never come, the test fails by name (and the gate opens) instead of hanging.
  bool WaitForArrivals(int n) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (changed_.wait_for(lock, std::chrono::seconds(60), [&] { return arrived_ >= n; })) return true;
    ADD_FAILURE() << "the macro file writer took " << arrived_ << " saves, not " << n;
    open_ = true;
    changed_.notify_all();
    return false;
  }
  std::vector<std::filesystem::path> Paths() {
    std::lock_guard<std::mutex> lock(mutex_);
    return paths_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int arrived_ = 0;
  std::vector<std::filesystem::path> paths_;
};

}  // namespace macrotest
