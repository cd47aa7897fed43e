/*
 * Keeps a copy of the mouse's memory between the callers and the transport: ReadAll fills and
 * decodes it, the getters of settings answer from it, and the setters change it and send the bytes
 * on. One mutex guards the copy, the decoded fields, the callbacks and the transport, and exported
 * calls take it through Scope. A watcher thread waits for event reports, rereads the profile and
 * stage bytes and calls back with the lock released. Operations that restart the mouse make one
 * attempt to reopen it; SetResetCallBack then repeats the attempt until it succeeds or gives up.
 */
#include "devicelib/device.h"

#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "platform/thread.h"

namespace t402 {

using platform::hid::Status;

namespace {

constexpr int kRestartDelayMs = 500;
constexpr int kReconnectDelayMs = 1000;
// With one delay before the first attempt and one after each failure, a mouse that does not return
// costs at least 51 seconds of waiting: 1 + 50 x 1.
constexpr int kReconnectAttempts = 50;
constexpr int kEventSettleMs = 200;
// Keeps the watcher from spinning when reads fail at once.
constexpr int kFailedReadPauseMs = 50;
// The profile byte a key write switches the mouse to for a moment, so that it takes the new tables.
constexpr uint8_t kProfileSwitchByte = 0x0F;

// Register numbers for WriteRegister, not memory addresses for WriteBytes or BlockWrite.
constexpr uint16_t kRegisterBreathByte8 = 0x07C4;
constexpr uint16_t kRegisterBreathByte9 = 0x07C5;
constexpr uint16_t kRegisterLedRefresh = 0x079F;
constexpr uint16_t kRegisterLedPower = 0x0692;
constexpr uint16_t kRegisterLedApply = 0x05DD;

// Folds every failure into -1. ReadAll returns its Result unfolded, so damaged data stays
// distinguishable from a failed transfer.
int ToExport(Result r) { return r == kOk ? 0 : -1; }

// Keeps the low eight bits: 0x1234 gives 0x34, and shifted right by 8 first it gives 0x12. Larger
// or negative values are cut without an error.
uint8_t Low(int v) { return static_cast<uint8_t>(v & 0xFF); }

// Collects the results of a sequence of transfers: the first failure is the sequence's result.
class Outcome {
 public:
  // Returns the result just added, not the collected one. Adding a failure does not stop the
  // sequence; the caller's later transfers still run.
  Result Add(Result r) {
    if (result_ == kOk) result_ = r;
    return r;
  }
  Result result() const { return result_; }

