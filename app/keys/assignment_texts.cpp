/*
 * Composes the label of a mouse button from the fields of its assignment record. A public function
 * passes its model, and for the T models its stores, to TModelText or R8xText; these switch on the
 * class and leave a Result, which Finish turns into text. The two families number their classes
 * differently, so a class value has a meaning only within its family. The T-model path also writes
 * to the model's settings while it composes. Store locks are taken inside helpers or for a single
 * statement, and are released before Finish looks up a language text.
 */
#include "app/keys/assignment_texts.h"

#include <string_view>

#include "app/keys/key_codes.h"
#include "app/stores/language_text.h"
#include "app/stores/shared_stores.h"

namespace {

// A result: a text id to look up, or a literal text (key spellings, macro names).
struct Result {
  // A view, so it must refer to text that outlives the Result; the ids used here are string
  // literals. When it is not empty, Finish ignores `literal`.
  std::u16string_view id;
  std::u16string literal;
};

Result Id(std::u16string_view id) { return {id, {}}; }
Result Literal(std::u16string text) { return {{}, std::move(text)}; }
Result None() { return {}; }

// A Result with neither part set gives the empty text, which is how an unknown class or flags
// value ends up.
std::u16string Finish(const Result& r) { return r.id.empty() ? r.literal : LanguageText(r.id); }

// The flags are compared as a whole, not bit by bit: 4 gives *056, but 3 gives no text.
Result MouseButton(int flags) {
  switch (flags) {
    case 1:
      return Id(u"*054");
    case 2:
      return Id(u"*055");
    case 4:
      return Id(u"*056");
    case 8:
      return Id(u"*079");
    case 16:
      return Id(u"*078");
    default:
      return None();
  }
}

// The bits are independent and the order of the names is fixed: flags 5 gives "Ctrl+Alt+".
std::u16string ModifierPrefixes(int flags) {
  std::u16string text;
  if (flags & 1) text += u"Ctrl+";
  if (flags & 2) text += u"Shift+";
  if (flags & 4) text += u"Alt+";
  if (flags & 8) text += u"Win+";
  return text;
}

// The modifier prefixes and a key name; without a name the prefixes' last plus sign goes instead.
std::u16string KeyWithModifiers(int flags, int code) {
  std::u16string text = ModifierPrefixes(flags);
  std::u16string name = GetKeyName(code);
  if (!name.empty()) {
    text += name;
  } else if (!text.empty()) {
    // With flags 3 and a code that has no name, "Ctrl+Shift+" becomes "Ctrl+Shift".
    text.pop_back();
  }
  return text;
}

// A consumer-page usage, upper byte `high` and lower byte `low`.
Result ConsumerUsage(int high, int low) {
  // For example, high 0x01 and low 0x92 make 0x0192, which gives *028.
  switch ((high << 8) | low) {
    case 0x00B5:
      return Id(u"*019");
    case 0x00B6:
      return Id(u"*020");
    case 0x00B7:
      return Id(u"*021");
    case 0x00CD:
      return Id(u"*022");
    case 0x00E2:
      return Id(u"*023");
    case 0x00E9:
      return Id(u"*024");
    case 0x00EA:
      return Id(u"*025");
    case 0x018A:
      return Id(u"*027");
    case 0x0192:
      return Id(u"*028");
    case 0x0194:
      return Id(u"*029");
    case 0x0221:
      return Id(u"*030");
    case 0x0223:
      return Id(u"*031");
    case 0x0224:
      return Id(u"*032");
    case 0x0225:
      return Id(u"*033");
    case 0x0226:
      return Id(u"*034");
    case 0x0227:
      return Id(u"*035");
    case 0x022A:
      return Id(u"*036");
    default:
      return None();
  }
}

// The models whose records TModelText reads; the value selects the rules in which they differ.
enum class TModel { T402, T417, T530 };

// The name of the first device macro at `address`.
std::u16string DeviceMacroName(Guarded<MacroList>& macros, int address) {
  // The lock is held until the name has been copied into the return value. Null items in the list
  // are skipped.
  auto list = macros.Lock();
  for (const MacroItemPtr& item : *list) {
    if (item && item->address == address) return item->name;
  }
  return {};
}

// Finds which of the three fire key entries a class 6 record stands for, and stores the record's
// Continue choice in that entry. The low four bits of `flags` are the count, and `code` and
// `value` are the high and low byte of the time. On a T402, flags 0x13, code 0x01 and value 0x2C
// mean count 3, time 300 and Continue 0. The position of the entry, not its content, decides the
// text.
template <class Settings>
Result FireKeyText(TModel model, Guarded<Settings>& store, int flags, int code, int value) {
  static constexpr std::u16string_view kTexts[] = {u"*122", u"*123", u"*124"};
  const int count = flags & 0x0F;
  const int time = code * 256 + value;
  // Continue is off only when the upper four bits are exactly 1: 0x13 gives 0, while 0x03 and 0x33
  // give 1.
  int continueFlag = (flags & 0xF0) != 0x10 ? 1 : 0;
  // The T417 looks at bit 0x80 alone, so 0x13 gives 0 and 0x83 gives 1.
  if (model == TModel::T417) continueFlag = (flags & 0x80) ? 1 : 0;
  auto s = store.Lock();
  for (std::size_t k = 0; k < 3; ++k) {
    FireKeyEntry& entry = s->FireKeys[k];
    if (entry.Count != count) continue;
    // On the T530 the time is part of the match. On the other models the count alone selects the
    // entry, and the record's time is written into it.
    if (model == TModel::T530) {
      if (entry.Time != time) continue;
    } else {
      entry.Time = time;
    }
    // An entry whose time is 0 does not count as a match, so the search moves on.
    if (entry.Time == 0) continue;
    entry.Continue = continueFlag;
    return Id(kTexts[k]);
  }
  return None();
}

// For slots 0 to 7 the bit 0x10 does not change the text: 0x02 and 0x12 both give *102. Only slot
// 7 and the value 0x8F depend on the model.
Result FireMacroSlot(TModel model, int flags) {
  switch (flags) {
    case 0x00:
    case 0x10:
      return Id(u"*100");
    case 0x01:
    case 0x11:
      return Id(u"*101");
    case 0x02:
    case 0x12:
      return Id(u"*102");
    case 0x03:
    case 0x13:
      return Id(u"*103");
    case 0x04:
    case 0x14:
      return Id(u"*104");
    case 0x05:
    case 0x15:
      return Id(u"*105");
    case 0x06:
    case 0x16:
      // The T417's dialog assigns its 7.62 mm preset with these flags as well (and 7 or 0x17).
      return Id(u"*106");
    case 0x07:
    case 0x17:
      return model == TModel::T530 ? None() : Id(u"*106");
    case 0x8F:
      return model == TModel::T530 ? Id(u"*131") : None();
    default:
      return None();
  }
}

// The two values are the high and low byte of a macro address, so the T402's pairs are the
// addresses 0x0710 and 0x0122.
bool IsBuiltInMacro(TModel model, int flags, int code) {
  switch (model) {
    case TModel::T402:
      return (flags == 7 && code == 0x10) || (flags == 1 && code == 0x22);
    case TModel::T417:
      return flags == 6 && code == 0xA0;
    case TModel::T530:
      return flags == 1 && code == 0x30;
  }
  return false;
}

// A template because the settings type may differ between models; it needs the members FireKeys
// and SpecialFunctionValue. Classes without a case, such as 13 and 15, give the empty text.
template <class Settings>
std::u16string TModelText(TModel model, Guarded<Settings>& store, Guarded<MacroList>& macros, int cls, int flags,
                          int code, int value) {
  Result r;
  switch (cls) {
    case 0:
      r = Id(u"*095");
      break;
    case 1:
      r = MouseButton(flags);
      break;
    case 2:
      // Win (flag 8) with D (key code 7) and no second key gets a language text of its own instead
      // of "Win+D".
      if (flags == 8 && code == 7 && value == 0) {
        r = Id(u"*099");
      } else {
        std::u16string text = KeyWithModifiers(flags, code);
        // The second key of a two-key code (or the only key); no plus sign before an empty text.
        if (std::u16string second = GetKeyName(value); !second.empty()) {
          // With flags 1, code 0 and value 5, KeyWithModifiers has dropped the plus and returned
          // "Ctrl"; it is put back here, giving "Ctrl+B".
          if (!text.empty()) text += u"+";
          text += second;
        }
        r = Literal(std::move(text));
      }
      break;
    case 3:
      r = ConsumerUsage(flags, code);
      break;
    case 4:
      r = flags == 1 ? Id(u"*119") : flags == 2 ? Id(u"*120") : flags == 3 ? Id(u"*121") : None();
      break;
    case 5:
      r = Id(u"*093");
      break;
    case 6:
      r = FireKeyText(model, store, flags, code, value);
      break;
    case 7:
      // The mask ignores bits 3 to 6, so 0x80 and 0x88 both give *115.
      switch (flags & 0x87) {
        case 0x80:
          r = Id(u"*115");
          break;
        case 0x81:
          r = Id(u"*116");
          break;
        case 0x82:
          r = Id(u"*127");
          break;
        default:
          break;
      }
      break;
    case 8:
      r = flags == 0 ? Id(u"*092") : flags == 1 ? Id(u"*129") : None();
      break;
    case 9:
      r = flags == 0 ? Id(u"*089") : flags == 1 ? Id(u"*090") : flags == 2 ? Id(u"*091") : None();
      break;
    case 10:
      r = flags == 0 ? Id(u"*125") : flags == 1 ? Id(u"*126") : None();
      break;
    case 11:
      r = FireMacroSlot(model, flags);
      // The value is stored whatever the flags are, even when no text was found for them. The lock
      // lasts for this statement only.
      store.Lock()->SpecialFunctionValue = value;
      break;
    case 12:
      r = Id(u"*128");
      break;
    case 14:
      r = Id(u"*094");
      break;
    case 16:
      // The built-in addresses are tested first, so a list item at the same address does not
      // supply the name.
      r = IsBuiltInMacro(model, flags, code) ? Id(u"*130") : Literal(DeviceMacroName(macros, flags * 256 + code));
      break;
    default:
      break;
  }
  return Finish(r);
}

enum class R8xModel { R8X, R8X_Driver };

// The name of the device macro at `address`, from the buffers the mouse's read loaded (reading the
// key records loads the macros they run): a text is composed on the UI thread and reads no device.
std::u16string R8xMacroName(R8xModel model, int address) {
  auto buffers = (model == R8xModel::R8X ? DeviceMacroBuffers_R8X : DeviceMacroBuffers_R8X_Driver).Lock();
  auto it = buffers->find(address);
  // find() is used so that looking up an unknown address adds no entry; an entry with a null
  // pointer gives the empty text too.
  return it != buffers->end() && it->second ? it->second->name : std::u16string();
}

// These records have no separate code field: `value` carries the key code, the low byte of a
// consumer usage or the low byte of a macro address. Functions that the T models tell apart by
// flags have classes of their own here, such as 5, 7 and 8 for *089 to *091.
std::u16string R8xText(R8xModel model, int cls, int flags, int value) {
  Result r;
  switch (cls) {
    case 0:
      r = Id(u"*095");
      break;
    case 1:
      r = MouseButton(flags);
      break;
    case 2:
      r = (flags == 8 && value == 7) ? Id(u"*099") : Literal(KeyWithModifiers(flags, value));
      break;
    case 3:
      r = ConsumerUsage(flags, value);
      break;
    case 5:
      r = Id(u"*089");
      break;
    case 6:
    case 14:
      // Address 0x00F0 has a fixed text and is not looked up among the macro buffers; flags 0x01
      // with value 0xF0 is the ordinary address 0x01F0.
      r = (value == 0xF0 && flags == 0) ? Id(u"*097") : Literal(R8xMacroName(model, flags * 256 + value));
      break;
    case 7:
      r = Id(u"*090");
      break;
    case 8:
      r = Id(u"*091");
      break;
    case 9:
      r = Id(u"*092");
      break;
    case 10:
      r = Id(u"*093");
      break;
    case 12:
      // Counting starts at 1 here: flags 1 gives *100, which FireMacroSlot gives for 0.
      switch (flags) {
        case 1:
          r = Id(u"*100");
          break;
        case 2:
          r = Id(u"*101");
          break;
        case 3:
          r = Id(u"*102");
          break;
        case 4:
          r = Id(u"*103");
          break;
        case 5:
          r = Id(u"*104");
          break;
        case 6:
        case 7:
          r = Id(u"*105");
          break;
        case 8:
        case 9:
        case 10:
          r = Id(u"*106");
          break;
        default:
          break;
      }
      break;
    case 13:
      r = Id(u"*098");
      break;
    case 15:
      r = Id(u"*096");
      break;
    case 16:
      r = Id(u"*094");
      break;
    default:
      break;
  }
  return Finish(r);
}

}  // namespace

// The settings and the macro list must belong to the model passed, because composing the text can
// write to those settings.
std::u16string GetMacroKeyText_T402(int cls, int flags, int code, int value) {
  return TModelText(TModel::T402, DeviceSettings_T402, DeviceMacroList_T402, cls, flags, code, value);
}

std::u16string GetMacroKeyText_T417(int cls, int flags, int code, int value) {
  return TModelText(TModel::T417, DeviceSettings_T417, DeviceMacroList_T417, cls, flags, code, value);
}

std::u16string GetMacroKeyText_T530(int cls, int flags, int code, int value) {
  return TModelText(TModel::T530, DeviceSettings_T530, DeviceMacroList_T530, cls, flags, code, value);
}

std::u16string GetMacroKeyText_R8X(int cls, int flags, int value) { return R8xText(R8xModel::R8X, cls, flags, value); }

std::u16string GetMacroKeyText_R8X_Driver(int cls, int flags, int value) {
  return R8xText(R8xModel::R8X_Driver, cls, flags, value);
}
