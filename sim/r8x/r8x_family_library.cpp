/*
 * Moves settings between a plugged-in mouse and copy_, the library's image of its memory. Open
 * sets link_, Read fills copy_ and sets loaded_, the field accessors work through Inspect and
 * Change, and Write sends the copy back; the image and raw-byte calls go to the mouse directly.
 * Change reports arrive in OnReport on the watcher's thread. mutex_ guards the link, the copy and
 * the callback fields for both threads, so the watcher is stopped and the callback called only
 * with the lock released.
 */
#include "sim/r8x/r8x_family_library.h"

#include <algorithm>
#include <cstring>

#include "sim/r8x/r8x_device.h"

namespace sim::r8x {

// copy_ has the full memory size from the start and keeps it, which the address checks against
// memorySize rely on. watcher_ is the last member, so the fields OnReport uses exist before it.
FamilyLibrary::FamilyLibrary(const FamilyTraits& traits)
    : traits_(traits), copy_(traits.memorySize, 0), watcher_([this](const uint8_t* r, size_t n) { OnReport(r, n); }) {}

FamilyLibrary::~FamilyLibrary() { watcher_.Stop(); }

// The caller must hold mutex_; it is not recursive, so this can't lock it again.
bool FamilyLibrary::Ready() const { return loaded_ && StillPlugged(link_); }

int FamilyLibrary::Open(int vid, int pid, const uint8_t* startup) {
  DeviceLink link = FindDevice(vid, pid, traits_.model);
  // A device of another class is treated as not found.
  if (link && !std::dynamic_pointer_cast<R8xFamilyDevice>(link.device)) link = {};
  bool opened = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (link && startup) {
      if (link.device->WriteMemory(kStartupAddress, startup, kStartupSize)) {
        // Only a copy read from this same mouse takes the new start-up bytes; without this, a
        // later Write would put the old ones back.
        if (loaded_ && link.device == link_.device) std::copy_n(startup, kStartupSize, copy_.begin() + kStartupAddress);
      } else {
        link = {};
      }
    }
    // Compared before link_ is replaced. A failed open leaves link_ empty, so the next successful
    // one counts as another mouse and needs a new Read.
    if (link && link.device != link_.device) loaded_ = false;
    link_ = link;
    opened = static_cast<bool>(link);
  }
  // Outside the lock: stopping the watcher waits for its thread, which may be waiting for the lock.
  if (!opened || !watcher_.Watch(link.path)) watcher_.Stop();
  return opened ? kOk : kFailed;
}

int FamilyLibrary::Close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    link_ = {};
    loaded_ = false;
  }
  // Waits for the watcher's thread, so it runs after the lock is released, as in Open. callback_
  // stays registered for the next Open.
  watcher_.Stop();
  return kOk;
}

int FamilyLibrary::Read() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!StillPlugged(link_)) return kFailed;
  // Read into a local buffer first, so a failed transfer leaves the earlier copy usable.
  std::vector<uint8_t> memory(traits_.memorySize);
  if (!link_.device->ReadMemory(0, memory.data(), memory.size())) return kFailed;
  if (memory[kChecksumAddress] != SettingsChecksum(memory.data())) {
    loaded_ = false;
    return kDamaged;
  }
  copy_ = std::move(memory);
  loaded_ = true;
  return kOk;
}

int FamilyLibrary::Write() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!Ready()) return kFailed;
  // The setters leave the checksum byte alone; it is brought up to date here for all their changes
  // at once.
  copy_[kChecksumAddress] = SettingsChecksum(copy_.data());
  return link_.device->WriteMemory(0, copy_.data(), copy_.size()) ? kOk : kFailed;
}

int FamilyLibrary::WriteFireRecords() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!traits_.hasFireRecords || !Ready()) return kFailed;
  size_t size = kFireRecordSize * kFireRecordCount;
  // Other changes in the copy stay uncommitted until Write.
  return link_.device->WriteMemory(kFireAreaAddress, copy_.data() + kFireAreaAddress, size) ? kOk : kFailed;
}

int FamilyLibrary::GetByte(size_t address, int* value) {
  if (!value || address >= traits_.memorySize) return kFailed;
  return Inspect([&](const std::vector<uint8_t>& m) {
    *value = m[address];
    return true;
  });
}

int FamilyLibrary::SetByte(size_t address, int value, int lo, int hi) {
  // The check against 0 to 255 holds even if a caller gives a wider range: the cast would turn 300
  // into 44.
  if (!InRange(value, lo, hi) || !InRange(value, 0, 255) || address >= traits_.memorySize) return kFailed;
  return Change([&](std::vector<uint8_t>& m) {
    m[address] = static_cast<uint8_t>(value);
    return true;
  });
}

