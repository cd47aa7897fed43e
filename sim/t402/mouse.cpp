/*
 * Plays the mouse's side of the feature-report protocol. OnSetFeature passes command reports to
 * Command and data reports to Chunk; a command may open a block write that later chunks fill, or
 * queue replies that OnGetFeature hands out one per report. pending_ tells which kind of transfer
 * is open. mutex_ guards the changing state, while delays, bus calls and input reports happen with
 * it released. The remaining methods let tests inspect memory and logs, press buttons and inject
 * faults.
 */
#include "sim/t402/mouse.h"

#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "productline/device_ids.h"

namespace sim::t402 {
namespace {

constexpr uint8_t kCommandReport = 0x40;
constexpr uint8_t kDataReport = 0x41;
constexpr uint8_t kEventReport = 0x42;

// Sums the bytes modulo 256, then XORs with 0x5A: bytes 0xFF and 0x02 sum to 0x01 and give 0x5B.
uint8_t Checksum(const uint8_t* data, int length) {
  uint8_t sum = 0;
  for (int i = 0; i < length; ++i) sum = static_cast<uint8_t>(sum + data[i]);
  return static_cast<uint8_t>(sum ^ 0x5A);
}

// A report shorter than 8 bytes is padded with zeros, so the log entry has a fixed size.
std::array<uint8_t, 8> Copy8(const uint8_t* report, size_t length) {
  std::array<uint8_t, 8> out{};
  std::memcpy(out.data(), report, std::min<size_t>(length, 8));
  return out;
}

}  // namespace

MouseConfig::MouseConfig() : vendorId(productline::kMakerVendorId), productId(productline::kT402ProductId) {}

T402Mouse::T402Mouse(MouseConfig config) : config_(std::move(config)) {
  memory_ = config_.memory ? *config_.memory : DefaultImage(config_.layout);
  if (config_.identify) {
    identify_ = *config_.identify;
  } else {
    identify_ = config_.layout == Layout::New ? std::array<uint8_t, 2>{0x60, 0x3A} : std::array<uint8_t, 2>{0x50, 0x3A};
  }
}

// ---------------------------------------------------------------------------------------------
// Reports

bool T402Mouse::TakeFault(bool* unplug) {
  // Every report takes a number, failed ones included. The caller must hold mutex_.
  size_t n = reportNumber_++;
  if (unplugAt_ && *unplugAt_ == n) {
    // Cleared so that the unplugging happens once.
    unplugAt_.reset();
    *unplug = true;
    return true;
  }
  // With k = 3 set when the next report is number 10, the remainder must be 2, so reports 12, 15
  // and 18 fail.
  if (failEvery_ >= 2 && n >= failEveryFrom_ && (n - failEveryFrom_) % failEvery_ == failEvery_ - 1) return true;
  return failCount_ > 0 && n >= failFirst_ && n < failFirst_ + failCount_;
}

bool T402Mouse::OnSetFeature(const uint8_t* report, size_t length) {
  uint32_t delay;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    delay = reportDelayMs_;
  }
  // Sleeps without the lock, so tests can still read or change the mouse during the delay.
  if (delay) platform::SleepMs(delay);

  bool unplug = false;
  bool restart = false;
  bool ok = true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ReportRecord record{true, Copy8(report, length), true};
    // Faults are checked first, so a report made to fail changes no memory and adds no protocol
    // error.
    if (TakeFault(&unplug)) {
      record.ok = false;
      ok = false;
    } else if (length < 8) {
      ++errors_.badCommand;
      record.ok = false;
      ok = false;
    } else if (report[0] == kCommandReport) {
      Command(report, &restart);
    } else if (report[0] == kDataReport) {
      Chunk(report);
    } else {
      ++errors_.badCommand;
      record.ok = false;
      ok = false;
    }
    log_.push_back(record);
  }
  // The bus is called only after mutex_ is released, so the mouse does not hold its own lock while
  // the bus works.
  std::string path = BusPath();
  if (unplug) {
    platform::simbus::Unplug(path);
  } else if (restart) {
    int64_t delayMs;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      delayMs = config_.restartDelayMs;
    }
    // In both branches the restart command itself still returns success; only later reports notice
    // that the mouse is gone.
    if (delayMs < 0) {
      platform::simbus::Unplug(path);
    } else {
      platform::simbus::UnplugUntil(path, platform::TickMs() + static_cast<uint64_t>(delayMs));
    }
  }
  return ok;
}

