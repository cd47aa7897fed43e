/*
 * Shows one light-strip effect entry at a time as options, sliders and edits, and turns what the
 * user changes into store updates and write requests. m_iEffect names the entry; it follows the
 * effect picked in the combo of the current mode. An edit loads a copy of the entry with
 * LoadEntry, changes its bits, puts it back with StoreEntry and then calls RequestWrite, so the
 * new bytes and the effect number are in place before the request. DoInit must come before
 * ShowPanel, because it builds the controls and collects the visibility texts that ShowEffect
 * looks up.
 */
#include "pages/lightstrip/uart_led_edit.h"

#include <algorithm>
#include <mutex>

#include "app/binding/dll_function_manager.h"
#include "app/stores/shared_stores.h"
#include "app/ui/device_tasks.h"
#include "pages/common/dialog_services.h"
#include "platform/trace.h"
#include "uikit/button.h"
#include "uikit/combo.h"
#include "uikit/dialogbuilder.h"
#include "uikit/edit.h"
#include "uikit/paintmanager.h"
#include "uikit/slider.h"
#include "uikit/strutil.h"

using lightstrip::LedEntryBytes;
using uikit::CControlUI;

namespace {

// The order is that of the seven parts of a visibility text: ApplyVisibility pairs part g with
// group g, so moving a name applies the wrong rule to it.
constexpr const char16_t* kGroupNames[lightstrip::kGroupCount] = {
    u"uart_LED_direction_T402", u"uart_LED_speed_T402",    u"uart_LED_loop_count_corlor_T402",
    u"uart_LED_RGB_T402",       u"uart_LED_Step_RGB_T402", u"uart_LED_transition_bg_color_T402",
    u"uart_LED_voice_type_T402"};

struct DirectionOption {
  const char16_t* name;
  int direction;
};
// The numbers are the stored field values, not places in this list. No option has 7, so an entry
// holding 7 shows with every direction option cleared.
constexpr DirectionOption kDirections[] = {
    {u"result_uart_LED_direction_loop_T402", 4},           {u"result_uart_LED_direction_left2right_T402", 0},
    {u"result_uart_LED_direction_right2left_T402", 1},     {u"result_uart_LED_direction_up2down_T402", 2},
    {u"result_uart_LED_direction_down2up_T402", 3},        {u"result_uart_LED_direction_left_change_right_T402", 5},
    {u"result_uart_LED_direction_down_change_up_T402", 6},
};

constexpr const char16_t* kColorNames[8] = {u"red",  u"green",  u"blue",  u"yellow",
                                            u"cyan", u"purple", u"white", u"orange"};

std::u16string TransitionOption(int c) {
  return u"result_uart_LED_transition_" + std::u16string(kColorNames[c]) + u"_T402";
}
std::u16string BackgroundOption(int c) { return u"result_uart_LED_bg_" + std::u16string(kColorNames[c]) + u"_T402"; }
std::u16string Numbered(const char16_t* base, int n) { return base + uikit::IntToString(n); }

// A number typed into an edit: optional sign, then digits; 0 when there are none.
long long ParseNumber(const std::u16string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long v = 0;
  // The limit is tested before a digit is added, so v stays below ten thousand million and cannot
  // overflow; 12ab gives 12, and digits after the tenth significant one are dropped.
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && v < 1000000000; ++i) v = v * 10 + (text[i] - u'0');
  return negative ? -v : v;
}

}  // namespace

UartLedEdit_T402* UartLedEdit_T402::s_pInstance = nullptr;

UartLedEdit_T402::UartLedEdit_T402(uikit::HWND owner) : m_pOwner(owner) { s_pInstance = this; }

// Leaving the notifier registered would let the manager call a destroyed panel. The static pointer
// is cleared only while it still names this panel, so a newer one made before this one dies stays
// reachable.
UartLedEdit_T402::~UartLedEdit_T402() {
  if (m_pManager != nullptr) m_pManager->RemoveNotifier(this);
  if (s_pInstance == this) s_pInstance = nullptr;
}

CControlUI* UartLedEdit_T402::FindByName(const std::u16string& name) const {
  if (m_pManager == nullptr) return nullptr;
  return m_pManager->FindSubControlByName(const_cast<UartLedEdit_T402*>(this), name);
}

uikit::COptionUI* UartLedEdit_T402::Option(const std::u16string& name) const {
  return dynamic_cast<uikit::COptionUI*>(FindByName(name));
}