 private:
  Result result_ = kOk;
};

}  // namespace

// The watcher of one open: its input handle and its stop flag.
struct Device::Watcher {
  std::shared_ptr<platform::hid::Device> input;
  int reportLength = 0;
  // Set under the object's lock by StopWatcherLocked and read by the loop, also without the lock,
  // hence atomic.
  std::atomic<bool> stop{false};
  // Set by the loop as it exits. It lets StartWatcherLocked replace a watcher that ended by
  // itself, for example because its handle was closed.
  std::atomic<bool> ended{false};
};

// Holds the object's lock for one exported operation; once the lock is released it joins the
// watcher threads that the operation stopped.
class Device::Scope {
 public:
  explicit Scope(Device& device) : device_(device), lock_(device.mutex_) {}
  ~Scope() {
    std::vector<std::thread> stopped;
    // The list is taken while the lock is still held, but the joins come after the unlock: a
    // stopped watcher may be waiting for this same mutex, and joining it with the lock held would
    // deadlock.
    stopped.swap(device_.retired_);
    lock_.unlock();
    for (auto& t : stopped) {
      if (!t.joinable()) continue;
      // A callback that reopens the mouse runs on the watcher it stops: that thread ends itself.
      if (t.get_id() == std::this_thread::get_id()) {
        t.detach();
      } else {
        t.join();
      }
    }
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  Device& device_;
  std::unique_lock<std::mutex> lock_;
};

// The static is created on first use, and the language makes that safe when several threads call
// at once.
Device& Device::Instance() {
  static Device device;
  return device;
}

// Buffers for both layouts are sized up front, because the layout is known only once a mouse has
// been identified. MacroAreaCopy and FireMacroCopy choose between them on each call.
Device::Device(const ModelMaps& maps) : maps_(maps) {
  copy_.fireMacrosNew.assign(static_cast<size_t>(maps.newLayout.fireMacros.length), 0);
  copy_.fireMacrosOld.assign(static_cast<size_t>(maps.oldLayout.fireMacros.length), 0);
  copy_.macroAreaNew.assign(static_cast<size_t>(maps.newLayout.macroArea.length), 0);
  copy_.macroAreaOld.assign(static_cast<size_t>(maps.oldLayout.macroArea.length), 0);
}

Device::~Device() {
  // The scope ends before the members are destroyed, so the watcher stopped below is joined while
  // the object it uses still exists.
  Scope scope(*this);
  StopWatcherLocked();
  transport_.Close();
}

// ---------------------------------------------------------------------------------------------
// Opening, watcher, restart

Result Device::OpenLocked(int vid, int pid, int fireTab, bool byCaller) {
  // The ids are stored before the search, so that later attempts look for the same mouse even if
  // this one fails.
  vid_ = vid;
  pid_ = pid;
  // The old watcher reads from the handle of the previous open, so it is stopped before the
  // transport looks for the mouse again.
  StopWatcherLocked();
  if (!transport_.FindDevice(static_cast<uint16_t>(vid & 0xFFFF), static_cast<uint16_t>(pid & 0xFFFF))) {
    // A failed open by the caller drops the wish for a watcher. Failed attempts after a restart
    // keep it, so the watcher starts once the mouse is back.
    if (byCaller) watcherWanted_ = false;
    return kHidFailure;
  }
  Result r = transport_.Identify();
  fireTab_ = fireTab;
  if (r == kOk && watcherWanted_) StartWatcherLocked();
  return r;
}

int Device::Init(int vid, int pid, int fireTab) {
  Scope scope(*this);
  return ToExport(OpenLocked(vid, pid, fireTab, true));
}

// Does nothing while a watcher is running, so it may be called repeatedly. A watcher that ended by
// itself is retired first, because assigning to a std::thread that is still joinable terminates
// the program.
void Device::StartWatcherLocked() {
  if (watcher_ && !watcher_->ended.load()) return;
  StopWatcherLocked();
  std::shared_ptr<platform::hid::Device> input = transport_.InputHandle();
  // Without an input handle there are no change events, but the open itself still counts as
  // successful.
  if (!input) return;
  watcher_ = std::make_shared<Watcher>();
  watcher_->input = std::move(input);
  watcher_->reportLength = std::max(transport_.InputReportLength(), kReportLength);
  watcherThread_ = platform::StartThread(&Device::WatcherLoop, this, watcher_);
}

// Asks the watcher to stop without waiting for it; the thread moves to retired_, and the Scope of
// the running operation joins it. Calling this with no watcher is harmless.
void Device::StopWatcherLocked() {
  if (watcher_) {
    // The flag is set before the cancel, so that the read that the cancel wakes finds it set and
    // the loop ends.
    watcher_->stop.store(true);
    watcher_->input->Cancel();
    watcher_.reset();
  }
  if (watcherThread_.joinable()) retired_.push_back(std::move(watcherThread_));
}

// Blocks in ReadInput until a report arrives, rereads the mouse's state under the lock and calls
// the caller back outside it. It ends when it is told to stop or when its handle can no longer be
// read.
void Device::WatcherLoop(const std::shared_ptr<Watcher>& watcher) {
  std::vector<uint8_t> report(static_cast<size_t>(watcher->reportLength));
  while (!watcher->stop.load()) {
    size_t received = 0;
    Status status = watcher->input->ReadInput(report.data(), report.size(), &received, -1);
    // The read can wait for a long time, and stop may have been set meanwhile.
    if (watcher->stop.load()) break;
    // A handle that was cancelled or whose device is gone never reads again.
    if (status == Status::Cancelled || status == Status::Closed) break;
    if (status != Status::Ok) {
      platform::SleepMs(kFailedReadPauseMs);
      continue;
    }
    // The length test comes first because bytes 0 and 3 are read after it. Other reports on this
    // handle are skipped.
    if (received < 4 || report[0] != kEventReport || report[3] != 0x00) continue;

    // The pause is taken before the lock, so other calls are not held up by it.
    platform::SleepMs(kEventSettleMs);
    DeviceEventCallBack callback = nullptr;
    void* user = nullptr;
    int keyMode = 0;
    int stage = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Checked again because a stop may have come during the pause. Stops are made under the
      // lock, so from here until the release the transport still belongs to this watcher's open.
      if (watcher->stop.load()) break;
      uint8_t profileBytes[kChunkLength];
      uint8_t stageBytes[kChunkLength];
      if (transport_.BlockRead(kKeyModeAddress, kChunkLength, profileBytes) != kOk ||
          transport_.BlockRead(kCurrentStageAddress, kChunkLength, stageBytes) != kOk) {
        continue;  // nothing trustworthy to report
      }
      // Keep the copy in step with the mouse, so that a later write of block B does not undo
      // the change made with the mouse's buttons.
      copy_.blockB[0] = profileBytes[0];
      copy_.blockB[kCurrentStageAddress - kBlockB.address] = stageBytes[0];
      // The profile byte holds two values: 0xF1 splits into key mode 1 and flags 0x0F.
      keyMode_ = profileBytes[0] & 0x0F;
      profileFlags_ = profileBytes[0] >> 4;
      currentStage_ = stageBytes[0];
      keyMode = keyMode_;
      // The mouse counts stages from 0 and the callback from 1, so a stored 2 is reported as 3.
      stage = stageBytes[0] + 1;
      // Callback and user word are taken together under the lock, so they belong to the same
      // registration.
      callback = changeCallback_;
      user = userWord_;
    }
    // The lock is released here, so the callback may call back into the library without
    // deadlocking.
    if (callback) callback(&keyMode, &stage, user);
  }
  watcher->ended.store(true);
}

// Returns the result of the restart command alone. The reopen is a first try whose failure is not
// reported, since the mouse may still be starting; SetResetCallBack goes on trying. The lock is
// held throughout, so other calls wait for at least the restart delay.
Result Device::RestartLocked() {
  // Remembers that a watcher was wanted. The "or" keeps this across several restarts in a row,
  // even if watcherWanted_ was cleared in between.
  resumeWatcherAfterRestart_ = resumeWatcherAfterRestart_ || watcherWanted_;
  platform::SleepMs(kRestartDelayMs);
  Result r = transport_.SendCommand(kRestart);
  OpenLocked(vid_, pid_, fireTab_, false);
  return r;
}

// A null callback turns the notices off; a running watcher still keeps the copy in step.
int Device::SetCallBack(DeviceEventCallBack callback, void* user) {
  Scope scope(*this);
  changeCallback_ = callback;
  userWord_ = user;
  return 0;
}

// Blocks the caller until the mouse is open again or the attempts run out. It returns 0 in both
// cases; a failure is told only through the callback's argument.
int Device::SetResetCallBack(DeviceResetCallBack callback, void* user) {
  {
    Scope scope(*this);
    resetCallback_ = callback;
    userWord_ = user;
  }
  platform::SleepMs(kReconnectDelayMs);
  bool opened = false;
  for (int attempt = 0; attempt < kReconnectAttempts && !opened; ++attempt) {
    {
      // One scope per attempt: the lock is free during the pauses, and threads retired by an
      // attempt are joined before the next one.
      Scope scope(*this);
      opened = OpenLocked(vid_, pid_, fireTab_, false) == kOk;
      if (opened && resumeWatcherAfterRestart_) {
        watcherWanted_ = true;
        // Has no effect if OpenLocked already started the watcher; it matters when the wish for
        // one had been dropped.
        StartWatcherLocked();
      }
    }
    if (!opened) platform::SleepMs(kReconnectDelayMs);
  }
  DeviceResetCallBack resetCallback;
  void* userWord;
  {
    Scope scope(*this);
    // Cleared whether or not the mouse came back, so that this restart's wish does not carry over
    // to a later one.
    resumeWatcherAfterRestart_ = false;
    resetCallback = resetCallback_;
    userWord = userWord_;
  }
  int failed = opened ? 0 : 1;
  if (resetCallback) resetCallback(&failed, userWord);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Full read and whole images

Result Device::ReadAll(int* isNewLayout) {
  Scope scope(*this);
  std::array<uint8_t, kMemorySize> image{};
  // The transfer goes into a local image, so a failed read leaves the copy and the decoded fields
  // untouched.
  Result r = transport_.BlockRead(0, kMemorySize, image.data());
  if (isNewLayout) *isNewLayout = transport_.NewLayout() ? 1 : 0;
  // A failed read leaves stale bytes behind; judging them would call a passing transfer error
  // damaged data.
  if (r != kOk) return r;
  copy_.readBuffer = image;
  const uint8_t* m = image.data();
  const bool newLayout = transport_.NewLayout();

  // Copies a block and then checks it in place. A mismatch returns before any decoding, so the
  // decoded fields keep their earlier values.
  auto take = [m](Region region, uint8_t* into) {
    std::memcpy(into, m + region.address, static_cast<size_t>(region.length));
    return ChecksumMatches(into, static_cast<size_t>(region.length));
  };
  if (!take(kBlockA, copy_.blockA.data())) return kDamagedData;
  if (!take(kBlockB, copy_.blockB.data())) return kDamagedData;
  if (!take(kKeyTable[0], copy_.keyTables[0].data())) return kDamagedData;
  if (!take(kKeyTable[1], copy_.keyTables[1].data())) return kDamagedData;
  // The third key table is read on the old layout only, matching the two or three tables that
  // SetKey writes.
  if (!newLayout && !take(kKeyTable[2], copy_.keyTables[2].data())) return kDamagedData;

  const LayoutMap& map = maps_.Of(newLayout);
  auto copyRegion = [m](Region region, uint8_t* into) {
    std::memcpy(into, m + region.address, static_cast<size_t>(region.length));
  };
  copyRegion(map.fireKeys, copy_.fireKeys.data());
  copyRegion(map.macroArea, MacroAreaCopy());
  copyRegion(map.fireMacros, FireMacroCopy());
  copyRegion(kLedRecord, copy_.ledRecord.data());
  if (newLayout) {
    copyRegion(kLedStrip, copy_.ledStrip.data());
    copyRegion(kLedMode, copy_.ledMode.data());
  }

  const auto& a = copy_.blockA;
  const auto& b = copy_.blockB;
  // The ids are stored high byte first: 0x12 followed by 0x34 gives 0x1234.
  vid_ = a[kVidAddress] << 8 | a[kVidAddress + 1];
  pid_ = a[kPidAddress] << 8 | a[kPidAddress + 1];
  // One byte holds two stages, the even one in the low half. With k = 1, a byte of 0x52 gives
  // stage 2 the value 2 and stage 3 the value 5.
  for (int k = 0; k < kCpiStages / 2; ++k) {
    cpiValue_[2 * k] = a[kCpiValueAddress + k] & 0x0F;
    cpiValue_[2 * k + 1] = a[kCpiValueAddress + k] >> 4;
  }
  currentStage_ = b[kCurrentStageAddress - kBlockB.address];
  cpiCountMinusOne_ = a[kCpiCountAddress];
  std::memcpy(productString_.data(), a.data() + kProductStringAddress, kProductStringLength);
  // Effect and rate are stored counted down: a low half of 3 gives effect 6, and a rate byte of 2
  // gives rate 5. SetBreathRate applies the same subtraction the other way.
  breathEffect_ = 9 - (copy_.ledRecord[9] & 0x0F);
  breathRate_ = 7 - copy_.ledRecord[8];
  breathFlag_ = (copy_.ledRecord[9] & 0x80) ? 1 : 0;
  // The rate code sits in bits 4 and 5, so 0x20 gives 2; the rotation code sits in bits 6 and 7 of
  // its own byte.
  reportRate_ = (a[kReportRateAddress] >> 4) & 0x03;
  rotation_ = RotationFromCode(a[kRotationAddress] >> 6);
  keyMode_ = b[0] & 0x0F;
  profileFlags_ = b[0] >> 4;
  breathMode_ = b[kBreathModeAddress - kBlockB.address] & 0x0F;

  // The area's address is passed along so that the records can carry addresses in the mouse's
  // memory rather than offsets into the copy.
  macros_ = ParseMacroArea(MacroAreaCopy(), map.macroArea.length, map.macroArea.address);

  // Set only after a complete read, so the watcher starts with a filled copy to update. From now
  // on a reopen starts a watcher again.
  watcherWanted_ = true;
  StartWatcherLocked();
  return kOk;
}

// Reads from the mouse, not from the copy. The caller's buffer needs kMemorySize bytes and is
// written only after the whole transfer has succeeded.
int Device::SaveImage(unsigned char* image) {
  if (!image) return -1;
  Scope scope(*this);
  std::array<uint8_t, kMemorySize> buffer{};
  Result r = transport_.BlockRead(0, kMemorySize, buffer.data());
  if (r != kOk) return -1;
  copy_.readBuffer = buffer;
  std::memcpy(image, buffer.data(), kMemorySize);
  return 0;
}

// Writes a whole image and restarts the mouse. The copy and the decoded fields keep their old
// contents, so a ReadAll has to follow before the getters show the new image.
int Device::WriteImage(const unsigned char* image, int skipCheck) {
  if (!image) return -1;
  Scope scope(*this);
  std::array<uint8_t, kMemorySize> buffer;
  std::memcpy(buffer.data(), image, kMemorySize);
  // Only the low byte of skipCheck counts: 0x100 still has the image checked, 1 does not.
  if ((skipCheck & 0xFF) == 0 && ValidateImage(buffer.data(), transport_.NewLayout())) return -1;
  Outcome outcome;
  outcome.Add(transport_.BlockWrite(0, kMemorySize, buffer.data()));
  outcome.Add(RestartLocked());
  return ToExport(outcome.result());
}

int Device::GetDataByAddress(int* value, int address) {
  if (!value || address < 0 || address >= kMemorySize) return -1;
  Scope scope(*this);
  if (!transport_.HasFeatureHandle()) return -1;
  uint8_t bytes[6] = {};
  // Asks for six bytes but delivers the first. Near the end of the memory the request is
  // shortened: two bytes before the end, two are read.
  Result r = transport_.BlockRead(address, std::min(6, kMemorySize - address), bytes);
  if (r != kOk) return -1;
  *value = bytes[0];
  return 0;
}

// Waits without a time limit for the next input report and hands over its first four bytes.
int Device::GetChangeData(int* data) {
  if (!data) return -1;
  std::shared_ptr<platform::hid::Device> input;
  int length = 0;
  {
    Scope scope(*this);
    // The shared pointer keeps the handle object alive after the lock is released, even if the
    // mouse is reopened during the wait.
    input = transport_.InputHandle();
    length = transport_.InputReportLength();
  }
  if (!input) return -1;
  // The read waits for the mouse, so it runs outside the lock.
  std::vector<uint8_t> report(static_cast<size_t>(std::max(length, 4)));
  size_t received = 0;
  if (input->ReadInput(report.data(), report.size(), &received, -1) != Status::Ok) return -1;
  // The four bytes are copied in memory order, so on a little-endian machine the report's first
  // byte becomes the lowest byte of the int. The buffer has at least four bytes, whatever length
  // the transport gave.
  std::memcpy(data, report.data(), 4);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Block writes from the copy

Result Device::WriteBackByte(int address, uint8_t value) {
  // Used for the second half of a switch away and back, where a lost write would leave the mouse
  // on the wrong stage or profile. That is why it resends where other single writes do not;
  // without a handle no resend could help, so it stops at once.
  Result r = transport_.WriteBytes(address, value, 0, 0, 1);
  for (int resend = 0; r != kOk && r != kNoHandle && resend < kChunkResends; ++resend) {
    r = transport_.WriteBytes(address, value, 0, 0, 1);
  }
  return r;
}

// The checksum is renewed in the copy first, because ReadAll rejects a block whose sum does not
// match. The block also carries along earlier changes made to the copy.
Result Device::WriteBlockA() {
  RefreshChecksum(copy_.blockA.data(), copy_.blockA.size());
  return transport_.BlockWrite(kBlockA.address, kBlockA.length, copy_.blockA.data());
}

Result Device::WriteBlockB() {
  RefreshChecksum(copy_.blockB.data(), copy_.blockB.size());
  return transport_.BlockWrite(kBlockB.address, kBlockB.length, copy_.blockB.data());
}

Result Device::WriteLedRecord() {
  // This record has its own rule: byte 15 is the checksum of bytes 8 to 14, and the first eight
  // bytes are not part of it.
  copy_.ledRecord[15] = Checksum(copy_.ledRecord.data() + 8, 7);
  return transport_.BlockWrite(kLedRecord.address, kLedRecord.length, copy_.ledRecord.data());
}

// The choice follows the layout of the mouse that is open now, so use the pointer under the lock
// and do not keep it across an open.
uint8_t* Device::MacroAreaCopy() {
  return transport_.NewLayout() ? copy_.macroAreaNew.data() : copy_.macroAreaOld.data();
}

uint8_t* Device::FireMacroCopy() {
  return transport_.NewLayout() ? copy_.fireMacrosNew.data() : copy_.fireMacrosOld.data();
}

// ---------------------------------------------------------------------------------------------
// Identity

int Device::GetVid(int* vid) {
  if (!vid) return -1;
  Scope scope(*this);
  *vid = vid_;
  return 0;
}

int Device::GetPid(int* pid) {
  if (!pid) return -1;
  Scope scope(*this);
  *pid = pid_;
  return 0;
}

// The new id also becomes the one that a later restart searches for, as RestartLocked reopens with
// vid_. SetPid does the same with pid_.
int Device::SetVid(int vid) {
  Scope scope(*this);
  vid_ = vid;
  copy_.blockA[kVidAddress] = Low(vid >> 8);
  copy_.blockA[kVidAddress + 1] = Low(vid);
  return ToExport(transport_.WriteBytes(kVidAddress, Low(vid >> 8), Low(vid), 0, 2));
}

int Device::SetPid(int pid) {
  Scope scope(*this);
  pid_ = pid;
  copy_.blockA[kPidAddress] = Low(pid >> 8);
  copy_.blockA[kPidAddress + 1] = Low(pid);
  return ToExport(transport_.WriteBytes(kPidAddress, Low(pid >> 8), Low(pid), 0, 2));
}

// The buffer needs kProductStringLength + 1 bytes: a name that fills the field has no terminator
// of its own, so one is appended.
int Device::GetProductString(char* text) {
  if (!text) return -1;
  Scope scope(*this);
  std::memcpy(text, productString_.data(), kProductStringLength);
  text[kProductStringLength] = '\0';
  return 0;
}

int Device::SetProductString(const char* text) {
  if (!text) return -1;
  Scope scope(*this);
  // A longer name is cut at the field's length without an error.
  size_t length = strnlen(text, kProductStringLength);
  // Clearing first leaves no tail of a longer earlier name behind a shorter new one.
  productString_.fill(0);
  std::memcpy(productString_.data(), text, length);
  uint8_t* a = copy_.blockA.data();
  std::memcpy(a + kProductStringAddress, productString_.data(), kProductStringLength);
  Outcome outcome;
  // A single write carries at most three bytes here, so the sixteen go out as five triples at
  // offsets 0, 3, 6, 9 and 12, followed by the byte at offset 15.
  for (int at = kProductStringAddress; at < kProductStringAddress + 15; at += 3) {
    outcome.Add(transport_.WriteBytes(at, a[at], a[at + 1], a[at + 2], 3));
  }
  int last = kProductStringAddress + 15;
  outcome.Add(transport_.WriteBytes(last, a[last], 0, 0, 1));
  return ToExport(outcome.result());
}

// ---------------------------------------------------------------------------------------------
// CPI stages and colours

int Device::GetCpiCount(int* count) {
  if (!count) return -1;
  Scope scope(*this);
  *count = cpiCountMinusOne_ + 1;
  return 0;
}

// Zero and negative counts are refused, while counts above kCpiStages are lowered to it. The mouse
// stores the count minus one, so 4 stages are sent as 3.
int Device::SetCpiCount(int count) {
  if (count <= 0) return -1;
  Scope scope(*this);
  count = std::min(count, kCpiStages);
  cpiCountMinusOne_ = count - 1;
  copy_.blockA[kCpiCountAddress] = Low(count - 1);
  return ToExport(transport_.WriteBytes(kCpiCountAddress, Low(count - 1), 0, 0, 1));
}

int Device::GetCurrentStage(int* stage) {
  if (!stage) return -1;
  Scope scope(*this);
  *stage = currentStage_ + 1;
  return 0;
}

// Stages count from 1 here but from 0 in the CPI value and colour calls; stage 1 is stored as 0.
int Device::SetCurrentStage(int stage) {
  if (stage < 1 || stage > kCpiStages) return -1;
  Scope scope(*this);
  currentStage_ = stage - 1;
  copy_.blockB[kCurrentStageAddress - kBlockB.address] = Low(stage - 1);
  return ToExport(transport_.WriteBytes(kCurrentStageAddress, Low(stage - 1), 0, 0, 1));
}

// A stage outside the range gives the value 0 and still returns success.
int Device::GetCpiValue(int stage, int* value) {
  if (!value) return -1;
  Scope scope(*this);
  *value = (stage >= 0 && stage < kCpiStages) ? cpiValue_[static_cast<size_t>(stage)] : 0;
  return 0;
}

int Device::SetCpiValue(int stage, int value) {
  // A stage value has four bits; a larger one would spill into the neighbouring stage.
  if (stage < 0 || stage >= kCpiStages || value < 0 || value > 0x0F) return -1;
  Scope scope(*this);
  cpiValue_[static_cast<size_t>(stage)] = value;
  const int k = stage / 2;
  const size_t pair = static_cast<size_t>(k) * 2;  // the pair's first stage keeps the low four bits
  // Rebuilds the byte shared by two stages. Setting stage 5 to 7 while stage 4 holds 2 gives k =
  // 2, pair = 4 and the byte 0x72.
  uint8_t byte = Low(cpiValue_[pair + 1] * 16 + cpiValue_[pair]);
  copy_.blockA[kCpiValueAddress + static_cast<size_t>(k)] = byte;
  Outcome outcome;
  outcome.Add(transport_.WriteBytes(kCpiValueAddress + k, byte, 0, 0, 1));
  // The mouse takes the new value when its current stage is switched away and back.
  int neighbour = currentStage_ == 0 ? 1 : currentStage_ - 1;
  outcome.Add(transport_.WriteBytes(kCurrentStageAddress, Low(neighbour), 0, 0, 1));
  outcome.Add(WriteBackByte(kCurrentStageAddress, Low(currentStage_)));
  return ToExport(outcome.result());
}

int Device::GetCpiColor(int stage, unsigned char* r, unsigned char* g, unsigned char* b) {
  if (stage < 0 || stage >= kCpiStages || !r || !g || !b) return -1;
  Scope scope(*this);
  const uint8_t* c = copy_.blockA.data() + kCpiColorAddress + 3 * stage;
  *r = c[0];
  *g = c[1];
  *b = c[2];
  return 0;
}

int Device::SetCpiColor(int stage, int r, int g, int b) {
  if (stage < 0 || stage >= kCpiStages) return -1;
  Scope scope(*this);
  int at = kCpiColorAddress + 3 * stage;
  uint8_t* c = copy_.blockA.data() + at;
  c[0] = Low(r);
  c[1] = Low(g);
  c[2] = Low(b);
  Outcome outcome;
  outcome.Add(transport_.WriteBytes(at, c[0], c[1], c[2], 3));
  // The colour has already been sent by itself; the whole block follows so that its checksum in
  // the mouse fits the new bytes.
  outcome.Add(WriteBlockA());
  return ToExport(outcome.result());
}

// Colours count from 1, and a number above the last is taken as the last. Colour 1 lies at offset
// 0, colour 3 at offset 6.
int Device::GetUserColor(int n, unsigned char* r, unsigned char* g, unsigned char* b) {
  if (n < 1 || !r || !g || !b) return -1;
  Scope scope(*this);
  n = std::min(n, kUserColors);
  const uint8_t* c = copy_.blockA.data() + kUserColorAddress + 3 * (n - 1);
  *r = c[0];
  *g = c[1];
  *b = c[2];
  return 0;
}

int Device::SetUserColor(int n, int r, int g, int b) {
  if (n < 1) return -1;
  Scope scope(*this);
  n = std::min(n, kUserColors);
  int at = kUserColorAddress + 3 * (n - 1);
  uint8_t* c = copy_.blockA.data() + at;
  c[0] = Low(r);
  c[1] = Low(g);
  c[2] = Low(b);
  for (int i = 0; i < 3; ++i) {
    // Stops at the first failed byte, unlike the sequences that use Outcome; the copy already
    // holds the new colour by then.
    if (transport_.WriteBytes(at + i, c[i], 0, 0, 1) != kOk) return -1;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Report rate, rotation, key mode

int Device::GetReportRate(int* code) {
  if (!code) return -1;
  Scope scope(*this);
  *code = reportRate_;
  return 0;
}

int Device::SetReportRate(int code) {
  if (code < 0 || code > 3) return -1;
  Scope scope(*this);
  // A write that fails leaves the copy as it was. After the restart the program reads the rate
  // back from the copy and does not send again a rate it shows as set, so a copy that took the new
  // rate without the mouse would keep that rate from reaching the mouse.
  const int rateBefore = reportRate_;
  const auto blockBefore = copy_.blockA;
  reportRate_ = code;
  uint8_t* a = copy_.blockA.data();
  // Replaces bits 4 and 5 and keeps the rest: 0x8F with code 2 becomes 0xAF. In the other byte,
  // bit 3 is set for codes 1 to 3 and cleared for code 0.
  a[kReportRateAddress] = Low((a[kReportRateAddress] & ~0x30) | (code << 4));
  a[kReportRateFlagAddress] = Low(code != 0 ? (a[kReportRateFlagAddress] | 0x08) : (a[kReportRateFlagAddress] & ~0x08));
  RefreshChecksum(a, kBlockA.length);
  Outcome outcome;
  outcome.Add(transport_.WriteBytes(kReportRateAddress, a[kReportRateAddress], 0, 0, 1));
  outcome.Add(transport_.WriteBytes(kReportRateFlagAddress, a[kReportRateFlagAddress], 0, 0, 1));
  // The restart command counts too: if it fails, the rate and block A are rolled back as after a
  // failed write.
  outcome.Add(RestartLocked());
  if (outcome.result() != kOk) {
    reportRate_ = rateBefore;
    copy_.blockA = blockBefore;
  }
  return ToExport(outcome.result());
}

int Device::GetRotation(int* degrees) {
  if (!degrees) return -1;
  Scope scope(*this);
  *degrees = rotation_;
  return 0;
}

int Device::SetRotation(int degrees) {
  Scope scope(*this);
  int code = RotationCode(degrees);
  rotation_ = degrees;
  uint8_t* a = copy_.blockA.data();
  // The low six bits belong to other settings and are kept: 0x15 with code 2 becomes 0x95.
  a[kRotationAddress] = Low((a[kRotationAddress] & 0x3F) | (code << 6));
  return ToExport(transport_.WriteBytes(kRotationAddress, a[kRotationAddress], 0, 0, 1));
}

int Device::GetKeyMode(int* mode) {
  if (!mode) return -1;
  Scope scope(*this);
  *mode = keyMode_;
  return 0;
}

// Mode 0 leaves the group and the profile byte at zero; modes 1 and 2 fill in their own values.
// The group goes out before the profile byte.
int Device::SetKeyMode(int mode) {
  if (mode < 0 || mode > 2) return -1;
  Scope scope(*this);
  keyMode_ = mode;
  uint8_t group[4] = {0x00, 0x00, 0x00, 0x00};
  uint8_t profileByte = 0x00;
  if (mode == 1) {
    group[0] = 0x04;
    group[1] = 0x0F;
    group[3] = 0x18;
    // With fireTab_ set the upper half is fixed at 0x0F; otherwise the flags last read are kept,
    // so flags 3 give 0x31.
    profileByte = fireTab_ != 0 ? 0xF1 : Low(profileFlags_ * 16 + 1);
  } else if (mode == 2) {
    profileByte = 0xF2;
  }
  Outcome outcome;
  for (int i = 0; i < 4; ++i) {
    // The group starts at the LED power byte, and its first value has bit 7 clear in all three
    // modes, so GetLedPower gives 0 after a mode change.
    copy_.blockB[kLedPowerAddress - kBlockB.address + static_cast<size_t>(i)] = group[i];
    outcome.Add(transport_.WriteBytes(kLedPowerAddress + i, group[i], 0, 0, 1));
  }
  copy_.blockB[0] = profileByte;
  outcome.Add(transport_.WriteBytes(kKeyModeAddress, profileByte, 0, 0, 1));
  return ToExport(outcome.result());
}

// ---------------------------------------------------------------------------------------------
// Key tables

int Device::GetKey(int table, int key, unsigned char* b0, unsigned char* b1, unsigned char* b2, unsigned char* b3) {
  if (table < 1 || table > 3 || key < 1 || key > kKeysPerTable || !b0 || !b1 || !b2 || !b3) return -1;
  Scope scope(*this);
  // Tables and keys count from 1, with four bytes per key: key 3 starts at offset 8.
  const uint8_t* k = copy_.keyTables[static_cast<size_t>(table - 1)].data() + 4 * (key - 1);
  *b0 = k[0];
  *b1 = k[1];
  *b2 = k[2];
  *b3 = k[3];
  return 0;
}

// Changes one key in the copy, then writes the layout's tables as one block and switches the
// profile byte away and back.
int Device::SetKey(int table, int key, int b0, int b1, int b2, int b3) {
  if (table < 1 || table > 3 || key < 1 || key > kKeysPerTable) return -1;
  Scope scope(*this);
  uint8_t* k = copy_.keyTables[static_cast<size_t>(table - 1)].data() + 4 * (key - 1);
  k[0] = Low(b0);
  k[1] = Low(b1);
  k[2] = Low(b2);
  k[3] = Low(b3);
  const bool newLayout = transport_.NewLayout();
  const int tables = newLayout ? 2 : 3;
  std::array<uint8_t, 3 * kKeyTableLength> block{};
  for (int t = 0; t < tables; ++t) {
    auto& tableCopy = copy_.keyTables[static_cast<size_t>(t)];
    // The tables go out together, so each gets a valid checksum, not just the one that changed.
    RefreshChecksum(tableCopy.data(), tableCopy.size());
    std::memcpy(block.data() + t * kKeyTableLength, tableCopy.data(), kKeyTableLength);
  }
  Outcome outcome;
  outcome.Add(transport_.BlockWrite(kKeyTable[0].address, tables * kKeyTableLength, block.data()));
  // The mouse takes the new tables when its profile byte changes; the byte to restore is the one
  // the mouse holds now, read back first.
  std::array<uint8_t, 28> readBack{};
  Result r = transport_.ReadBack(kBlockB.address, kBlockB.length, readBack.data());
  // Without the read there is no known byte to restore, so the switch is not started at all.
  if (r != kOk) {
    outcome.Add(r);
    return ToExport(outcome.result());
  }
  // 0x0F is no profile: it is the switch of an earlier key write whose way back was lost. The
  // profile byte the library knew goes back instead.
  if (readBack[0] == kProfileSwitchByte) readBack[0] = copy_.blockB[0];
  // Takes over the whole block, so settings changed on the mouse since the last read are not
  // undone by a later WriteBlockB.
  copy_.blockB = readBack;
  outcome.Add(transport_.WriteBytes(kKeyModeAddress, kProfileSwitchByte, 0, 0, 1));
  outcome.Add(WriteBackByte(kKeyModeAddress, readBack[0]));
  return ToExport(outcome.result());
}

// ---------------------------------------------------------------------------------------------
// Fire keys and fire macros

int Device::GetFireKey(int which, int* value, int* number) {
  if (which < 0 || which > 2 || !value || !number) return -1;
  Scope scope(*this);
  // Three bytes per fire key: the value, then the number with its high byte first, so 0x01 and
  // 0x2C give 300.
  const uint8_t* f = copy_.fireKeys.data() + 3 * which;
  *value = f[0];
  *number = f[1] * 256 + f[2];
  return 0;
}

int Device::SetFireKey(int which, int value, int number) {
  if (which < 0 || which > 2) return -1;
  Scope scope(*this);
  uint8_t* f = copy_.fireKeys.data() + 3 * which;
  f[0] = Low(value);
  f[1] = Low(number >> 8);
  f[2] = Low(number);
  const LayoutMap& map = maps_.Of(transport_.NewLayout());
  return ToExport(transport_.BlockWrite(map.fireKeys.address, map.fireKeys.length, copy_.fireKeys.data()));
}

int Device::GetFireMacro(int slot, unsigned char* record, int* p1, int* p2, int* r, int* g, int* b) {
  if (!record || !p1 || !p2 || !r || !g || !b) return -1;
  Scope scope(*this);
  const LayoutMap& map = maps_.Of(transport_.NewLayout());
  // The number of slots depends on the layout, so this check has to wait for the lock.
  if (slot < 0 || slot >= map.fireMacroSlots) return -1;
  *p1 = copy_.blockB[kFireParam1Address - kBlockB.address + static_cast<size_t>(slot)];
  *p2 = copy_.blockB[kFireParam2Address - kBlockB.address + static_cast<size_t>(slot)];
  // A fire macro has no colour of its own in the record: slot 0 shares its colour with user colour
  // 1, slot 1 with colour 2.
  const uint8_t* c = copy_.blockA.data() + kUserColorAddress + 3 * slot;
  *r = c[0];
  *g = c[1];
  *b = c[2];
  std::memcpy(record, FireMacroCopy() + map.fireMacroLength * slot, static_cast<size_t>(map.fireMacroLength));
  return 0;
}

// One slot touches three places: its parameters in block B, its colour in block A and its record
// in the fire macro area. The copy is changed in full before the first transfer. The record must
// hold the layout's fireMacroLength bytes.
int Device::SetFireMacro(int slot, const unsigned char* record, int p1, int p2, int r, int g, int b) {
  if (!record) return -1;
  Scope scope(*this);
  const LayoutMap& map = maps_.Of(transport_.NewLayout());
  if (slot < 0 || slot >= map.fireMacroSlots) return -1;
  copy_.blockB[kFireParam1Address - kBlockB.address + static_cast<size_t>(slot)] = Low(p1);
  copy_.blockB[kFireParam2Address - kBlockB.address + static_cast<size_t>(slot)] = Low(p2);
  uint8_t* a = copy_.blockA.data();
  uint8_t* c = a + kUserColorAddress + 3 * slot;
  c[0] = Low(r);
  c[1] = Low(g);
  c[2] = Low(b);
  std::memcpy(FireMacroCopy() + map.fireMacroLength * slot, record, static_cast<size_t>(map.fireMacroLength));

  Outcome outcome;
  // The user colours are sent as triples first; the two blocks with renewed checksums and the fire
  // macro area follow. A failure does not stop the later writes.
  for (int n = 0; n < kUserColors; ++n) {
    int at = kUserColorAddress + 3 * n;
    outcome.Add(transport_.WriteBytes(at, a[at], a[at + 1], a[at + 2], 3));
  }
  outcome.Add(WriteBlockB());
  outcome.Add(WriteBlockA());
  outcome.Add(transport_.BlockWrite(map.fireMacros.address, map.fireMacros.length, FireMacroCopy()));
  return ToExport(outcome.result());
}

// ---------------------------------------------------------------------------------------------
// Lighting

int Device::GetBreathMode(int* mode) {
  if (!mode) return -1;
  Scope scope(*this);
  *mode = transport_.NewLayout() ? breathMode_ : breathMode_ - 1;
  return 0;
}

int Device::SetBreathMode(int mode) {
  Scope scope(*this);
  // The old layout stores the mode one higher and with bit 7 set: mode 2 becomes 0x83, breathMode_
  // becomes 3, and GetBreathMode subtracts 1 again. The new layout stores the mode as given.
  uint8_t byte = transport_.NewLayout() ? Low(mode) : Low(mode + 0x81);
  breathMode_ = byte & 0x0F;
  copy_.blockB[kBreathModeAddress - kBlockB.address] = byte;
  return ToExport(transport_.WriteBytes(kBreathModeAddress, byte, 0, 0, 1));
}

int Device::GetBreathRate(int* rate, int* flag) {
  if (!rate || !flag) return -1;
  Scope scope(*this);
  *rate = breathRate_;
  *flag = breathFlag_;
  return 0;
}

int Device::SetBreathRate(int rate, int flag) {
  Scope scope(*this);
  auto& rec = copy_.ledRecord;
  // Stored counted down, as ReadAll expects: rate 5 becomes 2. SetVoiceControl writes the same
  // byte, so the later of the two calls decides its contents.
  rec[8] = Low(7 - rate);
  breathRate_ = rate;
  breathFlag_ = flag;
  // A flag other than 0 or 1 leaves bit 7 of the record as it was.
  if (flag == 0) rec[9] = Low(rec[9] & 0x7F);
  if (flag == 1) rec[9] = Low(rec[9] | 0x80);
  // Puts the effect last read back into the low half, so effect 6 is stored as 3; an effect
  // outside 0 to 9 leaves those bits alone.
  if (breathEffect_ >= 0 && breathEffect_ <= 9) rec[9] = Low((rec[9] & 0xF0) | (9 - breathEffect_));
  Outcome outcome;
  outcome.Add(WriteLedRecord());
  outcome.Add(transport_.WriteRegister(kRegisterBreathByte8, rec[8]));
  outcome.Add(transport_.WriteRegister(kRegisterBreathByte9, rec[9]));
  return ToExport(outcome.result());
}

// The two flags come back as masks, 0x40 and 0x80, not as 1, so test them for nonzero.
int Device::GetVoiceControl(unsigned char* level, unsigned char* bit6, unsigned char* bit7) {
  if (!level || !bit6 || !bit7) return -1;
  Scope scope(*this);
  uint8_t byte = copy_.ledRecord[8];
  *level = byte & 0x3F;
  *bit6 = byte & 0x40;
  *bit7 = byte & 0x80;
  return 0;
}

int Device::SetVoiceControl(int level, int bit6, int bit7) {
  Scope scope(*this);
  uint8_t byte = Low(level);
  // The flags override bits 6 and 7 of the level: level 0x45 with bit6 = 0 and bit7 = 1 gives
  // 0x85.
  byte = Low((byte & ~0x40) | ((bit6 & 0xFF) ? 0x40 : 0));
  byte = Low((byte & ~0x80) | ((bit7 & 0xFF) ? 0x80 : 0));
  copy_.ledRecord[8] = byte;
  Outcome outcome;
  outcome.Add(WriteLedRecord());
  outcome.Add(transport_.WriteRegister(kRegisterBreathByte8, byte));
  outcome.Add(transport_.WriteRegister(kRegisterLedRefresh, 0x00));
  return ToExport(outcome.result());
}

int Device::GetLedPower(int* off) {
  if (!off) return -1;
  Scope scope(*this);
  *off = (copy_.blockB[kLedPowerAddress - kBlockB.address] & 0x80) ? 1 : 0;
  return 0;
}

int Device::SetLedPower(int on) {
  Scope scope(*this);
  uint8_t& byte = copy_.blockB[kLedPowerAddress - kBlockB.address];
  // Bit 7 means off, so switching on clears it; the other bits of the byte are kept.
  byte = on ? Low(byte & 0x7F) : Low(byte | 0x80);
  Outcome outcome;
  outcome.Add(WriteBlockB());
  outcome.Add(transport_.WriteRegister(kRegisterLedPower, on ? 0x00 : 0x80));
  outcome.Add(transport_.WriteRegister(kRegisterLedApply, 0x84));
  return ToExport(outcome.result());
}

int Device::GetStripColor(int index, unsigned char* r, unsigned char* g, unsigned char* b) {
  if (index < 0 || index >= kLedStripEntries || !r || !g || !b) return -1;
  Scope scope(*this);
  const uint8_t* c = copy_.ledStrip.data() + 3 * index;
  *r = c[0];
  *g = c[1];
  *b = c[2];
  return 0;
}

int Device::SetStripColor(int index, int r, int g, int b) {
  if (index < 0 || index >= kLedStripEntries) return -1;
  Scope scope(*this);
  // The strip lives only in the new layout; on the old one these addresses hold macros.
  if (!transport_.NewLayout()) return -1;
  uint8_t* c = copy_.ledStrip.data() + 3 * index;
  c[0] = Low(r);
  c[1] = Low(g);
  c[2] = Low(b);
  Outcome outcome;
  // The strip is sent whole even for one entry, so the other entries go out as the copy holds
  // them.
  outcome.Add(transport_.BlockWrite(kLedStrip.address, kLedStrip.length, copy_.ledStrip.data()));
  outcome.Add(transport_.WriteRegister(kRegisterLedRefresh, 0x00));
  return ToExport(outcome.result());
}

// The buffer needs room for the size of the ledMode copy.
int Device::GetLedModeBytes(unsigned char* bytes) {
  if (!bytes) return -1;
  Scope scope(*this);
  std::memcpy(bytes, copy_.ledMode.data(), copy_.ledMode.size());
  return 0;
}

int Device::SetLedModeBytes(const unsigned char* bytes) {
  if (!bytes) return -1;
  Scope scope(*this);
  // As the strip: new layout only.
  if (!transport_.NewLayout()) return -1;
  std::memcpy(copy_.ledMode.data(), bytes, copy_.ledMode.size());
  Outcome outcome;
  outcome.Add(transport_.BlockWrite(kLedMode.address, kLedMode.length, copy_.ledMode.data()));
  outcome.Add(transport_.WriteRegister(kRegisterLedRefresh, 0x00));
  return ToExport(outcome.result());
}

// The patch starts with a header the length of the LED record, followed by the body. The header
// goes into the LED record, the body to its own address, and the mouse is restarted after both.
int Device::ImportPatch(const unsigned char* patch) {
  if (!patch) return -1;
  // The body length is stored high byte first: 0x01 and 0x20 give 288.
  int length = patch[2] * 256 + patch[3];
  // The body needs three bytes for its checksum and must end inside the memory.
  if (length < 3 || length > kPatchBodyMaxLength) return -1;
  Scope scope(*this);
  auto& rec = copy_.ledRecord;
  std::memcpy(rec.data(), patch, rec.size());
  const unsigned char* body = patch + kLedRecord.length;
  // Fixed values replace these header bytes, whatever the patch holds there; bytes 2 and 3, the
  // body length, stay as supplied.
  rec[0] = 0x04;
  rec[1] = 0x00;
  rec[4] = 0x00;
  rec[5] = 0x1A;
  rec[6] = 0x00;
  // The first three body bytes are summed and XORed with 0x5A: 0x10, 0x20 and 0x30 give 0x60 and
  // then 0x3A.
  rec[7] = Low((body[0] + body[1] + body[2]) ^ 0x5A);
  Outcome outcome;
  outcome.Add(transport_.BlockWrite(kLedRecord.address, kLedRecord.length, rec.data()));
  outcome.Add(transport_.BlockWrite(kPatchBodyAddress, length, body));
  outcome.Add(RestartLocked());
  return ToExport(outcome.result());
}

// ---------------------------------------------------------------------------------------------
// Bytes of a model's own

int Device::ReadBytes(int address, int length, unsigned char* out) {
  // Comparing the length with the space left avoids an overflow in address + length. An address
  // beyond the memory makes that space negative, so a positive length is refused there too.
  if (!out || address < 0 || length <= 0 || length > kMemorySize - address) return -1;
  Scope scope(*this);
  return ToExport(transport_.BlockRead(address, length, out));
}

// Goes straight to the mouse and leaves the copy alone, so the getters show these bytes only after
// a ReadAll, and a later block write from the copy can replace them.
int Device::WriteBytes(int address, int length, const unsigned char* data) {
  if (!data || address < 0 || length <= 0 || length > kMemorySize - address) return -1;
  Scope scope(*this);
  return ToExport(transport_.BlockWrite(address, length, data));
}

// ---------------------------------------------------------------------------------------------
// Macro area

Result Device::WriteMacroAreaLocked() {
  const LayoutMap& map = maps_.Of(transport_.NewLayout());
  uint8_t* area = MacroAreaCopy();
  // The list is the source and the area is rebuilt from it, so a change to macros_ must be
  // complete before this call.
  LayOutMacroArea(macros_, area, map.macroArea.length, map.macroArea.address);
  return transport_.BlockWrite(map.macroArea.address, map.macroArea.length, area);
}

int Device::GetMacro(int index, unsigned char* header, unsigned char* data, int* address, int* size) {
  if (!header || !data || !address || !size) return -1;
  Scope scope(*this);
  if (index < 0 || static_cast<size_t>(index) >= macros_.size()) return -1;
  const MacroRecord& m = macros_[static_cast<size_t>(index)];
  std::memcpy(header, m.header, kMacroHeaderLength);
  // The buffer must already be large enough for the macro's steps, as the size is told only by
  // this same call.
  std::copy(m.data.begin(), m.data.end(), data);
  *address = m.address;
  *size = static_cast<int>(m.data.size());
  return 0;
}

// Index -1 appends a macro; an index in the list deletes that macro and ignores the other
// arguments. In both cases the whole area is written to the mouse.
int Device::SetMacro(int index, const unsigned char* header, const unsigned char* data, int length) {
  Scope scope(*this);
  const LayoutMap& map = maps_.Of(transport_.NewLayout());
  if (index == -1) {
    // A macro the parse would not give back as it was sent is refused: a name that ends the
    // list, or steps without their ending 0x00.
    if (!header || !data || length <= 0) return -1;
    if (HeaderEndsList(header)) return -1;
    if (FindMacroEnd(data, length) != length - 1) return -1;
    int used = UsedBytes(macros_);
    // Header and steps must both fit behind the macros already there; filling the area to its last
    // byte is allowed.
    if (used + length + kMacroHeaderLength > map.macroArea.length) return -1;
    MacroRecord record;
    std::memcpy(record.header, header, kMacroHeaderLength);
    record.data.assign(data, data + length);
    // The address points at the steps, past the new header, in the mouse's memory.
    record.address = map.macroArea.address + used + kMacroHeaderLength;
    macros_.push_back(std::move(record));
    return ToExport(WriteMacroAreaLocked());
  }
  if (index < 0 || static_cast<size_t>(index) >= macros_.size()) return -1;
  // The macros behind the deleted one move down by one index, so indices held by a caller are out
  // of date afterwards.
  macros_.erase(macros_.begin() + index);
  int offset = 0;
  for (auto& m : macros_) {
    // The later macros also move forward in the area, so the addresses are worked out again from
    // the running offset.
    m.address = map.macroArea.address + offset + kMacroHeaderLength;
    offset += m.Size();
  }
  uint8_t* area = MacroAreaCopy();
  LayOutMacroArea(macros_, area, map.macroArea.length, map.macroArea.address);
  // Parsing the rebuilt area gives the list the same form that a ReadAll of it would.
  macros_ = ParseMacroArea(area, map.macroArea.length, map.macroArea.address);
  return ToExport(transport_.BlockWrite(map.macroArea.address, map.macroArea.length, area));
}

int Device::ImportBaseMacro(const unsigned char* area) {
  if (!area) return -1;
  Scope scope(*this);
  // The 512 bytes at 496 are the macro area of the old layout only; on the new layout they
  // would cover the macro area's end, the light strip and the LED mode bytes.
  if (transport_.NewLayout()) return -1;
  std::memcpy(copy_.macroAreaOld.data(), area, copy_.macroAreaOld.size());
  // Later appends and deletes rebuild the area from the list, so the list follows the import.
  const Region& old = maps_.oldLayout.macroArea;
  macros_ = ParseMacroArea(copy_.macroAreaOld.data(), old.length, old.address);
  return ToExport(transport_.BlockWrite(old.address, old.length, copy_.macroAreaOld.data()));
}

// Copies out the old layout's area as last read, imported or edited, without asking the mouse.
int Device::ExportBaseMacro(unsigned char* area) {
  if (!area) return -1;
  Scope scope(*this);
  std::memcpy(area, copy_.macroAreaOld.data(), copy_.macroAreaOld.size());
  return 0;
}

}  // namespace t402
