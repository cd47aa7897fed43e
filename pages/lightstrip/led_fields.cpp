/*
 * Packs and unpacks the small numbers held in the three bytes of an effect entry, and splits an
 * effect's visibility text into its groups. The numeric setters hold their argument to the field's
 * range and pass it to WithBits, so neighbouring fields keep their values. Some fields share bits,
 * so writing a stepped colour also changes what the direction, transition colour and colour loop
 * count read.
 */
#include "pages/lightstrip/led_fields.h"

#include <algorithm>

namespace lightstrip {
namespace {

// Replaces width bits from shift up and masks value to that width, so a larger value cannot spill
// into the next field. WithBits(0x85, 4, 3, 2) has mask 0x70 and gives 0xA5.
uint8_t WithBits(uint8_t byte, int shift, int width, int value) {
  const int mask = ((1 << width) - 1) << shift;
  return static_cast<uint8_t>((byte & ~mask) | ((value << shift) & mask));
}

// The pieces of `text` that are each ended by `end`; what follows the last `end` is dropped.
std::vector<std::u16string> Ended(const std::u16string& text, char16_t end) {
  std::vector<std::u16string> pieces;
  size_t start = 0;
  for (size_t at = text.find(end); at != std::u16string::npos; at = text.find(end, start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  return pieces;
}

}  // namespace

void SetDirection(LedEntryBytes& e, int direction) { e.r = WithBits(e.r, 0, 3, std::clamp(direction, 0, 7)); }
void SetVoiceRhythm(LedEntryBytes& e, bool rhythm) { e.r = WithBits(e.r, 3, 1, rhythm ? 1 : 0); }
int SpeedPosition(const LedEntryBytes& e) { return 7 - ((e.r >> 4) & 0x07); }
// The slider runs against the stored speed: position 2 stores 5, and SpeedPosition turns it back
// to 2.
void SetSpeedPosition(LedEntryBytes& e, int position) { e.r = WithBits(e.r, 4, 3, 7 - std::clamp(position, 0, 7)); }
void SetTransitionColor(LedEntryBytes& e, int color) { e.g = WithBits(e.g, 0, 3, std::clamp(color, 0, 7)); }
void SetBackgroundOn(LedEntryBytes& e, bool on) { e.g = WithBits(e.g, 3, 1, on ? 1 : 0); }
void SetBackgroundColor(LedEntryBytes& e, int color) { e.g = WithBits(e.g, 4, 3, std::clamp(color, 0, 7)); }
void SetColorLoopCount(LedEntryBytes& e, int shown) { e.b = WithBits(e.b, 0, 3, std::clamp(shown, 1, 8) - 1); }
void SetDirectionLoopCount(LedEntryBytes& e, int shown) { e.b = WithBits(e.b, 3, 5, std::clamp(shown, 1, 32) - 1); }

int StepLevelValue(int level) { return std::clamp(level * 64, 0, 255); }

int StepLevelOf(int value) {
  if (value <= 0) return 0;
  if (value < 64) return 1;
  if (value < 128) return 2;
  if (value < 192) return 3;
  return 4;
}

uint32_t SteppedColor(const LedEntryBytes& e) {
  auto v = [](uint8_t byte) { return static_cast<uint32_t>(StepLevelValue(byte & 0x07)); };
  return 0xFF000000u | (v(e.r) << 16) | (v(e.g) << 8) | v(e.b);
}

void SetSteppedColor(LedEntryBytes& e, uint32_t argb) {
  e.r = WithBits(e.r, 0, 3, StepLevelOf(static_cast<int>((argb >> 16) & 0xFF)));
  e.g = WithBits(e.g, 0, 3, StepLevelOf(static_cast<int>((argb >> 8) & 0xFF)));
  e.b = WithBits(e.b, 0, 3, StepLevelOf(static_cast<int>(argb & 0xFF)));
}

std::vector<GroupVisibility> ParseVisibilityText(const std::u16string& raw) {
  std::u16string text;
  for (char16_t c : raw) {
    if (c != u' ') text += c;
  }
  // Seven bare semicolons give seven Hidden groups, whereas a missing final ';' loses the seventh
  // part and gives an empty result.
  const std::vector<std::u16string> parts = Ended(text, u';');
  if (parts.size() != kGroupCount) return {};
  std::vector<GroupVisibility> groups;
  for (const std::u16string& part : parts) {
    GroupVisibility g;
    if (part.empty()) {
      g.kind = GroupVisibility::Kind::Hidden;
    } else if (part.find(u"all-") != std::u16string::npos) {
      g.kind = GroupVisibility::Kind::All;
      g.allShown = part.find(u"-true") != std::u16string::npos;
    } else {
      g.kind = GroupVisibility::Kind::Listed;
      // A part such as 1,2,-true.3,-false. shows 1 and 2 and hides 3: the state is what follows
      // the last comma, and Ended drops it from the names because no comma ends it. A list with
      // another state is skipped.
      for (const std::u16string& list : Ended(part, u'.')) {
        const size_t tail = list.rfind(u',');
        const std::u16string state = tail == std::u16string::npos ? list : list.substr(tail + 1);
        const bool shown = state == u"-true";
        if (!shown && state != u"-false") continue;
        for (const std::u16string& name : Ended(list, u',')) {
          if (!name.empty()) (shown ? g.shown : g.hidden).push_back(name);
        }
      }
    }
    groups.push_back(std::move(g));
  }
  return groups;
}

}  // namespace lightstrip