void UartLedEdit_T402::DoInit() {
  if (m_pManager == nullptr) return;
  m_pManager->AddNotifier(this);
  uikit::CDialogBuilder builder;
  if (CControlUI* content = builder.Create(u"XML\\UartLedEdit_T402.xml", this, m_pManager)) Add(content);
  for (int g = 0; g < lightstrip::kGroupCount; ++g) {
    m_aGroups[static_cast<size_t>(g)] = dynamic_cast<uikit::CContainerUI*>(FindByName(kGroupNames[g]));
  }
  auto* first = dynamic_cast<uikit::CComboUI*>(FindByName(u"result_led_switch_T402_1"));
  if (first == nullptr) return;
  // The first combo is the master list: an item's index is the effect number and its user data is
  // that effect's visibility text. Combos 2 to 8 get the items in the same order, hidden ones too,
  // so that an index means the same effect in each mode.
  for (int i = 0; i < first->GetCount(); ++i) {
    CControlUI* item = first->GetItemAt(i);
    m_mEffectSpecs[i] = item->GetUserData();
    for (int n = 2; n <= 8; ++n) {
      auto* combo = dynamic_cast<uikit::CComboUI*>(FindByName(Numbered(u"result_led_switch_T402_", n)));
      if (combo == nullptr) continue;
      auto* copy = new uikit::CListLabelElementUI();
      copy->SetResourceText(true);
      copy->SetText(item->GetText());
      copy->SetVisible(item->IsOwnVisible());
      combo->Add(copy);
    }
  }
}

// The null sender makes this panel's own Notify ignore the message. The kind goes in lParam; this
// file sends 8 after a mode change, 12 after an entry edit, 13 after a change of the VoiceControl
// bytes and 14 after the power switch.
void UartLedEdit_T402::RequestWrite(int kind) {
  if (m_pManager == nullptr) return;
  uikit::TNotifyUI msg;
  msg.sType = u"WRITE_T402DATA";
  msg.pSender = nullptr;
  msg.wParam = 0;
  msg.lParam = kind;
  m_pManager->SendNotify(msg, true);
}

// One lock covers both the range check and the copy. On false, entry is left as it was, and
// callers stop without storing or requesting a write.
bool UartLedEdit_T402::LoadEntry(LedEntryBytes& entry) const {
  const int effect = m_iEffect;
  const auto s = DeviceSettings_T402.Lock();
  if (effect < 0 || static_cast<size_t>(effect) >= s->UartLedColors.size()) return false;
  const UartLedEntry& e = s->UartLedColors[static_cast<size_t>(effect)];
  entry = LedEntryBytes{e.R, e.G, e.B};
  return true;
}

// The effect number is read once, so the entry changed and the number recorded agree. The inner
// block releases the store before m_editedMutex is taken, so the two locks are not held together.
void UartLedEdit_T402::StoreEntry(const LedEntryBytes& entry) {
  const int effect = m_iEffect;
  {
    auto s = DeviceSettings_T402.Lock();
    if (effect < 0 || static_cast<size_t>(effect) >= s->UartLedColors.size()) return;
    UartLedEntry& e = s->UartLedColors[static_cast<size_t>(effect)];
    e.R = entry.r;
    e.G = entry.g;
    e.B = entry.b;
  }
  // Every edited entry is written, not only the one shown when the write job runs.
  std::lock_guard<std::mutex> lock(m_editedMutex);
  if (std::find(m_aEditedEffects.begin(), m_aEditedEffects.end(), effect) == m_aEditedEffects.end()) {
    m_aEditedEffects.push_back(effect);
  }
}

// Swapping under the lock hands over the list and empties it in one step: edits of 3, 5 and 3 come
// out as 3 and 5, and an edit stored afterwards lands in the next list.
std::vector<int> UartLedEdit_T402::TakeEditedEffects() {
  std::lock_guard<std::mutex> lock(m_editedMutex);
  std::vector<int> edited;
  edited.swap(m_aEditedEffects);
  return edited;
}

int UartLedEdit_T402::ComboSelection(int mode) const {
  auto* combo = dynamic_cast<uikit::CComboUI*>(FindByName(Numbered(u"result_led_switch_T402_", mode + 1)));
  if (combo == nullptr) return 0;
  return std::max(combo->GetCurSel(), 0);
}