bool T402Mouse::OnGetFeature(uint8_t* report, size_t length) {
  uint32_t delay;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    delay = reportDelayMs_;
  }
  if (delay) platform::SleepMs(delay);

  bool unplug = false;
  bool ok = true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ReportRecord record{false, Copy8(report, length), true};
    if (TakeFault(&unplug)) {
      ok = false;
    } else if (length < 8 || report[0] != kDataReport) {
      ++errors_.badCommand;
      ok = false;
    } else {
      std::array<uint8_t, 7> data{};
      if (pending_ == Pending::Replies && !replies_.empty()) {
        data = replies_.front();
        replies_.pop_front();
        // Going idle with the last reply keeps the next command from counting as an interruption.
        if (replies_.empty()) pending_ = Pending::None;
      } else {
        // A read with no reply due still succeeds and returns seven zeros; only this counter shows
        // it.
        ++errors_.replyWithoutTransfer;
      }
      std::memcpy(report + 1, data.data(), data.size());
      // The record was filled before the answer existed, so it is copied again to log what the
      // host received.
      record.bytes = Copy8(report, length);
    }
    record.ok = ok;
    log_.push_back(record);
  }
  if (unplug) platform::simbus::Unplug(BusPath());
  return ok;
}

void T402Mouse::Command(const uint8_t* r, bool* restart) {
  // The new command wins: the open transfer is dropped and the command is carried out. Bytes that
  // a cut-off block write already stored stay in memory.
  if (pending_ != Pending::None) {
    ++errors_.commandDuringTransfer;
    pending_ = Pending::None;
    replies_.clear();
    writeRemaining_ = 0;
  }
  switch (r[1]) {
    case 0x01: {
      uint16_t reg = static_cast<uint16_t>(r[2] << 8 | r[3]);
      registers_[reg] = r[4];
      registerWrites_.emplace_back(reg, r[4]);
      break;
    }
    case 0x05: {
      // The address is a single byte, so even three bytes from 255 end at 257, well inside the
      // memory. The count limit matches the three data bytes r[4] to r[6].
      int address = r[3];
      int count = r[7];
      if (count < 1 || count > 3) {
        ++errors_.badCommand;
        break;
      }
      for (int i = 0; i < count; ++i) memory_[static_cast<size_t>(address + i)] = r[4 + i];
      KeepChecksums(address, count);
      break;
    }
    case 0x06: {
      int address = r[2] << 8 | r[3];
      int length = r[5];
      if (length == 0) {
        ++errors_.badCommand;
        break;
      }
      QueueReplies(address, length);
      break;
    }
    case 0x07: {
      int address = r[2] << 8 | r[3];
      int length = r[4] << 8 | r[5];
      // An overrun is counted but not refused; Chunk drops the bytes that fall outside the memory.
      if (address + length > kMemorySize) ++errors_.writePastMemory;
      if (length > 0) {
        pending_ = Pending::BlockWrite;
        writeAddress_ = address;
        writeRemaining_ = length;
      }
      break;
    }
    case 0x09: {
      int address = r[2] << 8 | r[3];
      int length = r[4] << 8 | r[5];
      // The length has two bytes here, against one for command 0x06. A zero length queues nothing
      // and, unlike there, counts no error.
      QueueReplies(address, length);
      break;
    }
    case 0x0D: {
      std::array<uint8_t, 7> reply{};
      reply[0] = identify_[0];
      reply[1] = identify_[1];
      replies_.push_back(reply);
      pending_ = Pending::Replies;
      break;
    }
    case 0x0E:
      Restart();
      *restart = true;
      break;
    default:
      ++errors_.badCommand;
      break;
  }
}

void T402Mouse::QueueReplies(int address, int length) {
  if (length <= 0) return;
  if (address + length > kMemorySize) ++errors_.readPastMemory;
  // Rounds up to whole replies: 10 bytes give (10 + 6) / 7 = 2 replies, whose last four bytes lie
  // after the block.
  int chunks = (length + 6) / 7;
  for (int c = 0; c < chunks; ++c) {
    std::array<uint8_t, 7> reply{};
    for (int i = 0; i < 7; ++i) {
      int at = address + 7 * c + i;
      // The last chunk carries the bytes that follow the block; beyond the memory the mouse
      // reads 0xFF.
      reply[static_cast<size_t>(i)] = at < kMemorySize ? memory_[static_cast<size_t>(at)] : 0xFF;
    }
    replies_.push_back(reply);
  }
  pending_ = Pending::Replies;
}

void T402Mouse::Chunk(const uint8_t* r) {
  if (pending_ != Pending::BlockWrite) {
    ++errors_.chunkWithoutTransfer;
    return;
  }
  // The last chunk may be used only in part: with 10 bytes due, the first chunk stores 7 and the
  // second 3.
  int n = std::min(7, writeRemaining_);
  for (int i = 0; i < n; ++i) {
    int at = writeAddress_ + i;
    if (at < kMemorySize) memory_[static_cast<size_t>(at)] = r[1 + i];
  }
  // Both counters advance even when bytes were dropped, so an overlong write still ends after its
  // announced length.
  writeAddress_ += n;
  writeRemaining_ -= n;
  if (writeRemaining_ == 0) pending_ = Pending::None;
}

