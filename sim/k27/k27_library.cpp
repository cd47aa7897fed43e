// CorvaneTek_K27.so: the keyboard library, backed by the simulated K27 keyboard on the bus.

#include <cstring>
#include <mutex>

#include "sim/common/call_log.h"
#include "sim/common/standin_support.h"
#include "sim/k27/CorvaneTek_K27.h"
#include "sim/k27/k27_device.h"
#include "sim/k27/k27_layout.h"

// C linkage keeps the names unmangled and default visibility keeps them in the dynamic symbol
// table, so the program can resolve them by name.
#define K27_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using sim::CallArg;
namespace layout = sim::k27;

constexpr char kLibrary[] = "CorvaneTek_K27";
constexpr int kOk = 0;
constexpr int kFailed = -1;

// The one keyboard that the exports share. The mutex guards the link and is held for a whole
// operation, so InitMCUDevice cannot swap the keyboard in the middle of one.
struct Keyboard {
  std::mutex mutex;
  sim::DeviceLink link;
};

// Built on first use, which C++ makes thread-safe, so it does not depend on the order of static
// initialisation.
Keyboard& TheKeyboard() {
  static Keyboard keyboard;
  return keyboard;
}

// Runs `op` on the keyboard opened last: kFailed when there is none or it went away since.
template <typename F>
int WithKeyboard(F op) {
  // The mutex is not recursive, so `op` must not call an export, WithKeyboard or Open.
  Keyboard& k = TheKeyboard();
  std::lock_guard<std::mutex> lock(k.mutex);
  // This also catches the case before any open: an empty link is never plugged, so the device
  // pointer below is not null.
  if (!sim::StillPlugged(k.link)) return kFailed;
  // The static cast relies on Open, which stores no link to a device of another type.
  return op(static_cast<sim::K27Device&>(*k.link.device)) ? kOk : kFailed;
}

bool ValidProfile(int profile) { return profile >= 0 && profile < layout::kProfileCount; }
bool ValidMacro(int macro) { return macro >= 0 && macro < layout::kMacroCount; }

// A failed open also replaces the link with an empty one. After a successful open followed by one
// with wrong ids, the other exports fail until the next successful open.
int Open(int vid, int pid) {
  sim::DeviceLink link = sim::FindDevice(vid, pid, "K27");
  // FindDevice goes by ids and model name only, so the type is checked before the link is kept.
  if (link && !std::dynamic_pointer_cast<sim::K27Device>(link.device)) link = {};
  Keyboard& k = TheKeyboard();
  std::lock_guard<std::mutex> lock(k.mutex);
  k.link = link;
  return link ? kOk : kFailed;
}

}  // namespace

K27_EXPORT int InitMCUDevice(int vid, int pid) {
  return sim::Logged(kLibrary, "InitMCUDevice", {CallArg::Int(vid), CallArg::Int(pid)}, Open(vid, pid));
}

K27_EXPORT int Device_GetProFileData(int profile, unsigned char table[216]) {
  // The result starts as failed, so a refused argument skips the keyboard but is still logged with
  // -1. The exports below that take arguments follow the same pattern.
  int r = kFailed;
  if (ValidProfile(profile) && table) {
    r = WithKeyboard([&](sim::K27Device& d) {
      // Profile 1 reads 216 bytes from 0x130, which is 0x50 + 224.
      return d.ReadMemory(layout::ProfileTableAddress(profile), table, layout::kProfileTableSize);
    });
  }
  return sim::Logged(kLibrary, "Device_GetProFileData", {CallArg::Int(profile), CallArg::Out(table)}, r);
}

K27_EXPORT int Device_WriteProFileData(int profile, const unsigned char table[216]) {
  int r = kFailed;
  if (ValidProfile(profile) && table) {
    r = WithKeyboard([&](sim::K27Device& d) {
      return d.WriteMemory(layout::ProfileTableAddress(profile), table, layout::kProfileTableSize);
    });
  }
  return sim::Logged(kLibrary, "Device_WriteProFileData",
                     {CallArg::Int(profile), CallArg::Bytes(table, layout::kProfileTableSize)}, r);
}

K27_EXPORT int Device_GetMarcoData(int macro, unsigned char name[32], unsigned char data[144]) {
  int r = kFailed;
  if (ValidMacro(macro) && name && data) {
    r = WithKeyboard([&](sim::K27Device& d) {
      // Name and data lie next to each other, so one 176-byte read fetches both. The caller's
      // buffers are filled only after the read and the empty check have passed.
      uint8_t slot[layout::kMacroStride];
      if (!d.ReadMemory(layout::MacroAddress(macro), slot, sizeof slot)) return false;
      bool empty = true;
      // Only the name decides: a slot with an all-zero name counts as empty even if its data bytes
      // are set.
      for (size_t i = 0; i < layout::kMacroNameSize; ++i) empty = empty && slot[i] == 0;
      if (empty) return false;
      // The keyboard keeps the name big-endian; the caller gets it in its own byte order.
      for (size_t i = 0; i < layout::kMacroNameSize; i += 2) {
        // The stored bytes 0x00 0x41 give the unit 0x0041, which memcpy then writes as 0x41 0x00
        // on a little-endian host. memcpy is used because `name` may not be aligned for 16-bit
        // access.
        uint16_t unit = static_cast<uint16_t>(slot[i] << 8 | slot[i + 1]);
        std::memcpy(name + i, &unit, 2);
      }
      std::memcpy(data, slot + layout::kMacroNameSize, layout::kMacroDataSize);
      return true;
    });
  }
  return sim::Logged(kLibrary, "Device_GetMarcoData", {CallArg::Int(macro), CallArg::Out(name), CallArg::Out(data)}, r);
}