void UartLedEdit_T402::ShowPanel() {
  const auto s = DeviceSettings_T402.Copy();
  const int mode = s.LedBreathMode;
  const bool validMode = mode >= 0 && mode < 8;
  if (validMode) {
    if (auto* option = Option(Numbered(u"result_uart_led_mode_T402_", mode + 1))) option->Selected(true, false);
  }
  for (int n = 1; n <= 8; ++n) {
    auto* combo = dynamic_cast<uikit::CComboUI*>(FindByName(Numbered(u"result_led_switch_T402_", n)));
    if (combo == nullptr) continue;
    const int effect = s.LedModeData[static_cast<size_t>(n - 1)];
    combo->SelectItem(effect < combo->GetCount() ? effect : -1, false);
  }
  // This must follow the loop, since it reads back the selection just made. A mode outside 0 to 7
  // falls back to effect 0 and, for the label below, to the first combo.
  m_iEffect = validMode ? ComboSelection(mode) : 0;
  if (CControlUI* label = FindByName(u"current_uart_led_mode_T402")) {
    auto* combo =
        dynamic_cast<uikit::CComboUI*>(FindByName(Numbered(u"result_led_switch_T402_", (validMode ? mode : 0) + 1)));
    label->SetText(combo != nullptr ? combo->GetText() : std::u16string());
  }
  const int level = std::clamp<int>(s.VoiceControl[0], 0, lightstrip::kMaxVoiceLevel);
  if (CControlUI* display = FindByName(u"uart_LED_voice_level_display_T402"))
    display->SetText(uikit::IntToString(level));
  if (auto* slider = dynamic_cast<uikit::CSliderUI*>(FindByName(u"uart_LED_voice_level_setting_T402"))) {
    slider->SetValue(level);
  }
  if (auto* voice = Option(u"uart_LED_voice_enable_setting_T402")) voice->Selected(s.VoiceControl[1] != 0, false);
  if (auto* test = Option(u"uart_LED_test_enable_setting_T402")) test->Selected(s.VoiceControl[2] != 0, false);
  ShowEffect();
}

// Returns before touching a control when the entry or its visibility text is missing, so the panel
// keeps what it showed. ShowFields comes last because it sets the voice group's visibility again,
// over what ApplyVisibility chose.
void UartLedEdit_T402::ShowEffect() {
  LedEntryBytes entry;
  if (!LoadEntry(entry)) return;
  const auto spec = m_mEffectSpecs.find(m_iEffect);
  if (spec == m_mEffectSpecs.end()) return;
  ApplyVisibility(spec->second);
  if (m_pManager != nullptr && m_pManager->GetRoot() != nullptr) m_pManager->GetRoot()->NeedUpdate();
  ShowFields();
}

void UartLedEdit_T402::ApplyVisibility(const std::u16string& text) {
  const std::vector<lightstrip::GroupVisibility> groups = lightstrip::ParseVisibilityText(text);
  for (size_t g = 0; g < m_aGroups.size(); ++g) {
    uikit::CContainerUI* group = m_aGroups[g];
    if (group == nullptr) continue;
    if (groups.empty()) {
      for (int i = 0; i < group->GetCount(); ++i) group->GetItemAt(i)->SetVisible(false);
      continue;
    }
    const lightstrip::GroupVisibility& v = groups[g];
    using Kind = lightstrip::GroupVisibility::Kind;
    group->SetVisible(v.kind != Kind::Hidden);
    if (v.kind == Kind::Hidden) continue;
    // In a Listed group, a child named in neither list keeps the visibility it had before, and one
    // named in both is shown because that list is tried first.
    for (int i = 0; i < group->GetCount(); ++i) {
      CControlUI* child = group->GetItemAt(i);
      if (v.kind == Kind::All) {
        child->SetVisible(v.allShown);
      } else if (std::find(v.shown.begin(), v.shown.end(), child->GetUserData()) != v.shown.end()) {
        child->SetVisible(true);
      } else if (std::find(v.hidden.begin(), v.hidden.end(), child->GetUserData()) != v.hidden.end()) {
        child->SetVisible(false);
      }
    }
  }
}

void UartLedEdit_T402::EnableColorRows(bool on) {
  for (const char16_t* row : {u"uart_LED_transition_color_T402", u"uart_LED_bg_color_T402"}) {
    if (CControlUI* c = FindByName(row)) c->SetEnabled(on);
  }
}

