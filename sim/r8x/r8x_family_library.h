#pragma once
// The working of the R8X family's libraries (CorvaneTek_R8x, CorvaneTek_R8x_Driver): the library
// opens its mouse, reads the mouse's whole configuration into a copy, serves getters and setters
// from that copy, and commits the copy to the mouse with its write. Every operation returns 0 on
// success and -1 on failure, except the read, which returns kDamaged for a stored configuration
// whose checksum does not match.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "sim/common/standin_support.h"
#include "sim/r8x/r8x_layout.h"

namespace sim::r8x {

using ChangeCallback = void (*)(int* profile, int* stage, void* user);

inline constexpr int kOk = 0;
inline constexpr int kFailed = -1;
inline constexpr int kDamaged = static_cast<int>(0x8000FFFFu);

class FamilyLibrary {
 public:
  explicit FamilyLibrary(const FamilyTraits& traits);
  ~FamilyLibrary();
  FamilyLibrary(const FamilyLibrary&) = delete;
  FamilyLibrary& operator=(const FamilyLibrary&) = delete;

  // Opens the mouse with these ids. With `startup` (R8X_Driver), the four start-up bytes are given
  // to the mouse as it opens; the open fails when it does not take them. Opening another mouse than
  // before forgets the copy.
  int Open(int vid, int pid, const uint8_t* startup = nullptr);
  // Closes the mouse and forgets the copy; always 0.
  int Close();
  // Reads the mouse's whole configuration into the copy. kDamaged (the copy forgotten) when the
  // settings checksum does not match.
  int Read();
  // Commits the whole copy to the mouse, with a fresh checksum.
  int Write();
  // Commits only the rapid-fire records of the copy (R8X).
  int WriteFireRecords();

  // Runs `f` on the copy under the library's lock; kFailed when no mouse is open, the mouse went
  // away, no copy was read, or `f` returns false.
  template <typename F>
  int Inspect(F f) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Ready()) return kFailed;
    return f(static_cast<const std::vector<uint8_t>&>(copy_)) ? kOk : kFailed;
  }
  template <typename F>
  int Change(F f) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Ready()) return kFailed;
    return f(copy_) ? kOk : kFailed;
  }

  // Fields of the copy. Setters refuse values outside [lo, hi]; colours take 0 to 255 each.
  int GetByte(size_t address, int* value);
  int SetByte(size_t address, int value, int lo, int hi);
  int GetColor(size_t address, int* red, int* green, int* blue);
  int SetColor(size_t address, int red, int green, int blue);
  // Button records: profile 0 or 1, button 0 to kMaxButtons - 1.
  int GetKeyRecord(int profile, int button, uint8_t* b0, uint8_t* b1, uint8_t* b2);
  int SetKeyRecord(int profile, int button, uint8_t b0, uint8_t b1, uint8_t b2);

  // A macro buffer of the copy by its address (buffer index). The getter fills a 34-byte name
  // field in the mouse's byte order and the model's read size of data (the macro's own bytes, then
  // zeros); it fails when the address holds no macro. The setter takes a 32-byte name and the
  // model's write size of data, and stores the macro's own bytes (as its length bytes give them);
  // it fails when the macro would not fit its data field or the macro memory.
  int GetMacro(int address, uint8_t* name, uint8_t* data);
  int SetMacro(int address, const uint8_t* name, const uint8_t* data);

  // The mouse's memory itself, not the copy: `size` bytes from the start.
  int GetImage(uint8_t* image, int size);
  // Writes an image of `size` bytes (at least the settings block, at most the memory) to the mouse;
  // flag 0 (a user's file) refuses an image whose settings checksum does not match, flag 1 (a
  // factory profile) writes it as it is. The copy takes the image too. R8X_Driver restarts.
  int SetImage(const uint8_t* image, int size, int flag);
  // One byte of the mouse's memory.
  int GetRawByte(int* value, int address);

  // The change callback, called on the library's watcher thread when the mouse's own buttons
  // change the profile or the DPI stage; always 0.
  int SetCallback(ChangeCallback callback, void* user);
  // The first four bytes of the last change report the mouse sent (0 before any).
  int GetChangeData(int* data);

 private:
  bool Ready() const;  // open, still plugged, copy read
  bool MacroSpan(int address, size_t* namePos, size_t* dataPos) const;
  void OnReport(const uint8_t* report, size_t length);

  const FamilyTraits traits_;
  std::mutex mutex_;
  DeviceLink link_;
  std::vector<uint8_t> copy_;
  bool loaded_ = false;
  ChangeCallback callback_ = nullptr;
  void* user_ = nullptr;
  int lastChange_ = 0;
  ChangeWatcher watcher_;
};

}  // namespace sim::r8x