void T402Mouse::KeepChecksums(int address, int count) {
  // Tests whether the written range overlaps a block. Three bytes at 162 cover 162 to 164, so they
  // touch both blocks and both checksums are renewed.
  auto touches = [&](int first, int last) { return address <= last && address + count - 1 >= first; };
  if (touches(0, 162)) memory_[163] = Checksum(memory_.data(), 163);
  if (touches(164, 190)) memory_[191] = Checksum(memory_.data() + 164, 27);
}

// Ends only the open transfer; memory, registers, log and error counters survive. OnSetFeature
// takes the mouse off the bus afterwards.
void T402Mouse::Restart() {
  ++restarts_;
  pending_ = Pending::None;
  replies_.clear();
  writeRemaining_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Test side

Memory T402Mouse::MemoryImage() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return memory_;
}

uint8_t T402Mouse::Byte(int address) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // at() throws std::out_of_range for an address outside the memory; a negative one becomes a huge
  // index and throws too.
  return memory_.at(static_cast<size_t>(address));
}

std::vector<uint8_t> T402Mouse::Bytes(int address, int length) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<uint8_t> out;
  for (int i = 0; i < length; ++i) out.push_back(memory_.at(static_cast<size_t>(address + i)));
  return out;
}

void T402Mouse::SetMemory(const Memory& memory) {
  std::lock_guard<std::mutex> lock(mutex_);
  memory_ = memory;
}

void T402Mouse::SetBytes(int address, const std::vector<uint8_t>& bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < bytes.size(); ++i) memory_.at(static_cast<size_t>(address) + i) = bytes[i];
}

std::map<uint16_t, uint8_t> T402Mouse::Registers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return registers_;
}

std::vector<std::pair<uint16_t, uint8_t>> T402Mouse::RegisterWrites() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return registerWrites_;
}

void T402Mouse::PressProfileButton() {
  uint8_t profile;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    int profiles = config_.layout == Layout::New ? 2 : 3;
    // The profile is in the low four bits, and the high four are kept. On the old layout, profile
    // 2 wraps to (2 + 1) % 3 = 0.
    profile = static_cast<uint8_t>(((memory_[164] & 0x0F) + 1) % profiles);
    memory_[164] = static_cast<uint8_t>((memory_[164] & 0xF0) | profile);
    memory_[191] = Checksum(memory_.data() + 164, 27);
  }
  SendRawInput({kEventReport, 0x01, profile, 0x00});
}

void T402Mouse::PressDpiButton() {
  uint8_t stage;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Byte 43 holds the stage count less one: 5 means six stages, so stage 5 wraps to 0. The clamp
    // limits larger values to eight stages.
    int stages = std::clamp(memory_[43] + 1, 1, 8);
    stage = static_cast<uint8_t>((memory_[166] + 1) % stages);
    memory_[166] = stage;
    memory_[191] = Checksum(memory_.data() + 164, 27);
  }
  SendRawInput({kEventReport, 0x02, stage, 0x00});
}

void T402Mouse::SendRawInput(std::vector<uint8_t> report) {
  // Only pads; a longer report is passed on at its full length.
  if (report.size() < static_cast<size_t>(config_.inputReportLength)) {
    report.resize(static_cast<size_t>(config_.inputReportLength), 0);
  }
  SendInputReport(report);
}

void T402Mouse::SetRestartDelayMs(int64_t ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  config_.restartDelayMs = ms;
}

int T402Mouse::RestartCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return restarts_;
}

void T402Mouse::FailReports(size_t first, size_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Stored as an absolute number: after 20 reports, first = 10 makes report 30 the first to fail.
  // A new call replaces the earlier range.
  failFirst_ = reportNumber_ + first;
  failCount_ = count;
}

void T402Mouse::FailEvery(size_t k) {
  std::lock_guard<std::mutex> lock(mutex_);
  failEvery_ = k >= 2 ? k : 0;
  failEveryFrom_ = reportNumber_;
}

void T402Mouse::UnplugAtReport(size_t n) {
  std::lock_guard<std::mutex> lock(mutex_);
  unplugAt_ = reportNumber_ + n;
}

void T402Mouse::SetReportDelayMs(uint32_t ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  reportDelayMs_ = ms;
}

std::vector<ReportRecord> T402Mouse::Log() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

size_t T402Mouse::LogSize() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_.size();
}

void T402Mouse::ClearLog() {
  // The report numbering goes on, so faults already set still strike at the same reports.
  std::lock_guard<std::mutex> lock(mutex_);
  log_.clear();
}

ProtocolErrors T402Mouse::Errors() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return errors_;
}

void T402Mouse::ClearErrors() {
  std::lock_guard<std::mutex> lock(mutex_);
  errors_ = ProtocolErrors();
}

// Takes the default ids directly, so it does not follow a T402Mouse whose config changes them.
T402PointerInterface::T402PointerInterface()
    : vendorId_(productline::kMakerVendorId), productId_(productline::kT402ProductId) {}

}  // namespace sim::t402