void UartLedEdit_T402::SelectColorOptions(const LedEntryBytes& e) {
  if (auto* o = Option(TransitionOption(lightstrip::TransitionColor(e)))) o->Selected(true, false);
  if (auto* o = Option(BackgroundOption(lightstrip::BackgroundColor(e)))) o->Selected(true, false);
}

void UartLedEdit_T402::ShowFields() {
  LedEntryBytes e;
  if (!LoadEntry(e)) return;
  const int direction = lightstrip::Direction(e);
  for (const DirectionOption& d : kDirections) {
    if (auto* o = Option(d.name)) o->Selected(d.direction == direction, false);
  }
  if (auto* speed = dynamic_cast<uikit::CSliderUI*>(FindByName(u"result_uart_mode_speed_T402"))) {
    speed->SetValue(lightstrip::SpeedPosition(e));
  }
  if (CControlUI* c = FindByName(u"result_uart_LED_loop_count_direction_T402")) {
    c->SetText(uikit::IntToString(lightstrip::DirectionLoopCount(e)));
  }
  if (CControlUI* c = FindByName(u"result_uart_LED_loop_count_color_T402")) {
    c->SetText(uikit::IntToString(lightstrip::ColorLoopCount(e)));
  }
  const bool backgroundOn = lightstrip::BackgroundOn(e);
  if (auto* o = Option(u"result_uart_LED_transition_bg_color_enable_T402")) o->Selected(backgroundOn, false);
  EnableColorRows(backgroundOn);
  if (backgroundOn) SelectColorOptions(e);
  if (CControlUI* c = FindByName(u"result_uart_RGB_T402")) c->SetBkColor(lightstrip::FullColor(e));
  if (CControlUI* c = FindByName(u"result_uart_Step_RGB_T402")) c->SetBkColor(lightstrip::SteppedColor(e));
  // The voice switch decides this group whatever the visibility text said; without this step an
  // effect change could bring the group back while voice is off.
  const bool voiceOn = DeviceSettings_T402.Copy().VoiceControl[1] != 0;
  if (CControlUI* group = FindByName(u"uart_LED_voice_type_T402")) group->SetVisible(voiceOn);
  if (voiceOn) {
    const bool rhythm = lightstrip::VoiceRhythm(e);
    if (auto* o = Option(rhythm ? u"result_uart_LED_voice_rhythm_T402" : u"result_uart_LED_voice_classic_T402")) {
      o->Selected(true, false);
    }
  }
  if (auto* power = Option(u"uart_LED_power_on_off_T402"))
    power->Selected(DeviceSettings_T402.Copy().LedOn != 0, false);
}

void UartLedEdit_T402::SetModeEffect(int mode) {
  if (mode < 0 || mode >= 8) return;
  const int effect = ComboSelection(mode);
  // The store lock ends with the block below because ShowEffect takes it again through LoadEntry.
  // A change for a mode that is not current is stored and sent but leaves m_iEffect and the shown
  // fields alone.
  bool current = false;
  {
    auto s = DeviceSettings_T402.Lock();
    current = mode == s->LedBreathMode;
    s->LedModeData[static_cast<size_t>(mode)] = static_cast<uint8_t>(effect);
  }
  if (current) {
    m_iEffect = effect;
    ShowEffect();
  }
  // The mode bytes go to the mouse as a device task; a write still waiting is replaced by this one,
  // which sends the bytes as the store holds them when it runs.
  DeviceTask task;
  task.coalesceKey = u"T402 LED mode bytes";
  task.work = [] {
    // The lock lasts for this statement alone, so the device call works on a copy and does not
    // hold up the store.
    std::array<uint8_t, 8> bytes = DeviceSettings_T402.Lock()->LedModeData;
    DLLFunctionManager& dll = *DLLFunctionManager::GetInstance();
    if (dll.Devcie_Set_Led_Mode_Data_T402(bytes.data()) == 0) return true;
    platform::Trace("light strip: the LED mode bytes could not be written");
    return false;
  };
  RunDeviceTask(DeviceModel::T402, std::move(task));
}

void UartLedEdit_T402::SetTransitionColor(int color) {
  LedEntryBytes e;
  if (!LoadEntry(e)) return;
  CControlUI* row = FindByName(u"uart_LED_bg_color_T402");
  // While the background row is visible the two colours must differ. With transition 5 and
  // background 2, picking 2 selects option 5 again and returns with nothing stored or sent. With
  // the row hidden the same colour is accepted.
  if (row != nullptr && row->IsVisible() && color == lightstrip::BackgroundColor(e)) {
    if (auto* o = Option(TransitionOption(lightstrip::TransitionColor(e)))) o->Selected(true, false);
    return;
  }
  lightstrip::SetTransitionColor(e, color);
  StoreEntry(e);
  RequestWrite(12);
}

