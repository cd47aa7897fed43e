/*
 * Keeps the keyboard's key records consistent with the two slot lists they refer to by code. A
 * key's code doubles as a list index, so whenever slots move, a walk over the four maps in fixed
 * order rewrites the codes and puts back the default of a key that finds no slot. After a device
 * read, SettleKeysAfterRead runs the passes: FN keys first if the keyboard is to be followed, then
 * combinations, then macros. The functions work on shared global stores, and their nested locks
 * rely on the keyboard's stores sharing one recursive mutex.
 */
#include "pages/k27/keyboard_keys.h"

#include <algorithm>
#include <functional>
#include <set>

#include "app/stores/shared_stores.h"
#include "app/stores/string_constants.h"
#include "platform/trace.h"

namespace pages::k27 {

namespace {

constexpr int kSpaceBarCode = 0x2C;
// Sixteen two-byte combination entries fill bytes 152 to 183 of a profile table, so the FN codes
// start right behind them at 184.
constexpr std::size_t kComboOffset = 152;
constexpr std::size_t kFnOffset = 184;

// Where a key sits: its profile, its layer and its name in that layer's map.
struct KeyPlace {
  int profile = 0;
  bool fnLayer = false;
  // Refers to the map's own key string, so a place is valid only during the visit it is passed to.
  const std::u16string& name;
};

// Visits every record of the four maps in slot order: profile 0, profile 1, FN 0, FN 1, each in
// key order.
void ForEachKey(const std::function<void(KeyData& key, const KeyPlace& place)>& visit) {
  struct Layer {
    Guarded<KeyMap>* map;
    int profile;
    bool fnLayer;
  };
  for (const Layer& layer : {Layer{&KeyMapProfile0, 0, false}, Layer{&KeyMapProfile1, 1, false},
                             Layer{&FnKeyMapProfile0, 0, true}, Layer{&FnKeyMapProfile1, 1, true}}) {
    // The layer stays locked and is being iterated while the visitor runs: a visitor may change
    // records but must not add or remove map entries.
    auto keys = layer.map->Lock();
    for (auto& [name, key] : *keys) {
      if (key) visit(*key, KeyPlace{layer.profile, layer.fnLayer, name});
    }
  }
}

// Accepts upper-case digits only, as "%02X" prints them; a lower-case name therefore has no table
// byte.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The byte of a profile table that holds the key's code: byte i for the main key "KB_%02X" with i
// (below 152), byte 184 + j for FN key j; nullopt for a name of neither form.
std::optional<std::size_t> CodeByte(const KeyPlace& place) {
  if (place.fnLayer) {
    const auto it = std::find(FnKeyNames.begin(), FnKeyNames.end(), place.name);
    if (it == FnKeyNames.end()) return std::nullopt;
    return kFnOffset + static_cast<std::size_t>(it - FnKeyNames.begin());
  }
  if (place.name.size() != 5 || place.name.compare(0, 3, u"KB_") != 0) return std::nullopt;
  const int high = HexDigit(place.name[3]);
  const int low = HexDigit(place.name[4]);
  if (high < 0 || low < 0) return std::nullopt;
  // "KB_2C" gives 2 * 16 + 12 = 44; "KB_98" gives 152, the first combination byte, and is rejected
  // below.
  const std::size_t index = static_cast<std::size_t>(high) * 16 + static_cast<std::size_t>(low);
  if (index >= kComboOffset) return std::nullopt;
  return index;
}

// Whether the record holds the code the keyboard reports for it in `table`: false for a record the
// read left as it was (an FN key the keyboard reports at its default code).
bool HoldsTableCode(const KeyData& key, const KeyPlace& place, const ProfileTable& table) {
  const std::optional<std::size_t> at = CodeByte(place);
  return at && key.currentCode == table[*at];
}

// Only logs. Callers run it before RestoreDefault, which overwrites the text reported here.
void Lost(const KeyData& key, const char* what) {
  platform::Trace(std::string("keyboard: a key lost its ") + what +
                  " (no free slot) and takes its default back: " + platform::ToUtf8(key.text));
}

}  // namespace

Guarded<KeyMap>& KeyMapFor(int profile, bool fnLayer) {
  if (fnLayer) return profile == 0 ? FnKeyMapProfile0 : FnKeyMapProfile1;
  return profile == 0 ? KeyMapProfile0 : KeyMapProfile1;
}

KeyDataPtr FindKey(const KeyboardKeyRef& key) {
  auto map = KeyMapFor(key.profile, key.fnLayer).Lock();
  auto it = map->find(key.name);
  return it == map->end() ? nullptr : it->second;
}

// The range check also bounds the slot: codes 224 to 239 give slots 0 to 15, so callers can
// subtract the base without a check for negatives.
bool IsCombinationKey(const KeyData& key) {
  return key.type == kKeyTypeCombination && key.currentCode >= kFirstCombinationCode &&
         key.currentCode < kFirstCombinationCode + kMaxCombinations;
}

bool IsMacroKey(const KeyData& key) {
  return key.type == kKeyTypeMacro && key.macro != nullptr && key.currentCode >= kFirstMacroCode &&
         key.currentCode < kFirstMacroCode + kMaxDeviceMacros;
}

void RestoreDefault(KeyData& key) {
  key.type = kKeyTypeKey;
  key.currentCode = key.defaultCode;
  key.macro = nullptr;
  key.text = key.defaultText;
}

CombinationEntries CurrentCombinations() {
  auto texts = KeyComboTextList.Lock();
  auto codes = KeyComboList.Lock();
  CombinationEntries entries;
  // Text and code are paired by index, so a surplus at the end of the longer list is left out.
  const std::size_t n = std::min(texts->size(), codes->size());
  for (std::size_t i = 0; i < n; ++i) entries.push_back(CombinationEntry{(*texts)[i], (*codes)[i]});
  return entries;
}

void SetCombinations(const CombinationEntries& entries) {
  auto texts = KeyComboTextList.Lock();
  auto codes = KeyComboList.Lock();
  texts->clear();
  codes->clear();
  for (const CombinationEntry& e : entries) {
    texts->push_back(e.text);
    codes->push_back(e.code);
  }
}

std::optional<int> AddCombination(const std::u16string& text, int code) {
  auto texts = KeyComboTextList.Lock();
  auto codes = KeyComboList.Lock();
  const auto it = std::find(texts->begin(), texts->end(), text);
  // The text alone identifies an entry: when it is already present, its stored code stays and the
  // `code` argument is ignored.
  if (it != texts->end()) return static_cast<int>(it - texts->begin());
  if (texts->size() >= static_cast<std::size_t>(kMaxCombinations)) return std::nullopt;
  texts->push_back(text);
  // Brings the codes level with the texts before appending, so both land at the same index. With
  // three texts after the push and one code, the codes are padded to two and the new one becomes
  // index 2.
  codes->resize(texts->size() - 1);
  codes->push_back(code);
  return static_cast<int>(texts->size() - 1);
}

std::optional<int> AddDeviceMacro(const MacroItemPtr& macro) {
  if (!macro) return std::nullopt;
  auto macros = KeyboardDeviceMacros.Lock();
  const auto it = std::find(macros->begin(), macros->end(), macro);
  if (it != macros->end()) return static_cast<int>(it - macros->begin());
  if (macros->size() >= static_cast<std::size_t>(kMaxDeviceMacros)) return std::nullopt;
  macros->push_back(macro);
  return static_cast<int>(macros->size() - 1);
}

int CombinationTextsInUse(const KeyData* edited, const std::u16string& text) {
  // Starting with `text` makes the result at least 1, and the set counts keys sharing a text once.
  // If keys hold A, A and B and one A is edited to C, the result is 3. A null `edited` excludes no
  // key.
  std::set<std::u16string> texts{text};
  ForEachKey([&](KeyData& key, const KeyPlace&) {
    if (&key != edited && IsCombinationKey(key)) texts.insert(key.text);
  });
  return static_cast<int>(texts.size());
}

// Unlike RebuildDeviceMacros, this does not empty the lists; entries already there keep their
// slots, and keys are matched to them by text first.
int RebuildCombinations(const CombinationEntries& previous) {
  int lost = 0;
  ForEachKey([&](KeyData& key, const KeyPlace&) {
    if (!IsCombinationKey(key)) return;
    const std::size_t old = static_cast<std::size_t>(key.currentCode - kFirstCombinationCode);
    std::optional<int> slot;
    // Fetched again for each key, because an earlier key in the walk may have appended an entry
    // that this one can share.
    const CombinationEntries now = CurrentCombinations();
    const auto same =
        std::find_if(now.begin(), now.end(), [&](const CombinationEntry& e) { return e.text == key.text; });
    if (same != now.end()) {
      slot = static_cast<int>(same - now.begin());
    } else if (old < previous.size()) {
      slot = AddCombination(key.text, previous[old].code);
    }
    if (slot) {
      // A key with code 229 had slot 5; if its text now sits in slot 1, its code becomes 225.
      key.currentCode = kFirstCombinationCode + *slot;
    } else {
      Lost(key, "combination");
      RestoreDefault(key);
      ++lost;
    }
  });
  return lost;
}

int RebuildDeviceMacros() {
  // Nothing is lost by clearing first, as each macro key holds its own macro pointer. The walk
  // refills the list from those, and keys with the same macro share a slot: the third distinct
  // macro gets slot 2, code 194.
  KeyboardDeviceMacros.Lock()->clear();
  int lost = 0;
  ForEachKey([&](KeyData& key, const KeyPlace&) {
    if (!IsMacroKey(key)) return;
    if (const std::optional<int> slot = AddDeviceMacro(key.macro)) {
      key.currentCode = kFirstMacroCode + *slot;
    } else {
      Lost(key, "macro");
      RestoreDefault(key);
      ++lost;
    }
  });
  return lost;
}

int TakeCombinationsFromTables(const ProfileTable& profile0, const ProfileTable& profile1) {
  // The entries the keys referred to before the read.
  const CombinationEntries previous = CurrentCombinations();
  // The old entries must be copied before this, since records the read did not touch still index
  // into them.
  SetCombinations({});
  int lost = 0;
  ForEachKey([&](KeyData& key, const KeyPlace& place) {
    if (!IsCombinationKey(key)) return;
    const ProfileTable& table = place.profile == 0 ? profile0 : profile1;
    // Code 226 gives k = 2, whose entry is bytes 156 and 157 of the table; 0x81 and 0x04 there
    // combine, high byte first, to 0x8104.
    const std::size_t k = static_cast<std::size_t>(key.currentCode - kFirstCombinationCode);
    std::optional<int> code;
    if (HoldsTableCode(key, place, table)) {
      // Read from the keyboard: the entry the keyboard plays for it.
      code = (table[kComboOffset + 2 * k] << 8) | table[kComboOffset + 2 * k + 1];
    } else if (k < previous.size()) {
      // A record the read left as it was keeps its own combination: the keyboard's entry at its
      // old slot belongs to whatever the keyboard holds now.
      code = previous[k].code;
    }
    // Keys from both profiles compete for the same sixteen slots here, and the first key with a
    // given text decides the code for later ones.
    const std::optional<int> slot = code ? AddCombination(key.text, *code) : std::nullopt;
    if (slot) {
      key.currentCode = kFirstCombinationCode + *slot;
    } else {
      Lost(key, "combination");
      RestoreDefault(key);
      ++lost;
    }
  });
  return lost;
}

int FollowTablesInFnLayer(const ProfileTable& profile0, const ProfileTable& profile1) {
  int followed = 0;
  ForEachKey([&](KeyData& key, const KeyPlace& place) {
    if (!place.fnLayer) return;
    const std::optional<std::size_t> at = CodeByte(place);
    if (!at) return;
    const ProfileTable& table = place.profile == 0 ? profile0 : profile1;
    // The read leaves only a key the keyboard reports at its default code; its default is what the
    // keyboard holds.
    if (key.currentCode == table[*at] || table[*at] != key.defaultCode) return;
    // With default code 58 and current code 226, a table byte of 58 leads here, while a table byte
    // of 60 leaves the record alone.
    RestoreDefault(key);
    ++followed;
  });
  return followed;
}

int KeepOwnMacros(const ProfileTable& profile0, const ProfileTable& profile1) {
  // A snapshot of the slots as they stand after the read, against which each untouched macro key
  // is compared by pointer.
  const MacroList slots = *KeyboardDeviceMacros.Lock();
  bool elsewhere = false;
  ForEachKey([&](KeyData& key, const KeyPlace& place) {
    if (!IsMacroKey(key) || HoldsTableCode(key, place, place.profile == 0 ? profile0 : profile1)) return;
    const std::size_t slot = static_cast<std::size_t>(key.currentCode - kFirstMacroCode);
    if (slot >= slots.size() || slots[slot] != key.macro) elsewhere = true;
  });
  // Done after the walk because a rebuild renumbers macro keys in every layer; without a conflict
  // the slots stay as they are.
  return elsewhere ? RebuildDeviceMacros() : 0;
}

int SettleKeysAfterRead(const ProfileTable& profile0, const ProfileTable& profile1, bool followKeyboard) {
  // Has to come first: an FN key put back to its default here no longer claims a combination or
  // macro slot in the passes below.
  if (followKeyboard) FollowTablesInFnLayer(profile0, profile1);
  const int lost = TakeCombinationsFromTables(profile0, profile1);
  return lost + KeepOwnMacros(profile0, profile1);
}

std::u16string KeyImage(const KeyData& key) {
  // The current code picks the space bar images, so another key assigned 0x2C gets the changed
  // space bar picture, and the space bar itself, given another code, gets the ordinary changed
  // one.
  if (key.currentCode == kSpaceBarCode) {
    return key.defaultCode == kSpaceBarCode ? u"Image\\key_normal_Spacebar.png" : u"Image\\key_change_Spacebar.png";
  }
  return key.currentCode == key.defaultCode ? u"Image\\key_normal.png" : u"Image\\key_change.png";
}

std::u16string KeyButtonImage(std::u16string_view file) {
  return u"file='" + std::u16string(file) + u"' corner='5,5,5,5'";
}

}  // namespace pages::k27
