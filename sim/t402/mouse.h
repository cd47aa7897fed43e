#pragma once
// A simulated T402 mouse on the simulated HID bus: the firmware side of the feature-report
// protocol (commands 0x01, 0x05, 0x06, 0x07, 0x09, 0x0D, 0x0E in report 0x40, data chunks and
// replies in report 0x41), the 2048-byte configuration memory, the profile and CPI buttons that
// send input report 0x42, the restart, fault injection, a log of every report and counters of
// protocol errors.
//
//   auto mouse = std::make_shared<sim::t402::T402Mouse>();      // new layout, factory memory
//   std::string path = platform::simbus::Plug(mouse);
//   mouse->PressDpiButton();                                     // stage up, input report 0x42
//   mouse->FailReports(10, 1);                                   // the 11th report from now fails
//   mouse->Byte(43); mouse->Log(); mouse->Errors();
//
// The mouse keeps the checksums of blocks A and B right after single-byte writes (command 0x05)
// and its own button changes; block writes (command 0x07) are stored exactly as received.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/simbus.h"
#include "sim/t402/default_image.h"

namespace sim::t402 {

struct MouseConfig {
  Layout layout = Layout::New;
  // The memory at start; the layout's DefaultImage when not given.
  std::optional<Memory> memory;
  uint16_t vendorId;   // productline::kMakerVendorId unless changed
  uint16_t productId;  // productline::kT402ProductId unless changed
  // Bytes 0 and 1 of the identification reply; {0x60, 0x3A} for the new layout, {0x50, 0x3A}
  // for the old one when not given.
  std::optional<std::array<uint8_t, 2>> identify;
  int featureReportLength = 8;
  int inputReportLength = 8;
  // Virtual milliseconds from a restart command until the mouse is back on the bus; negative:
  // it never comes back.
  int64_t restartDelayMs = 1500;

  MouseConfig();
};

// One report as the mouse saw it.
struct ReportRecord {
  bool set = true;                 // SetFeature (host to mouse) or GetFeature (mouse to host)
  std::array<uint8_t, 8> bytes{};  // the report as sent or as answered, report id first
  bool ok = true;                  // false when the transfer failed (injected fault)
};

struct ProtocolErrors {
  int chunkWithoutTransfer = 0;   // a data chunk while no block write runs
  int commandDuringTransfer = 0;  // a command while chunks or replies of another are due
  int replyWithoutTransfer = 0;   // a reply asked for while none is due
  int writePastMemory = 0;        // a write that reaches beyond address 2047
  int readPastMemory = 0;         // a read that reaches beyond address 2047
  int badCommand = 0;             // an unknown command, report id or parameter
};

class T402Mouse : public platform::simbus::SimulatedDevice {
 public:
  explicit T402Mouse(MouseConfig config = MouseConfig());

  uint16_t VendorId() const override { return config_.vendorId; }
  uint16_t ProductId() const override { return config_.productId; }
  int FeatureReportLength() const override { return config_.featureReportLength; }
  int InputReportLength() const override { return config_.inputReportLength; }
  std::string Model() const override { return "T402"; }
  bool OnSetFeature(const uint8_t* report, size_t length) override;
  bool OnGetFeature(uint8_t* report, size_t length) override;

  // Memory.
  Memory MemoryImage() const;
  uint8_t Byte(int address) const;
  std::vector<uint8_t> Bytes(int address, int length) const;
  void SetMemory(const Memory& memory);
  void SetBytes(int address, const std::vector<uint8_t>& bytes);  // as is, no checksum kept
  bool NewLayout() const { return config_.layout == Layout::New; }

  // Registers set with command 0x01: the last value of each, and every write in order.
  std::map<uint16_t, uint8_t> Registers() const;
  std::vector<std::pair<uint16_t, uint8_t>> RegisterWrites() const;

  // Buttons on the mouse: switch to the next profile (2 on the new layout, 3 on the old) or the
  // next CPI stage (of the number in use), keep block B's checksum, send input report
  // {0x42, 1 (profile) or 2 (stage), new value, 0x00, ...}.
  void PressProfileButton();
  void PressDpiButton();
  // Sends any input report (padded with zeros to the input report length).
  void SendRawInput(std::vector<uint8_t> report);

  // Restart.
  void SetRestartDelayMs(int64_t ms);
  int RestartCount() const;

  // Faults. Reports are counted from now on, set and get alike: the next report is number 0.
  // `count` reports starting with number `first` fail (their transfer returns failure and the
  // mouse does not act on them).
  void FailReports(size_t first, size_t count = 1);
  // Every k-th report from now fails (the k-th, the 2k-th, ...), as above; k < 2 stops.
  void FailEvery(size_t k);
  // Report number `n` pulls the mouse off the bus while it is being transferred; it fails, and
  // so does everything after it until the mouse is plugged in again.
  void UnplugAtReport(size_t n);
  // Each report takes this long (platform clock) before the mouse answers.
  void SetReportDelayMs(uint32_t ms);

  // Log of every report the mouse saw, failed ones included.
  std::vector<ReportRecord> Log() const;
  size_t LogSize() const;
  void ClearLog();
  ProtocolErrors Errors() const;
  void ClearErrors();

 private:
  enum class Pending { None, BlockWrite, Replies };

  bool TakeFault(bool* unplug);
  void Command(const uint8_t* r, bool* restart);
  void Chunk(const uint8_t* r);
  void QueueReplies(int address, int length);
  void KeepChecksums(int address, int count);
  void Restart();

  MouseConfig config_;
  mutable std::mutex mutex_;
  Memory memory_{};
  std::array<uint8_t, 2> identify_{};
  Pending pending_ = Pending::None;
  int writeAddress_ = 0;
  int writeRemaining_ = 0;
  std::deque<std::array<uint8_t, 7>> replies_;
  std::map<uint16_t, uint8_t> registers_;
  std::vector<std::pair<uint16_t, uint8_t>> registerWrites_;
  std::vector<ReportRecord> log_;
  ProtocolErrors errors_;
  int restarts_ = 0;
  uint32_t reportDelayMs_ = 0;
  size_t reportNumber_ = 0;
  size_t failFirst_ = 0;
  size_t failCount_ = 0;
  size_t failEvery_ = 0;
  size_t failEveryFrom_ = 0;
  std::optional<size_t> unplugAt_;
};

// An interface of the same mouse that is not the configuration one (the pointer interface): the
// mouse's ids, 5-byte input reports, no 8-byte feature report; it answers no feature report.
class T402PointerInterface : public platform::simbus::SimulatedDevice {
 public:
  T402PointerInterface();
  uint16_t VendorId() const override { return vendorId_; }
  uint16_t ProductId() const override { return productId_; }
  int FeatureReportLength() const override { return 0; }
  int InputReportLength() const override { return 5; }
  std::string Model() const override { return "T402 pointer"; }
  bool OnSetFeature(const uint8_t*, size_t) override { return false; }
  bool OnGetFeature(uint8_t*, size_t) override { return false; }

 private:
  uint16_t vendorId_;
  uint16_t productId_;
};

}  // namespace sim::t402