void UartLedEdit_T402::SetBackgroundColor(int color) {
  LedEntryBytes e;
  if (!LoadEntry(e)) return;
  CControlUI* row = FindByName(u"uart_LED_transition_color_T402");
  if (row != nullptr && row->IsVisible() && color == lightstrip::TransitionColor(e)) {
    if (auto* o = Option(BackgroundOption(lightstrip::BackgroundColor(e)))) o->Selected(true, false);
    return;
  }
  lightstrip::SetBackgroundColor(e, color);
  StoreEntry(e);
  RequestWrite(12);
}

void UartLedEdit_T402::ChooseColor(bool stepped) {
  LedEntryBytes e;
  if (!LoadEntry(e)) return;
  uint32_t colour = stepped ? lightstrip::SteppedColor(e) : lightstrip::FullColor(e);
  if (!pages::ChooseColor(m_pOwner, &colour)) return;
  colour |= 0xFF000000u;
  // A stepped colour changes bits 0-2 of each byte and keeps the rest; a full colour replaces the
  // three bytes, and with them every field packed there.
  if (stepped) {
    lightstrip::SetSteppedColor(e, colour);
  } else {
    e = LedEntryBytes{static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                      static_cast<uint8_t>(colour)};
  }
  if (CControlUI* button = FindByName(stepped ? u"result_uart_Step_RGB_T402" : u"result_uart_RGB_T402")) {
    // The stepped swatch shows the colour after rounding to levels, not the one picked: 0xFF6420FF
    // becomes levels 2, 1 and 4 and shows as 0xFF8040FF.
    button->SetBkColor(stepped ? lightstrip::SteppedColor(e) : colour);
  }
  StoreEntry(e);
  RequestWrite(12);
}

