#pragma once
// The three bytes of one light-strip effect entry of the T402 and the fields packed into them:
//
//   R: bits 0-2 direction, bit 3 voice reaction (1 rhythm), bits 4-6 speed (7 - slider position)
//   G: bits 0-2 transition colour, bit 3 background colour on, bits 4-6 background colour
//   B: bits 0-2 colour loop count - 1, bits 3-7 direction loop count - 1
//   R, G, B bits 0-2 also hold the stepped colour: a level 0 to 4 per channel.
//
// Bit 7 of R and of G belongs to no field and is kept by every field write.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lightstrip {

struct LedEntryBytes {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
};

inline int Direction(const LedEntryBytes& e) { return e.r & 0x07; }
void SetDirection(LedEntryBytes& e, int direction);
inline bool VoiceRhythm(const LedEntryBytes& e) { return (e.r & 0x08) != 0; }
void SetVoiceRhythm(LedEntryBytes& e, bool rhythm);
// The speed slider's position 0 to 7 (only the speed's three bits count).
int SpeedPosition(const LedEntryBytes& e);
void SetSpeedPosition(LedEntryBytes& e, int position);

inline int TransitionColor(const LedEntryBytes& e) { return e.g & 0x07; }
void SetTransitionColor(LedEntryBytes& e, int color);
inline bool BackgroundOn(const LedEntryBytes& e) { return (e.g & 0x08) != 0; }
void SetBackgroundOn(LedEntryBytes& e, bool on);
inline int BackgroundColor(const LedEntryBytes& e) { return (e.g >> 4) & 0x07; }
void SetBackgroundColor(LedEntryBytes& e, int color);

// Shown loop counts: colours 1 to 8, directions 1 to 32.
inline int ColorLoopCount(const LedEntryBytes& e) { return (e.b & 0x07) + 1; }
void SetColorLoopCount(LedEntryBytes& e, int shown);
inline int DirectionLoopCount(const LedEntryBytes& e) { return (e.b >> 3) + 1; }
void SetDirectionLoopCount(LedEntryBytes& e, int shown);

// Stepped colour: level L of a channel shows as L × 64, held to 255 (level 4 shows 255).
int StepLevelValue(int level);
// The level of a picked channel value: 0 for 0, 1 for 1-63, 2 for 64-127, 3 for 128-191, 4 above.
int StepLevelOf(int value);
// 0xFFRRGGBB of the stepped colour of an entry.
uint32_t SteppedColor(const LedEntryBytes& e);
// Stores the levels of a picked colour in bits 0-2 of R, G and B, keeping their other bits.
void SetSteppedColor(LedEntryBytes& e, uint32_t argb);
inline uint32_t FullColor(const LedEntryBytes& e) {
  return 0xFF000000u | (static_cast<uint32_t>(e.r) << 16) | (static_cast<uint32_t>(e.g) << 8) | e.b;
}

// The voice level is a 6-bit field.
inline constexpr int kMaxVoiceLevel = 63;

// What an effect's visibility text says about one group of controls.
struct GroupVisibility {
  enum class Kind { Hidden, All, Listed };
  Kind kind = Kind::Hidden;
  bool allShown = false;               // Kind::All: every child shown (true) or hidden
  std::vector<std::u16string> shown;   // Kind::Listed: user data of the children shown
  std::vector<std::u16string> hidden;  // and of those hidden
};

// Parses a visibility text: seven parts, each ended by ';'. Fewer or more parts give an empty
// result (the caller then hides every child of every group). Spaces are ignored.
std::vector<GroupVisibility> ParseVisibilityText(const std::u16string& text);

inline constexpr int kGroupCount = 7;

}  // namespace lightstrip
