#pragma once
// A simulated T402 mouse on the bus and the real library talking to it, in virtual time. Every
// test starts with a fresh mouse; the library's one device object outlives the test, so the
// tear-down pulls the mouse out and lets a failed open stop the library's watcher.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/hidraw.h"
#include "platform/simbus.h"
#include "productline/device_ids.h"
#include "sim/t402/mouse.h"
#include "t402_api.h"

namespace t402test {

using Report = std::array<uint8_t, 8>;
using sim::t402::Layout;
using sim::t402::Memory;
using sim::t402::MouseConfig;
using sim::t402::T402Mouse;

inline constexpr int kVid = productline::kMakerVendorId;
inline constexpr int kPid = productline::kT402ProductId;
inline constexpr uint32_t kDamaged = 0x8000FFFFu;
inline constexpr uint32_t kNoHandle = 0x80070006u;
inline constexpr uint32_t kHidFailure = 0x80004005u;

// Reports the host sends, as the mouse sees them.
inline Report Command(uint8_t code, uint8_t p1 = 0, uint8_t p2 = 0, uint8_t p3 = 0, uint8_t p4 = 0, uint8_t p5 = 0,
                      uint8_t p6 = 0) {
  return {0x40, code, p1, p2, p3, p4, p5, p6};
}
inline Report WriteByte(int address, uint8_t value) {
  return Command(0x05, 0x00, static_cast<uint8_t>(address), value, 0, 0, 1);
}
inline Report WriteBytes(int address, uint8_t d0, uint8_t d1, uint8_t d2, int count) {
  return Command(0x05, 0x00, static_cast<uint8_t>(address), d0, d1, d2, static_cast<uint8_t>(count));
}
inline Report Register(uint16_t reg, uint8_t value) {
  return Command(0x01, static_cast<uint8_t>(reg >> 8), static_cast<uint8_t>(reg), value);
}
inline Report BlockWriteCommand(int address, int length) {
  return Command(0x07, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address),
                 static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length));
}
inline Report BlockReadCommand(int address, int length) {
  return Command(0x09, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address),
                 static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length));
}

// The checksum rule, written out for building fixtures.
inline uint8_t Sum5A(const uint8_t* data, int length) {
  uint8_t s = 0;
  for (int i = 0; i < length; ++i) s = static_cast<uint8_t>(s + data[i]);
  return static_cast<uint8_t>(s ^ 0x5A);
}
inline void Seal(Memory& m, int address, int length) {
  m[static_cast<size_t>(address + length)] = Sum5A(m.data() + address, length);
}

// Waits (in real time, as a safety net only) for callbacks from the library's watcher thread.
class CallbackLog {
 public:
  struct Event {
    int keyMode;
    int stage;
    void* user;
  };
  static void OnChange(int* keyMode, int* stage, void* user) {
    auto* self = static_cast<CallbackLog*>(user);
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->events_.push_back({*keyMode, *stage, user});
    self->cv_.notify_all();
  }
  bool WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(20), [&] { return events_.size() >= count; });
  }
  std::vector<Event> Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Event> events_;
};

class T402Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // No real hidraw node takes part: the node folder is an empty folder of our own.
    std::filesystem::create_directories(NodeFolder());
    platform::hid::hidraw::SetDeviceFolder(NodeFolder());
    platform::simbus::UnplugAll();
  }

  void TearDown() override {
    platform::simbus::UnplugAll();
    api().Device_SetCallBack_T402(nullptr, nullptr);
    // The mouse is gone: the open fails and stops the watcher.
    api().InitMCUDevice_T402(kVid, kPid, 0);
  }

  static std::string NodeFolder() { return std::string(HALBERD_TEST_TMP_DIR) + "/no-hidraw"; }
  static const Api& api() { return T402(); }

  std::shared_ptr<T402Mouse> PlugMouse(MouseConfig config = MouseConfig()) {
    mouse_ = std::make_shared<T402Mouse>(std::move(config));
    path_ = platform::simbus::Plug(mouse_);
    return mouse_;
  }
  std::shared_ptr<T402Mouse> PlugMouse(Layout layout) {
    MouseConfig config;
    config.layout = layout;
    return PlugMouse(config);
  }
  std::shared_ptr<T402Mouse> PlugMouse(const Memory& memory, Layout layout = Layout::New) {
    MouseConfig config;
    config.layout = layout;
    config.memory = memory;
    return PlugMouse(config);
  }

  // Opens and reads the mouse; the log starts empty afterwards.
  void OpenAndRead(int fireTab = 0) {
    ASSERT_EQ(api().InitMCUDevice_T402(kVid, kPid, fireTab), 0);
    int layout = -1;
    ASSERT_EQ(api().ReadDeviceData_T402(&layout), 0);
    mouse_->ClearLog();
  }

  // The reports the mouse saw since the log was cleared.
  std::vector<Report> Sent() const {
    std::vector<Report> out;
    for (const auto& r : mouse_->Log()) out.push_back(r.bytes);
    return out;
  }
  // Only the host-to-mouse reports that succeeded.
  std::vector<Report> SetReports() const {
    std::vector<Report> out;
    for (const auto& r : mouse_->Log()) {
      if (r.set && r.ok) out.push_back(r.bytes);
    }
    return out;
  }
  void ExpectNoProtocolErrors() const {
    auto e = mouse_->Errors();
    EXPECT_EQ(e.chunkWithoutTransfer, 0);
    EXPECT_EQ(e.commandDuringTransfer, 0);
    EXPECT_EQ(e.replyWithoutTransfer, 0);
    EXPECT_EQ(e.writePastMemory, 0);
    EXPECT_EQ(e.readPastMemory, 0);
    EXPECT_EQ(e.badCommand, 0);
  }

  platform::ScopedVirtualClock clock_;
  std::shared_ptr<T402Mouse> mouse_;
  std::string path_;
};

// Sequence of a block write as the mouse sees it: the command, then each chunk.
struct BlockWriteSeen {
  Report command;
  std::vector<Report> chunks;
};
inline std::vector<BlockWriteSeen> BlockWrites(const std::vector<Report>& reports) {
  std::vector<BlockWriteSeen> out;
  for (const auto& r : reports) {
    if (r[0] == 0x40 && r[1] == 0x07) {
      out.push_back({r, {}});
    } else if (r[0] == 0x41 && !out.empty()) {
      out.back().chunks.push_back(r);
    }
  }
  return out;
}

}  // namespace t402test