int FamilyLibrary::GetColor(size_t address, int* red, int* green, int* blue) {
  // Three bytes are read, so in a 2048-byte memory 2045 is the last address accepted.
  if (!red || !green || !blue || address + 3 > traits_.memorySize) return kFailed;
  return Inspect([&](const std::vector<uint8_t>& m) {
    *red = m[address];
    *green = m[address + 1];
    *blue = m[address + 2];
    return true;
  });
}

int FamilyLibrary::SetColor(size_t address, int red, int green, int blue) {
  // All three are checked before any is stored, so a refused colour leaves the old one whole.
  if (!InRange(red, 0, 255) || !InRange(green, 0, 255) || !InRange(blue, 0, 255)) return kFailed;
  if (address + 3 > traits_.memorySize) return kFailed;
  return Change([&](std::vector<uint8_t>& m) {
    m[address] = static_cast<uint8_t>(red);
    m[address + 1] = static_cast<uint8_t>(green);
    m[address + 2] = static_cast<uint8_t>(blue);
    return true;
  });
}

int FamilyLibrary::GetKeyRecord(int profile, int button, uint8_t* b0, uint8_t* b1, uint8_t* b2) {
  if (!InRange(profile, 0, kProfileCount - 1) || !InRange(button, 0, kMaxButtons - 1) || !b0 || !b1 || !b2) {
    return kFailed;
  }
  return Inspect([&](const std::vector<uint8_t>& m) {
    size_t a = KeyRecordAddress(profile, button);
    *b0 = m[a];
    *b1 = m[a + 1];
    *b2 = m[a + 2];
    return true;
  });
}

int FamilyLibrary::SetKeyRecord(int profile, int button, uint8_t b0, uint8_t b1, uint8_t b2) {
  if (!InRange(profile, 0, kProfileCount - 1) || !InRange(button, 0, kMaxButtons - 1)) return kFailed;
  return Change([&](std::vector<uint8_t>& m) {
    size_t a = KeyRecordAddress(profile, button);
    m[a] = b0;
    m[a + 1] = b1;
    m[a + 2] = b2;
    return true;
  });
}

bool FamilyLibrary::MacroSpan(int address, size_t* namePos, size_t* dataPos) const {
  // Compared as int, so a negative address is refused before the cast to size_t would make it
  // huge.
  if (address < static_cast<int>(kMacroAreaStart + traits_.macroAddressOffset)) return false;
  size_t name = static_cast<size_t>(address) - traits_.macroAddressOffset;
  size_t data = name + kMacroNameSize;
  // The data's loop flag and length bytes must lie inside the macro memory.
  if (data + 1 + traits_.macroLengthBytes > traits_.macroAreaEnd) return false;
  *namePos = name;
  *dataPos = data;
  return true;
}

// The number of data bytes of the macro whose data start at `d`: flag, length bytes, then as many
// bytes as the length gives.
static size_t MacroLength(const std::vector<uint8_t>& m, size_t d, size_t lengthBytes) {
  // A length byte of 10 gives 12 bytes: the flag, the length byte and 10 more.
  if (lengthBytes == 1) return size_t{m[d + 1]} + 2;
  // The high byte comes first: 0x01 0x04 means 260, so 263 bytes in all.
  return (size_t{m[d + 1]} << 8 | m[d + 2]) + 3;
}

int FamilyLibrary::GetMacro(int address, uint8_t* name, uint8_t* data) {
  if (!name || !data) return kFailed;
  size_t n = 0, d = 0;
  if (!MacroSpan(address, &n, &d)) return kFailed;
  return Inspect([&](const std::vector<uint8_t>& m) {
    // Empty means that the name, the flag and the length bytes are all zero; a macro without a
    // name but with a length still counts.
    bool empty = true;
    for (size_t i = 0; i < kMacroNameSize; ++i) empty = empty && m[n + i] == 0;
    for (size_t i = 0; i <= traits_.macroLengthBytes; ++i) empty = empty && m[d + i] == 0;
    if (empty) return false;
    std::memset(name, 0, kMacroNameSize + 2);
    std::memcpy(name, m.data() + n, kMacroNameSize);
    // The stored length is cut to the caller's buffer and to the end of the macro memory. With a
    // read size of 256, a length byte of 255 asks for 257 bytes and 256 are copied. MacroSpan has
    // made sure that d lies below macroAreaEnd, so the subtraction can't wrap.
    size_t length =
        std::min({MacroLength(m, d, traits_.macroLengthBytes), traits_.macroReadSize, traits_.macroAreaEnd - d});
    std::memset(data, 0, traits_.macroReadSize);
    std::memcpy(data, m.data() + d, length);
    return true;
  });
}