K27_EXPORT int Device_WriteMarcoData(int macro, const unsigned char name[32], const unsigned char data[144]) {
  int r = kFailed;
  if (ValidMacro(macro) && name && data) {
    r = WithKeyboard([&](sim::K27Device& d) {
      uint8_t slot[layout::kMacroStride];
      // The name is stored as it comes, with no byte swap, unlike in the getter. On a
      // little-endian host a name from Device_GetMarcoData must have the bytes of each unit
      // swapped before it is passed here.
      std::memcpy(slot, name, layout::kMacroNameSize);
      std::memcpy(slot + layout::kMacroNameSize, data, layout::kMacroDataSize);
      // Slot 1 starts at 0x2D0 (0x220 + 176), and name and data go out in a single write.
      return d.WriteMemory(layout::MacroAddress(macro), slot, sizeof slot);
    });
  }
  return sim::Logged(
      kLibrary, "Device_WriteMarcoData",
      {CallArg::Int(macro), CallArg::Bytes(name, layout::kMacroNameSize), CallArg::Bytes(data, layout::kMacroDataSize)},
      r);
}

K27_EXPORT int Device_GetProFileIndex(int* profile) {
  int r = kFailed;
  if (profile) {
    r = WithKeyboard([&](sim::K27Device& d) {
      // The memory holds one byte but the caller's variable is an int, so the value passes through
      // a local. It is handed out as stored, without a check against kProfileCount.
      uint8_t value = 0;
      if (!d.ReadMemory(layout::kActiveProfileAddress, &value, 1)) return false;
      *profile = value;
      return true;
    });
  }
  return sim::Logged(kLibrary, "Device_GetProFileIndex", {CallArg::Out(profile)}, r);
}

K27_EXPORT int Device_WriteProFileIndex(int profile) {
  int r = kFailed;
  if (ValidProfile(profile)) {
    r = WithKeyboard([&](sim::K27Device& d) {
      // The cast loses nothing, as ValidProfile has already limited the value to 0 or 1.
      uint8_t value = static_cast<uint8_t>(profile);
      return d.WriteMemory(layout::kActiveProfileAddress, &value, 1);
    });
  }
  return sim::Logged(kLibrary, "Device_WriteProFileIndex", {CallArg::Int(profile)}, r);
}

K27_EXPORT int Device_ReloadDevice(void) {
  return sim::Logged(kLibrary, "Device_ReloadDevice", {}, WithKeyboard([](sim::K27Device& d) { return d.Reload(); }));
}

K27_EXPORT int Device_WriteEEpromData(const unsigned char image[2048]) {
  int r = kFailed;
  // The image replaces everything from address 0, including the id bytes and the active profile,
  // and its contents are not checked.
  if (image) r = WithKeyboard([&](sim::K27Device& d) { return d.WriteMemory(0, image, layout::kMemorySize); });
  return sim::Logged(kLibrary, "Device_WriteEEpromData", {CallArg::Bytes(image, layout::kMemorySize)}, r);
}

K27_EXPORT int Device_ReadEEPromData(unsigned char image[2048]) {
  int r = kFailed;
  if (image) r = WithKeyboard([&](sim::K27Device& d) { return d.ReadMemory(0, image, layout::kMemorySize); });
  return sim::Logged(kLibrary, "Device_ReadEEPromData", {CallArg::Out(image)}, r);
}

K27_EXPORT int Device_GetLedData(int profile, unsigned char* mode, unsigned char* speed, unsigned char* brightness,
                                 unsigned char* sync) {
  int r = kFailed;
  if (ValidProfile(profile) && mode && speed && brightness && sync) {
    r = WithKeyboard([&](sim::K27Device& d) {
      // The four values come from one read, so they belong to the same state of the block, and a
      // failed read leaves all four outputs unchanged.
      uint8_t block[layout::kLedBlockSize];
      if (!d.ReadMemory(layout::LedBlockAddress(profile), block, sizeof block)) return false;
      *mode = block[0];
      *speed = block[1];
      *brightness = block[2];
      *sync = block[3];
      return true;
    });
  }
  return sim::Logged(
      kLibrary, "Device_GetLedData",
      {CallArg::Int(profile), CallArg::Out(mode), CallArg::Out(speed), CallArg::Out(brightness), CallArg::Out(sync)},
      r);
}

K27_EXPORT int Device_WriteLedData(int profile, unsigned char mode, unsigned char speed, unsigned char brightness,
                                   unsigned char sync) {
  int r = kFailed;
  if (ValidProfile(profile)) {
    r = WithKeyboard([&](sim::K27Device& d) {
      // The order must match the one Device_GetLedData reads. The values are not range-checked;
      // only the profile is. For profile 1 the block goes to 0x208, which is 0x128 + 224.
      const uint8_t block[layout::kLedBlockSize] = {mode, speed, brightness, sync};
      return d.WriteMemory(layout::LedBlockAddress(profile), block, sizeof block);
    });
  }
  return sim::Logged(
      kLibrary, "Device_WriteLedData",
      {CallArg::Int(profile), CallArg::Int(mode), CallArg::Int(speed), CallArg::Int(brightness), CallArg::Int(sync)},
      r);
}