void UartLedEdit_T402::Notify(uikit::TNotifyUI& msg) {
  if (msg.pSender == nullptr) return;
  const std::u16string& name = msg.pSender->GetName();
  auto* option = dynamic_cast<uikit::COptionUI*>(msg.pSender);
  const bool selected = option != nullptr && option->IsSelected();

  if (msg.sType == u"click") {
    if (name == u"result_uart_RGB_T402") ChooseColor(false);
    if (name == u"result_uart_Step_RGB_T402") ChooseColor(true);
    return;
  }
  if (msg.sType == u"itemselect") {
    for (int n = 1; n <= 8; ++n) {
      if (name == Numbered(u"result_led_switch_T402_", n)) SetModeEffect(n - 1);
    }
    return;
  }
  if (msg.sType == u"selectchanged") {
    for (const DirectionOption& d : kDirections) {
      if (name == d.name && selected) {
        LedEntryBytes e;
        if (!LoadEntry(e)) return;
        lightstrip::SetDirection(e, d.direction);
        StoreEntry(e);
        RequestWrite(12);
        return;
      }
    }
    for (int c = 0; c < 8; ++c) {
      if (name == TransitionOption(c)) {
        if (selected) SetTransitionColor(c);
        return;
      }
      if (name == BackgroundOption(c)) {
        if (selected) SetBackgroundColor(c);
        return;
      }
    }
    for (int n = 1; n <= 8; ++n) {
      if (name == Numbered(u"result_uart_led_mode_T402_", n)) {
        if (!selected) return;
        // m_iEffect is set before ShowEffect, which loads the entry it names. The option numbered
        // 3 stores mode 2.
        m_iEffect = ComboSelection(n - 1);
        DeviceSettings_T402.Lock()->LedBreathMode = n - 1;
        auto* combo = dynamic_cast<uikit::CComboUI*>(FindByName(Numbered(u"result_led_switch_T402_", n)));
        if (CControlUI* label = FindByName(u"current_uart_led_mode_T402")) {
          label->SetText(combo != nullptr ? combo->GetText() : std::u16string());
        }
        RequestWrite(8);
        ShowEffect();
        return;
      }
    }
    if (name == u"result_uart_LED_transition_bg_color_enable_T402") {
      LedEntryBytes e;
      if (!LoadEntry(e)) return;
      lightstrip::SetBackgroundOn(e, selected);
      StoreEntry(e);
      RequestWrite(12);
      EnableColorRows(selected);
      if (selected) SelectColorOptions(e);
    } else if (name == u"uart_LED_voice_enable_setting_T402") {
      DeviceSettings_T402.Lock()->VoiceControl[1] = selected ? 1 : 0;
      if (CControlUI* group = FindByName(u"uart_LED_voice_type_T402")) group->SetVisible(selected);
      RequestWrite(13);
    } else if (name == u"uart_LED_test_enable_setting_T402") {
      DeviceSettings_T402.Lock()->VoiceControl[2] = selected ? 1 : 0;
      RequestWrite(13);
    } else if (name == u"result_uart_LED_voice_rhythm_T402" || name == u"result_uart_LED_voice_classic_T402") {
      auto* classic = Option(u"result_uart_LED_voice_classic_T402");
      LedEntryBytes e;
      if (!LoadEntry(e)) return;
      // The choice is read from the classic option, not from the sender, so messages from either
      // option give the same bit. It lives in the entry, so it goes out as kind 12 while the
      // switches above use 13.
      lightstrip::SetVoiceRhythm(e, !(classic != nullptr && classic->IsSelected()));
      StoreEntry(e);
      RequestWrite(12);
    } else if (name == u"uart_LED_power_on_off_T402") {
      DeviceSettings_T402.Lock()->LedOn = selected ? 1 : 0;
      RequestWrite(14);
    }
    return;
  }
  if (msg.sType == u"valuechanged" || msg.sType == u"valuechanging") {
    auto* slider = dynamic_cast<uikit::CSliderUI*>(msg.pSender);
    if (slider == nullptr) return;
    const int position = slider->GetValue();
    if (name == u"uart_LED_voice_level_setting_T402") {
      const int level = std::clamp(position, 0, lightstrip::kMaxVoiceLevel);
      // While dragging only the number follows; the store and the write wait for valuechanged, so
      // a drag does not ask for a write at each step.
      if (msg.sType == u"valuechanging") {
        if (CControlUI* display = FindByName(u"uart_LED_voice_level_display_T402")) {
          display->SetText(uikit::IntToString(level));
        }
        return;
      }
      DeviceSettings_T402.Lock()->VoiceControl[0] = static_cast<uint8_t>(level);
      RequestWrite(13);
    } else if (name == u"result_uart_mode_speed_T402" && msg.sType == u"valuechanged") {
      LedEntryBytes e;
      if (!LoadEntry(e)) return;
      lightstrip::SetSpeedPosition(e, position);
      StoreEntry(e);
      RequestWrite(12);
    }
    return;
  }
  if (msg.sType == u"textchanged") {
    const long long v = ParseNumber(msg.pSender->GetText());
    // The cast makes a negative number huge, so one comparison catches it: -5 becomes the upper
    // limit, while a text without digits counts as 0 and becomes 1. Only the text is corrected
    // here; the entry changes when the edit loses focus.
    const unsigned long long u = static_cast<unsigned long long>(v);
    if (name == u"result_uart_LED_loop_count_direction_T402") {
      if (v == 0)
        msg.pSender->SetText(u"1");
      else if (u > 32)
        msg.pSender->SetText(u"32");
    } else if (name == u"result_uart_LED_loop_count_color_T402") {
      if (v == 0)
        msg.pSender->SetText(u"1");
      else if (u > 8)
        msg.pSender->SetText(u"8");
    }
    return;
  }
  if (msg.sType == u"killfocus") {
    const bool direction = name == u"result_uart_LED_loop_count_direction_T402";
    if (!direction && name != u"result_uart_LED_loop_count_color_T402") return;
    LedEntryBytes e;
    if (!LoadEntry(e)) return;
    // The range is enforced again so the entry gets a legal count whatever the edit holds. A
    // direction count of 40 becomes 32 and is stored as 31; a count equal to the stored one
    // returns without a write.
    const int shown =
        static_cast<int>(std::clamp<long long>(ParseNumber(msg.pSender->GetText()), 1, direction ? 32 : 8));
    if (direction ? shown == lightstrip::DirectionLoopCount(e) : shown == lightstrip::ColorLoopCount(e)) return;
    if (direction) {
      lightstrip::SetDirectionLoopCount(e, shown);
    } else {
      lightstrip::SetColorLoopCount(e, shown);
    }
    StoreEntry(e);
    RequestWrite(12);
  }
}
