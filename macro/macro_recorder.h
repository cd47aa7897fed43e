#pragma once
// Recording a macro from the live keyboard and mouse. While a recording runs the recorder has a
// keyboard and a mouse hook in the program's input hook chain (platform/inputhook), which the UI
// backend feeds with the key and mouse-button events of the program's own windows; it records
// every key press and release and every button press and release, each after a delay row unless
// it is the first event or delays are off, and passes every event on. No hook is installed while
// no recording runs.
//
// The recorder decides what is recorded and when; its target (a macro page, the keyboard's macro
// manager) makes the rows and says whether the macro has room for them. Presses and releases are
// counted in the program's record counters (RecordKeyPressCounts ...), so that the target can take
// presses that were never released out of the steps when the recording stops.

#include <cstdint>

#include "platform/inputhook.h"

namespace macro {

// One recorded key or button event.
struct RecordedInput {
  enum Kind { kKey, kModifier, kButton };
  Kind kind = kKey;
  bool press = true;
  // kKey: the KeyCode (0 for a key without one); kModifier: the modifier bit (Ctrl 1, Shift 2,
  // Alt 4, left Win 8, right Win 128); kButton: the button step code (0xA1 ... 0x30).
  int value = 0;
  uint32_t virtualKey = 0;  // keys and modifiers: the virtual-key code
};

// Where the recorded rows go.
class RecordingTarget {
 public:
  virtual ~RecordingTarget() = default;
  // Whether the macro has room for the rows of one event: a delay row when `withDelay`, then the
  // row of `input`. A false answer drops the event.
  virtual bool HasRoomForRecordedEvent(bool withDelay, const RecordedInput& input) = 0;
  // Appends a delay row of `ms` milliseconds (measured, or the fixed delay).
  virtual void AddRecordedDelay(int64_t ms) = 0;
  // Appends the row of an event.
  virtual void AddRecordedInput(const RecordedInput& input) = 0;
  // The fixed delay between two events in milliseconds (delay mode 1).
  virtual int64_t FixedDelayMs() = 0;
};

class MacroRecorder {
 public:
  // 0 measured delays, 1 the fixed delay, 2 no delay rows.
  enum DelayMode { kMeasured = 0, kFixed = 1, kNoDelay = 2 };

  explicit MacroRecorder(RecordingTarget& target) : target_(target) {}
  ~MacroRecorder();
  MacroRecorder(const MacroRecorder&) = delete;
  MacroRecorder& operator=(const MacroRecorder&) = delete;

  // Empties the record counters, installs the two hooks and waits for the first event (state 1).
  void Start();
  // Removes the hooks; nothing more is recorded (state 0).
  void Stop();

  // 0 not recording; 1 recording, no event recorded yet; 2 at least one event recorded.
  int State() const { return state_; }
  int GetDelayMode() const { return delayMode_; }
  void SetDelayMode(int mode) { delayMode_ = mode; }
  // While the pointer is over the record button no mouse event is recorded (the click that stops
  // the recording among them).
  bool IsButtonHovered() const { return buttonHovered_; }
  void SetButtonHovered(bool hovered) { buttonHovered_ = hovered; }
  bool HooksInstalled() const { return keyboardHook_ != 0 || mouseHook_ != 0; }

  // The hook procedures' work for one event (the hooks call them; so may tests). Nothing is
  // recorded while the recorder is not recording.
  void OnKeyboardEvent(uint32_t message, const platform::inputhook::KeyboardHookData* data);
  void OnMouseEvent(uint32_t message, const platform::inputhook::MouseHookData* data);

 private:
  // The delay row before an event (none for the first event or with no delays).
  void RecordDelay();
  bool DelayRowComes() const { return state_ != 1 && delayMode_ != kNoDelay; }
  void Count(const RecordedInput& input);
  void RemoveHooks();

  RecordingTarget& target_;
  int state_ = 0;
  int delayMode_ = kMeasured;
  bool buttonHovered_ = false;
  int64_t lastEventTime_ = 0;
  // The last key event recorded (kept across recordings): a key held down repeats its key-down
  // message, and only the first one is a press.
  uint32_t lastKeyMessage_ = 0;
  uint32_t lastVirtualKey_ = 0;
  platform::inputhook::HookHandle keyboardHook_ = 0;
  platform::inputhook::HookHandle mouseHook_ = 0;
};

// True for the eight button messages a recording takes (left, right, middle and side buttons,
// down and up).
bool IsRecordedButtonMessage(uint32_t message);

}  // namespace macro