int FamilyLibrary::SetMacro(int address, const uint8_t* name, const uint8_t* data) {
  if (!name || !data) return kFailed;
  size_t n = 0, d = 0;
  if (!MacroSpan(address, &n, &d)) return kFailed;
  size_t length = traits_.macroLengthBytes == 1 ? size_t{data[1]} + 2 : (size_t{data[1]} << 8 | data[2]) + 3;
  // A macro that is too long is refused, not cut: with a write size of 224, a length byte of 222
  // just fits and 223 fails.
  if (length > traits_.macroWriteSize || d + length > traits_.macroAreaEnd) return kFailed;
  return Change([&](std::vector<uint8_t>& m) {
    std::memcpy(m.data() + n, name, kMacroNameSize);
    std::memcpy(m.data() + d, data, length);
    return true;
  });
}

int FamilyLibrary::GetImage(uint8_t* image, int size) {
  if (!image || size <= 0 || static_cast<size_t>(size) > traits_.memorySize) return kFailed;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!StillPlugged(link_)) return kFailed;
  return link_.device->ReadMemory(0, image, static_cast<size_t>(size)) ? kOk : kFailed;
}

int FamilyLibrary::SetImage(const uint8_t* image, int size, int flag) {
  if (!image || (flag != 0 && flag != 1)) return kFailed;
  // The image must reach past the checksum byte, which the next check reads.
  if (size <= static_cast<int>(kChecksumAddress) || static_cast<size_t>(size) > traits_.memorySize) return kFailed;
  if (flag == 0 && image[kChecksumAddress] != SettingsChecksum(image)) return kFailed;
  std::shared_ptr<SimDevice> restarting;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!StillPlugged(link_)) return kFailed;
    if (!link_.device->WriteMemory(0, image, static_cast<size_t>(size))) return kFailed;
    if (loaded_) {
      // A shorter image replaces only the start of the copy; the rest keeps its values.
      std::copy_n(image, size, copy_.begin());
    } else {
      // With no copy yet, the whole memory is read back, since the image may be shorter than it.
      // If that fails, the copy stays unread but the call succeeds, because the mouse has taken
      // the image.
      loaded_ = link_.device->ReadMemory(0, copy_.data(), copy_.size());
    }
    // R8X_Driver takes a new image by restarting.
    if (traits_.currentStageInStartup) restarting = link_.device;
  }
  // The local pointer keeps the device alive here even if another thread closes the library after
  // the lock is released.
  if (restarting) restarting->Restart();
  return kOk;
}

// Setter changes not yet committed don't show here.
int FamilyLibrary::GetRawByte(int* value, int address) {
  if (!value || address < 0 || static_cast<size_t>(address) >= traits_.memorySize) return kFailed;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!StillPlugged(link_)) return kFailed;
  uint8_t byte = 0;
  if (!link_.device->ReadMemory(static_cast<size_t>(address), &byte, 1)) return kFailed;
  *value = byte;
  return kOk;
}

// Both fields change under one lock, so OnReport can't pair a callback with another's user
// pointer. A call it has already picked up may still arrive with the old pair after this returns.
int FamilyLibrary::SetCallback(ChangeCallback callback, void* user) {
  std::lock_guard<std::mutex> lock(mutex_);
  callback_ = callback;
  user_ = user;
  return kOk;
}

int FamilyLibrary::GetChangeData(int* data) {
  if (!data) return kFailed;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!StillPlugged(link_)) return kFailed;
  *data = lastChange_;
  return kOk;
}

void FamilyLibrary::OnReport(const uint8_t* report, size_t length) {
  if (length < 4 || report[0] != SimDevice::kChangeReportId) return;
  ChangeCallback callback = nullptr;
  void* user = nullptr;
  int profile = 0, stage = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!StillPlugged(link_)) return;
    // The first report byte goes into the lowest eight bits, so a second byte of 2 adds 512.
    lastChange_ = report[0] | report[1] << 8 | report[2] << 16 | report[3] << 24;
    // Read the settings the change concerns from the mouse itself, and keep the copy in step.
    uint8_t mode = 0, current = 0;
    size_t stageAddress = traits_.currentStageInStartup ? kStartupAddress : kCurrentCpiAddress;
    // Both bytes are read before the copy is touched, so a failure leaves it unchanged.
    if (!link_.device->ReadMemory(kKeyModeAddress, &mode, 1) || !link_.device->ReadMemory(stageAddress, &current, 1)) {
      return;
    }
    if (loaded_) {
      copy_[kKeyModeAddress] = mode;
      // The copy takes the byte whole and only the reported stage is masked: 0x23 is stored as it
      // is and reported as stage 3.
      copy_[stageAddress] = current;
    }
    profile = mode;
    stage = traits_.currentStageInStartup ? current & 0x0F : current;
    callback = callback_;
    user = user_;
  }
  // Called without the lock, so the callback may use the getters and setters, which lock mutex_
  // themselves. It gets pointers to local variables, so writing through them changes no setting.
  if (callback) callback(&profile, &stage, user);
}

}  // namespace sim::r8x
