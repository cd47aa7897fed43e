/*
 * Puts argument checks and call logging around one T402 device object, so that models differing in
 * memory maps and limits can share the same code. An operation checks what it can judge alone,
 * calls the device only if that passes, and hands arguments and result to Log. Arguments it does
 * not check go to the device, whose result then decides. Operations that need several outputs or a
 * read before a write work on local variables first, so a failed read changes nothing for the
 * caller or the mouse.
 */
#include "sim/common/tmodel_library.h"

#include <cstring>

#include "sim/common/standin_support.h"

namespace sim::tmodel {
namespace {

// Refused arguments give the same code as a failed device call, so the caller cannot tell the two
// apart by the result.
constexpr int kFailed = -1;

bool IsByte(int v) { return InRange(v, 0, 255); }
// A rapid-fire record's X or Y adjustment: a signed byte as the program holds it (-128 to -1)
// or the byte itself (0 to 255).
bool IsAdjustment(int v) { return InRange(v, -128, 255); }
CallArg I(int64_t v) { return CallArg::Int(v); }
CallArg O(const void* p) { return CallArg::Out(p); }

}  // namespace

// The limits are copied, but the library name inside them is only a pointer, so that string must
// outlive this object.
Library::Library(const ModelLimits& limits) : limits_(limits), device_(limits.maps) {}

// Each operation ends here, including those refused by a check, so refused calls reach the log as
// well.
int Library::Log(const char* name, std::vector<CallArg> args, int result) {
  return Logged(limits_.library, name, std::move(args), result);
}

int Library::Init(const char* name, int vid, int pid, int fireTab) {
  // Only the ids are checked here; fireTab goes to the device as it came.
  int r = InRange(vid, 0, 0xFFFF) && InRange(pid, 0, 0xFFFF) ? device_.Init(vid, pid, fireTab) : kFailed;
  return Log(name, {I(vid), I(pid), I(fireTab)}, r);
}

int Library::ReadAll(const char* name) { return Log(name, {}, device_.ReadAll(nullptr)); }

// The device call is an argument of Log, so it has finished before Log runs and the entry is made
// after the outcome is known.
int Library::GetBreathMode(const char* name, int* mode) { return Log(name, {O(mode)}, device_.GetBreathMode(mode)); }

int Library::SetBreathMode(const char* name, int mode) {
  return Log(name, {I(mode)}, InRange(mode, 0, 14) ? device_.SetBreathMode(mode) : kFailed);
}

int Library::GetVid(const char* name, int* vid) { return Log(name, {O(vid)}, device_.GetVid(vid)); }

int Library::SetVid(const char* name, int vid) {
  return Log(name, {I(vid)}, InRange(vid, 0, 0xFFFF) ? device_.SetVid(vid) : kFailed);
}

int Library::GetPid(const char* name, int* pid) { return Log(name, {O(pid)}, device_.GetPid(pid)); }

int Library::SetPid(const char* name, int pid) {
  return Log(name, {I(pid)}, InRange(pid, 0, 0xFFFF) ? device_.SetPid(pid) : kFailed);
}

int Library::GetCpiCount(const char* name, int* count) { return Log(name, {O(count)}, device_.GetCpiCount(count)); }

int Library::SetCpiCount(const char* name, int count) {
  // This is a count and starts at 1, while the stage index of the CPI value calls starts at 0:
  // with 8 stages, the count runs from 1 to 8 and the index from 0 to 7.
  return Log(name, {I(count)}, InRange(count, 1, ::t402::kCpiStages) ? device_.SetCpiCount(count) : kFailed);
}

int Library::GetCpiValue(const char* name, int stage, int* value) {
  int r = InRange(stage, 0, ::t402::kCpiStages - 1) ? device_.GetCpiValue(stage, value) : kFailed;
  return Log(name, {I(stage), O(value)}, r);
}

int Library::SetCpiValue(const char* name, int stage, int value) {
  // Neither stage nor value is checked here, unlike the getter's stage; the device's result stands
  // for both.
  return Log(name, {I(stage), I(value)}, device_.SetCpiValue(stage, value));
}

int Library::GetCpiColor(const char* name, int stage, unsigned char* r, unsigned char* g, unsigned char* b) {
  return Log(name, {I(stage), O(r), O(g), O(b)}, device_.GetCpiColor(stage, r, g, b));
}

int Library::SetCpiColor(const char* name, int stage, int r, int g, int b) {
  // Only the colour parts are checked; the stage goes to the device unchecked.
  int result = IsByte(r) && IsByte(g) && IsByte(b) ? device_.SetCpiColor(stage, r, g, b) : kFailed;
  return Log(name, {I(stage), I(r), I(g), I(b)}, result);
}

int Library::GetUserColor(const char* name, int n, unsigned char* r, unsigned char* g, unsigned char* b) {
  // User colours are numbered from 1, so 0 is refused although it is a valid CPI stage.
  int result = InRange(n, 1, ::t402::kUserColors) ? device_.GetUserColor(n, r, g, b) : kFailed;
  return Log(name, {I(n), O(r), O(g), O(b)}, result);
}

int Library::SetUserColor(const char* name, int n, int r, int g, int b) {
  bool ok = InRange(n, 1, ::t402::kUserColors) && IsByte(r) && IsByte(g) && IsByte(b);
  return Log(name, {I(n), I(r), I(g), I(b)}, ok ? device_.SetUserColor(n, r, g, b) : kFailed);
}

int Library::GetProductString(const char* name, char* text) {
  return Log(name, {O(text)}, device_.GetProductString(text));
}

int Library::SetProductString(const char* name, const char* text) {
  // The length is for the log only. The search for the terminator stops at kProductStringLength,
  // so an unterminated text is not read past that limit here, and a null text is logged with
  // length 0.
  size_t length = text ? strnlen(text, ::t402::kProductStringLength) : 0;
  return Log(name, {CallArg::Bytes(text, length)}, device_.SetProductString(text));
}

int Library::GetCurrentStage(const char* name, int* stage) {
  return Log(name, {O(stage)}, device_.GetCurrentStage(stage));
}

int Library::SetCurrentStage(const char* name, int stage) {
  return Log(name, {I(stage)}, device_.SetCurrentStage(stage));
}

int Library::GetKey(const char* name, int table, int key, unsigned char* b0, unsigned char* b1, unsigned char* b2,
                    unsigned char* b3) {
  // Key tables count from 1 but key modes from 0: with profiles = 3, tables 1 to 3 and modes 0 to
  // 2 are accepted.
  int r = InRange(table, 1, limits_.profiles) ? device_.GetKey(table, key, b0, b1, b2, b3) : kFailed;
  return Log(name, {I(table), I(key), O(b0), O(b1), O(b2), O(b3)}, r);
}

int Library::SetKey(const char* name, int table, int key, int b0, int b1, int b2, int b3) {
  bool ok = InRange(table, 1, limits_.profiles) && IsByte(b0) && IsByte(b1) && IsByte(b2) && IsByte(b3);
  return Log(name, {I(table), I(key), I(b0), I(b1), I(b2), I(b3)},
             ok ? device_.SetKey(table, key, b0, b1, b2, b3) : kFailed);
}

int Library::ImportBaseMacro(const char* name, const unsigned char* area) {
  int length = limits_.maps.oldLayout.macroArea.length;
  return Log(name, {CallArg::Bytes(area, static_cast<size_t>(length))}, device_.ImportBaseMacro(area));
}

int Library::ImportPatch(const char* name, const unsigned char* patch) {
  // A patch carries no length argument; it is logged at the length of one LED record, or 0 when
  // null.
  return Log(name, {CallArg::Bytes(patch, patch ? ::t402::kLedRecord.length : 0)}, device_.ImportPatch(patch));
}

int Library::ImportConfiguration(const char* name, const unsigned char* image) {
  // The image is logged but never reaches the device, so the mouse stays as it is.
  return Log(name, {CallArg::Bytes(image, image ? ::t402::kMemorySize : 0)}, kFailed);
}

int Library::GetReportRate(const char* name, int* code) { return Log(name, {O(code)}, device_.GetReportRate(code)); }

int Library::SetReportRate(const char* name, int code) { return Log(name, {I(code)}, device_.SetReportRate(code)); }

int Library::GetRotation(const char* name, int* degrees) {
  return Log(name, {O(degrees)}, device_.GetRotation(degrees));
}

int Library::SetRotation(const char* name, int degrees) {
  // Only these exact values pass; 360 or -90 is refused, not brought into range.
  bool ok = degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270;
  return Log(name, {I(degrees)}, ok ? device_.SetRotation(degrees) : kFailed);
}

int Library::GetBreathRate(const char* name, int* rate) {
  // The device hands out rate and flag together, so the flag goes into a local and is dropped.
  int flag = 0;
  return Log(name, {O(rate)}, rate ? device_.GetBreathRate(rate, &flag) : kFailed);
}

int Library::SetBreathRate(const char* name, int rate) {
  int r = kFailed;
  // The device stores rate and flag in one call, so the present flag is read first and written
  // back: rate 5 on a mouse whose flag is 1 writes 5 and 1. If the read fails, nothing is written
  // and the result is -1.
  int current = 0, flag = 0;
  // The flag stays as the mouse has it.
  if (InRange(rate, 0, 7) && device_.GetBreathRate(&current, &flag) == 0) r = device_.SetBreathRate(rate, flag);
  return Log(name, {I(rate)}, r);
}

int Library::GetBreathRate(const char* name, int* rate, int* flag, int notRgb) {
  // notRgb is only checked and logged. A value of 2 fails the call although the device would not
  // have received it.
  int r = InRange(notRgb, 0, 1) ? device_.GetBreathRate(rate, flag) : kFailed;
  return Log(name, {O(rate), O(flag), I(notRgb)}, r);
}

int Library::SetBreathRate(const char* name, int rate, int flag, int notRgb) {
  bool ok = InRange(rate, 0, 7) && InRange(flag, 0, 1) && InRange(notRgb, 0, 1);
  return Log(name, {I(rate), I(flag), I(notRgb)}, ok ? device_.SetBreathRate(rate, flag) : kFailed);
}

int Library::SaveImage(const char* name, unsigned char* image) {
  return Log(name, {O(image)}, device_.SaveImage(image));
}

int Library::GetImage(const char* name, unsigned char* image, int size) {
  int r = kFailed;
  if (image && InRange(size, 1, ::t402::kMemorySize)) {
    // SaveImage takes no size, so the whole memory is read into a local buffer and only the first
    // `size` bytes are copied. A caller asking for 16 bytes needs room for just 16, and its buffer
    // stays untouched if the read fails.
    std::vector<uint8_t> whole(::t402::kMemorySize);
    r = device_.SaveImage(whole.data());
    if (r == 0) std::memcpy(image, whole.data(), static_cast<size_t>(size));
  }
  return Log(name, {O(image), I(size)}, r);
}

int Library::WriteImage(const char* name, const unsigned char* image, int flag) {
  int r = InRange(flag, 0, 1) ? device_.WriteImage(image, flag) : kFailed;
  return Log(name, {CallArg::Bytes(image, image ? ::t402::kMemorySize : 0), I(flag)}, r);
}

int Library::GetDataByAddress(const char* name, int* value, int address) {
  return Log(name, {O(value), I(address)}, device_.GetDataByAddress(value, address));
}

int Library::GetKeyMode(const char* name, int* mode) { return Log(name, {O(mode)}, device_.GetKeyMode(mode)); }

int Library::SetKeyMode(const char* name, int mode) {
  // The highest mode is one below the number of profiles, since modes count from 0.
  return Log(name, {I(mode)}, InRange(mode, 0, limits_.profiles - 1) ? device_.SetKeyMode(mode) : kFailed);
}

int Library::GetFireKey(const char* name, int which, int* value, int* number) {
  return Log(name, {I(which), O(value), O(number)}, device_.GetFireKey(which, value, number));
}

int Library::SetFireKey(const char* name, int which, int value, int number) {
  // `which` is left to the device; only the value and the number are checked here.
  bool ok = IsByte(value) && InRange(number, 0, 0xFFFF);
  return Log(name, {I(which), I(value), I(number)}, ok ? device_.SetFireKey(which, value, number) : kFailed);
}

int Library::SetMacro(const char* name, int index, const unsigned char* header, const unsigned char* data, int length) {
  // The length limit is applied only for index -1. With another index the length goes to the
  // device unchecked.
  bool fits = index != -1 || InRange(length, 1, limits_.maxMacroData);
  // The logged length is worked out apart from the check above, because a refused call is logged
  // too. A length of -1 cast to size_t would be enormous, so anything outside 1 to kMemorySize, or
  // null data, is logged as 0 bytes.
  size_t logged = data && InRange(length, 1, ::t402::kMemorySize) ? static_cast<size_t>(length) : 0;
  int r = fits ? device_.SetMacro(index, header, data, length) : kFailed;
  return Log(name, {I(index), CallArg::Bytes(header, header ? 16 : 0), CallArg::Bytes(data, logged), I(length)}, r);
}

int Library::GetMacro(const char* name, int index, unsigned char* header, unsigned char* data, int* address,
                      int* size) {
  int r = kFailed;
  if (header && data && address && size) {
    // The macro comes into a buffer that holds any the area can; only one that fits the caller's
    // buffer is handed out.
    std::vector<uint8_t> whole(::t402::kMemorySize);
    int a = 0, n = 0;
    // Header, address and size are also collected in locals, so the four outputs are filled
    // together on success or left alone on failure.
    uint8_t h[::t402::kMacroHeaderLength];
    r = device_.GetMacro(index, h, whole.data(), &a, &n);
    // A macro can be read correctly and still be refused: with a limit of 100, one of 120 data
    // bytes gives -1. This must come before the copy, which trusts n to fit the caller's buffer.
    if (r == 0 && n > limits_.maxMacroData) r = kFailed;
    if (r == 0) {
      std::memcpy(header, h, sizeof h);
      std::memcpy(data, whole.data(), static_cast<size_t>(n));
      *address = a;
      *size = n;
    }
  }
  return Log(name, {I(index), O(header), O(data), O(address), O(size)}, r);
}

int Library::GetFireMacro(const char* name, int index, unsigned char* script, int* p1, int* p2, int* r, int* g,
                          int* b) {
  return Log(name, {I(index), O(script), O(p1), O(p2), O(r), O(g), O(b)},
             device_.GetFireMacro(index, script, p1, p2, r, g, b));
}

int Library::SetFireMacro(const char* name, int index, const unsigned char* script, int p1, int p2, int r, int g,
                          int b) {
  // Both forms of an adjustment end up as the same byte: -1 & 0xFF is 255 and -128 & 0xFF is 128.
  // A caller that sets -1 therefore reads back 255 and has to turn it into a signed value itself.
  bool ok = IsAdjustment(p1) && IsAdjustment(p2) && IsByte(r) && IsByte(g) && IsByte(b);
  // The script has no length argument either; the model's fireScriptLength says how many bytes a
  // caller must supply.
  size_t logged = script ? static_cast<size_t>(limits_.fireScriptLength) : 0;
  // The mouse keeps each adjustment as one byte; the getter hands that byte back (0 to 255).
  return Log(name, {I(index), CallArg::Bytes(script, logged), I(p1), I(p2), I(r), I(g), I(b)},
             ok ? device_.SetFireMacro(index, script, p1 & 0xFF, p2 & 0xFF, r, g, b) : kFailed);
}

int Library::GetChangeData(const char* name, int* data) { return Log(name, {O(data)}, device_.GetChangeData(data)); }

int Library::SetCallBack(const char* name, DeviceEventCallBack callback, void* user) {
  // The log gets only whether a callback was given, as 1 or 0, and the user pointer as a number.
  return Log(name, {I(callback ? 1 : 0), I(static_cast<int64_t>(reinterpret_cast<intptr_t>(user)))},
             device_.SetCallBack(callback, user));
}

}  // namespace sim::tmodel
