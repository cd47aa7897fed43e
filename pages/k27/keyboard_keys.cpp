#include "pages/k27/keyboard_keys.h"

#include <algorithm>
#include <functional>
#include <set>

#include "app/stores/shared_stores.h"
#include "platform/trace.h"

namespace pages::k27 {

namespace {

constexpr int kSpaceBarCode = 0x2C;
constexpr std::size_t kComboOffset = 152;

// Visits every record of the four maps in slot order: profile 0, profile 1, FN 0, FN 1, each in
// key order. `profile` is the profile the record belongs to.
void ForEachKey(const std::function<void(KeyData& key, int profile)>& visit) {
  for (const auto& [map, profile] : {std::pair<Guarded<KeyMap>*, int>{&KeyMapProfile0, 0},
                                     {&KeyMapProfile1, 1},
                                     {&FnKeyMapProfile0, 0},
                                     {&FnKeyMapProfile1, 1}}) {
    auto keys = map->Lock();
    for (auto& [name, key] : *keys) {
      if (key) visit(*key, profile);
    }
  }
}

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
  if (it != texts->end()) return static_cast<int>(it - texts->begin());
  if (texts->size() >= static_cast<std::size_t>(kMaxCombinations)) return std::nullopt;
  texts->push_back(text);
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
  std::set<std::u16string> texts{text};
  ForEachKey([&](KeyData& key, int) {
    if (&key != edited && IsCombinationKey(key)) texts.insert(key.text);
  });
  return static_cast<int>(texts.size());
}

int RebuildCombinations(const CombinationEntries& previous) {
  int lost = 0;
  ForEachKey([&](KeyData& key, int) {
    if (!IsCombinationKey(key)) return;
    const std::size_t old = static_cast<std::size_t>(key.currentCode - kFirstCombinationCode);
    std::optional<int> slot;
    const CombinationEntries now = CurrentCombinations();
    const auto same =
        std::find_if(now.begin(), now.end(), [&](const CombinationEntry& e) { return e.text == key.text; });
    if (same != now.end()) {
      slot = static_cast<int>(same - now.begin());
    } else if (old < previous.size()) {
      slot = AddCombination(key.text, previous[old].code);
    }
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

int RebuildDeviceMacros() {
  KeyboardDeviceMacros.Lock()->clear();
  int lost = 0;
  ForEachKey([&](KeyData& key, int) {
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
  SetCombinations({});
  int lost = 0;
  ForEachKey([&](KeyData& key, int profile) {
    if (!IsCombinationKey(key)) return;
    const ProfileTable& table = profile == 0 ? profile0 : profile1;
    const std::size_t k = static_cast<std::size_t>(key.currentCode - kFirstCombinationCode);
    const int code = (table[kComboOffset + 2 * k] << 8) | table[kComboOffset + 2 * k + 1];
    if (const std::optional<int> slot = AddCombination(key.text, code)) {
      key.currentCode = kFirstCombinationCode + *slot;
    } else {
      Lost(key, "combination");
      RestoreDefault(key);
      ++lost;
    }
  });
  return lost;
}

std::u16string KeyImage(const KeyData& key) {
  if (key.currentCode == kSpaceBarCode) {
    return key.defaultCode == kSpaceBarCode ? u"Image\\key_normal_Spacebar.png" : u"Image\\key_change_Spacebar.png";
  }
  return key.currentCode == key.defaultCode ? u"Image\\key_normal.png" : u"Image\\key_change.png";
}

std::u16string KeyButtonImage(std::u16string_view file) {
  return u"file='" + std::u16string(file) + u"' corner='5,5,5,5'";
}

}  // namespace pages::k27
