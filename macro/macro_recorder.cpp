/*
 * Turns live key and mouse-button events into macro rows while a recording runs. Starting installs
 * two hooks whose callbacks feed the event handlers and then pass the event down the chain. Both
 * handlers filter the event, ask the target for room, add the delay row, add the input row and
 * count it, in that order. The shared state number decides whether a delay row comes first, so it
 * moves to 2 only after the rows are made.
 */
#include "macro/macro_recorder.h"

#include "app/files/file_helpers.h"
#include "app/keys/key_codes.h"
#include "app/macros/recording_cleanup.h"
#include "app/stores/shared_stores.h"
#include "macro/value_dialog.h"
#include "platform/inputcodes.h"

namespace macro {

namespace in = platform::input;
namespace hook = platform::inputhook;

bool IsRecordedButtonMessage(uint32_t message) {
  switch (message) {
    case in::WM_LBUTTONDOWN:
    case in::WM_LBUTTONUP:
    case in::WM_RBUTTONDOWN:
    case in::WM_RBUTTONUP:
    case in::WM_MBUTTONDOWN:
    case in::WM_MBUTTONUP:
    case in::WM_XBUTTONDOWN:
    case in::WM_XBUTTONUP:
      return true;
    default:
      return false;
  }
}

// The hook callbacks capture this object, so they must not outlive it.
MacroRecorder::~MacroRecorder() { RemoveHooks(); }

void MacroRecorder::Start() {
  // A restart would otherwise overwrite the handles of hooks still installed.
  RemoveHooks();
  ClearRecordCounters();
  keyboardHook_ = hook::InstallKeyboardHook([this](int code, uint32_t message, const hook::KeyboardHookData* data) {
    // Copied first, so the chain call gets this hook's handle even if handling the event clears
    // the member.
    const hook::HookHandle self = keyboardHook_;
    OnKeyboardEvent(message, data);
    return hook::CallNextHook(self, code, message, data);
  });
  mouseHook_ = hook::InstallMouseHook([this](int code, uint32_t message, const hook::MouseHookData* data) {
    const hook::HookHandle self = mouseHook_;
    OnMouseEvent(message, data);
    return hook::CallNextHook(self, code, message, data);
  });
  state_ = 1;
}

void MacroRecorder::Stop() {
  state_ = 0;
  RemoveHooks();
}

void MacroRecorder::RemoveHooks() {
  if (keyboardHook_ != 0) hook::RemoveHook(keyboardHook_);
  if (mouseHook_ != 0) hook::RemoveHook(mouseHook_);
  // Zero marks "no hook", which lets Stop and then the destructor both come through here.
  keyboardHook_ = 0;
  mouseHook_ = 0;
}

void MacroRecorder::RecordDelay() {
  const int64_t now = GetTickMilliseconds();
  if (!DelayRowComes()) {
    // The time is kept even without a row: it is the base for the next measured delay. Events at
    // 1000 and 1120 ms give no row, then one of 120.
    lastEventTime_ = now;
    return;
  }
  const int64_t delay = delayMode_ == kMeasured ? now - lastEventTime_ : target_.FixedDelayMs();
  lastEventTime_ = now;
  target_.AddRecordedDelay(delay);
}

void MacroRecorder::Count(const RecordedInput& input) {
  if (input.kind == RecordedInput::kButton) {
    auto& counts = input.press ? RecordButtonPressCounts : RecordButtonReleaseCounts;
    ++(*counts.Lock())[GetMouseStepName(input.value)];
    return;
  }
  // Modifier bit 4 and key code 4 are the same number, so the type goes into the counter key too.
  const int type = input.kind == RecordedInput::kModifier ? 0x01 : 0x02;
  auto& counts = input.press ? RecordKeyPressCounts : RecordKeyReleaseCounts;
  ++(*counts.Lock())[RecordKeyCounterKey(type, input.value)];
}

void MacroRecorder::OnKeyboardEvent(uint32_t message, const hook::KeyboardHookData* data) {
  if (state_ == 0 || data == nullptr) return;
  if (message == lastKeyMessage_ && data->vkCode == lastVirtualKey_) return;  // a held key repeating
  RecordedInput input;
  input.press = message != in::WM_KEYUP && message != in::WM_SYSKEYUP;
  input.virtualKey = data->vkCode;
  if (const int bit = ModifierBitOfKey(data->vkCode)) {
    input.kind = RecordedInput::kModifier;
    input.value = bit;
  } else {
    input.kind = RecordedInput::kKey;
    input.value = VirtualKeyToKeyCode(static_cast<int>(data->vkCode));
  }
  // A refused event leaves time, counters and last key untouched, so the next measured delay still
  // runs from the last recorded event.
  if (!target_.HasRoomForRecordedEvent(DelayRowComes(), input)) return;
  RecordDelay();
  target_.AddRecordedInput(input);
  Count(input);
  state_ = 2;
  lastKeyMessage_ = message;
  lastVirtualKey_ = data->vkCode;
}

void MacroRecorder::OnMouseEvent(uint32_t message, const hook::MouseHookData* data) {
  if (!IsRecordedButtonMessage(message) || state_ == 0 || buttonHovered_) return;
  // Stands in for missing hook data; a key event without data is dropped instead.
  const hook::MouseHookData empty;
  RecordedInput input;
  input.kind = RecordedInput::kButton;
  input.value = GetMouseStepCode(message, data != nullptr ? *data : empty);
  input.press = message == in::WM_LBUTTONDOWN || message == in::WM_RBUTTONDOWN || message == in::WM_MBUTTONDOWN ||
                message == in::WM_XBUTTONDOWN;
  if (!target_.HasRoomForRecordedEvent(DelayRowComes(), input)) return;
  RecordDelay();
  target_.AddRecordedInput(input);
  Count(input);
  state_ = 2;
}

}  // namespace macro
