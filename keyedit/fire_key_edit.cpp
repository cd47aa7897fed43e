/*
 * Edits the rapid-fire records of one weapon slot. Showing a slot loads its records from the
 * store, parses each script and fills the fields of up to three guns. A change in a field is held
 * to its range, after which the fields of the slot's guns are read back, patched into their
 * records, stored and queued for the mouse. The slot held in m_iCurFireKey decides which records
 * both directions use, so it must be set before records are loaded or applied. Control names are
 * built from a base, a gun digit and the model suffix, which lets one class serve the three
 * panels.
 */
#include "keyedit/fire_key_edit.h"

#include <string>

#include "app/ui/device_tasks.h"
#include "pages/common/dialog_services.h"
#include "platform/trace.h"
#include "uikit/button.h"
#include "uikit/dialogbuilder.h"
#include "uikit/paintmanager.h"
#include "uikit/strutil.h"

namespace keyedit {

using uikit::CControlUI;

namespace {

constexpr std::u16string_view kX = u"result_fire_X_Value";
constexpr std::u16string_view kY = u"result_fire_Y_Value";
constexpr std::u16string_view kXAdjust = u"result_fire_X_Adjustment_Value";
constexpr std::u16string_view kYAdjust = u"result_fire_Y_Adjustment_Value";
constexpr std::u16string_view kTime = u"result_fire_shoot_time_Value";
constexpr std::u16string_view kColor = u"result_fire_color";

// Each channel is held to 0..255 before shifting, so that a stray value cannot spill into its
// neighbour: r 300, g -5, b 16 gives 0xFFFF0010. The top byte makes the colour opaque.
uint32_t RecordColor(const FireRecordView& r) {
  auto channel = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
  return 0xFF000000u | (channel(r.r) << 16) | (channel(r.g) << 8) | channel(r.b);
}

}  // namespace

TModelFireKeyEdit::TModelFireKeyEdit(const FireKeyEditTraits& traits, uikit::HWND owner)
    : FirePanel(traits.layoutFile, traits.suffix, owner), traits_(traits) {}

// Gives the record indexes in gun order, gun 1 first. The cut to the panel's gun count also keeps
// the index into m_aOperandPos, which has three entries, in bounds.
std::vector<int> TModelFireKeyEdit::ShownRecords() const {
  const ModelState state = ReadModelState(traits_.model);
  std::vector<int> records = GroupedSlotRecords(GroupedFireSlots(traits_.model, state.newLayout), m_iCurFireKey);
  if (static_cast<int>(records.size()) > traits_.guns) records.resize(static_cast<size_t>(traits_.guns));
  return records;
}

// On success the two vectors run in parallel: views[g] is the content of records[g] and belongs to
// gun g + 1. On failure views may be partly filled, so callers stop there.
bool TModelFireKeyEdit::LoadShownRecords(std::vector<int>& records, std::vector<FireRecordView>& views) const {
  records = ShownRecords();
  views.clear();
  for (int index : records) {
    auto view = LoadFireRecord(traits_.model, index);
    if (!view) return false;
    views.push_back(std::move(*view));
  }
  return true;
}

// Used for visibility alone. Unlike ShownRecords it is not cut to the panel's gun count, since the
// loop that uses it stops at that count anyway.
int TModelFireKeyEdit::GunCountShown() const {
  const ModelState state = ReadModelState(traits_.model);
  if (state.sevenFireSlots != 0) return 1;
  return static_cast<int>(GroupedSlotRecords(GroupedFireSlots(traits_.model, state.newLayout), m_iCurFireKey).size());
}

// With suffix T402, gun 2 and base "count" this gives result_fire_gun_count2_T402. On a one-gun
// panel with suffix T530 the digit is left out and the count has another base:
// result_fire_count_T530. The digit is a single character, so gun must stay within 1 to 9.
std::u16string TModelFireKeyEdit::GunName(std::u16string_view base, int gun) const {
  std::u16string name;
  if (base == u"count") {
    name = traits_.guns == 1 ? u"result_fire_count" : u"result_fire_gun_count";
  } else {
    name = base;
  }
  if (traits_.guns != 1) name += static_cast<char16_t>(u'0' + gun);
  name += u'_';
  name += traits_.suffix;
  return name;
}

CControlUI* TModelFireKeyEdit::GunControl(std::u16string_view base, int gun) const {
  return FindByName(GunName(base, gun));
}

// A control absent from the layout reads as 0, which callers then hold to the field's range like
// typed text.
int TModelFireKeyEdit::EditValue(std::u16string_view base, int gun) const {
  CControlUI* edit = GunControl(base, gun);
  return edit != nullptr ? static_cast<int>(ParseLeadingNumber(edit->GetText())) : 0;
}

void TModelFireKeyEdit::SetEditValue(std::u16string_view base, int gun, int value) {
  if (CControlUI* edit = GunControl(base, gun)) edit->SetText(uikit::IntToString(value));
}

void TModelFireKeyEdit::ShowFireKey(int slot) {
  const ModelState state = ReadModelState(traits_.model);
  if (auto* keepLeft =
          dynamic_cast<uikit::COptionUI*>(FindByName(std::u16string(u"keep_left_check_") + traits_.suffix))) {
    keepLeft->Selected(state.firePanelCheck != 0, true);
  }
  // Set before the calls below, because GunCountShown and LoadShownRecords both look up their
  // records by this slot.
  m_iCurFireKey = slot;
  // The preset of the shown slot is the highlighted one, whatever was highlighted before.
  SelectPreset(slot);

  // Gun 1 is always left visible. Visibility is settled before the records are loaded, so the
  // columns match the slot even when a record cannot be read and the fields keep their earlier
  // text.
  const int shownGuns = GunCountShown();
  for (int gun = 2; gun <= traits_.guns; ++gun) {
    for (std::u16string_view base : {std::u16string_view(u"count"), kX, kY, kXAdjust, kYAdjust, kTime, kColor}) {
      if (CControlUI* c = GunControl(base, gun)) c->SetVisible(gun <= shownGuns);
    }
    // The column of the gun, with its heading and labels, goes with its fields.
    const std::u16string column =
        u"fire_gun" + std::u16string(1, static_cast<char16_t>(u'0' + gun)) + u"_column_" + traits_.suffix;
    if (CControlUI* c = FindByName(column)) c->SetVisible(gun <= shownGuns);
  }

  std::vector<int> records;
  std::vector<FireRecordView> views;
  if (!LoadShownRecords(records, views)) return;
  for (size_t g = 0; g < views.size(); ++g) {
    const int gun = static_cast<int>(g) + 1;
    const FireRecordView& r = views[g];
    SetEditValue(kXAdjust, gun, r.xAdjust);
    SetEditValue(kYAdjust, gun, r.yAdjust);
    if (CControlUI* color = GunControl(kColor, gun)) color->SetBkColor(RecordColor(r));
    const FireScriptInfo info = ParseFireScript(r.script);
    // g counts from 0 while control names count from 1, so gun 1's operand positions are entry 0.
    m_aOperandPos[g] = info.pos;
    SetEditValue(u"count", gun, info.values.count);
    SetEditValue(kX, gun, info.values.x);
    SetEditValue(kY, gun, info.values.y);
    SetEditValue(kTime, gun, info.values.time);
  }
  Invalidate();
}

// Finds the gun by building each possible edit name and comparing. The colour control is left out
// because it is a button, handled by its click. *base is written only on a match.
int TModelFireKeyEdit::GunOfEdit(const std::u16string& name, std::u16string* base) const {
  for (int gun = 1; gun <= traits_.guns; ++gun) {
    for (std::u16string_view b : {std::u16string_view(u"count"), kX, kY, kXAdjust, kYAdjust, kTime}) {
      if (name == GunName(b, gun)) {
        *base = b;
        return gun;
      }
    }
  }
  return 0;
}

// A move and its adjustment limit each other, so the range of one is computed from the present
// text of the other. The field just edited gives way and its partner stays as it is. A base not
// tested by name is taken as the Y adjustment.
bool TModelFireKeyEdit::CorrectValue(std::u16string_view base, int gun) {
  const int value = EditValue(base, gun);
  IntRange range{0, 0};
  if (base == u"count") {
    range = kFireCountRange;
  } else if (base == kTime) {
    range = kShootTimeRange;
  } else if (base == kX) {
    range = MoveRange(EditValue(kXAdjust, gun));
  } else if (base == kY) {
    range = MoveRange(EditValue(kYAdjust, gun));
  } else if (base == kXAdjust) {
    range = AdjustmentRange(EditValue(kX, gun));
  } else {
    range = AdjustmentRange(EditValue(kY, gun));
  }
  const int held = range.Clamp(value);
  if (held == value) return false;
  SetEditValue(base, gun, held);
  return true;
}

void TModelFireKeyEdit::Notify(uikit::TNotifyUI& msg) {
  const std::u16string sender = msg.pSender != nullptr ? msg.pSender->GetName() : std::u16string();
  if (msg.pSender == nullptr) return;
  if (msg.sType == u"click") {
    for (int slot = 0; slot < kSlots; ++slot) {
      if (sender == PresetName(slot)) {
        ShowFireKey(slot);
        return;
      }
    }
    for (int gun = 1; gun <= traits_.guns; ++gun) {
      if (sender == GunName(kColor, gun)) {
        PickGunColor(gun);
        return;
      }
    }
  } else if (msg.sType == u"textchanged") {
    std::u16string base;
    // Text changes from controls other than the value edits end here, before anything is stored or
    // sent.
    if (GunOfEdit(sender, &base) == 0) return;
    // A value out of range is held to its range, and the held value is what the mouse gets.
    CorrectValue(base, GunOfEdit(sender, &base));
    ApplyFireKey();
  } else if (msg.sType == u"selectchanged") {
    // Panels without this trait do not rewrite keys when the box changes.
    if (traits_.keepLeftWritesKeys && sender == std::u16string(u"keep_left_check_") + traits_.suffix) ApplyKeepLeft();
  }
}

void TModelFireKeyEdit::ApplyFireKey() {
  auto* keepLeft = dynamic_cast<uikit::COptionUI*>(FindByName(std::u16string(u"keep_left_check_") + traits_.suffix));
  // Stored ahead of the records, so the state of the box is kept even if one of them cannot be
  // loaded. A missing box counts as unchecked.
  SetFirePanelCheck(traits_.model, keepLeft != nullptr && keepLeft->IsSelected() ? 1 : 0);

  std::vector<int> records;
  std::vector<FireRecordView> views;
  if (!LoadShownRecords(records, views)) return;
  for (size_t g = 0; g < views.size(); ++g) {
    const int gun = static_cast<int>(g) + 1;
    FireRecordView& r = views[g];
    // The adjustments are stored as signed bytes, so they are limited first: without this, 200
    // would become -56. The move ranges below are then derived from the limited values, which
    // keeps each stored pair consistent.
    const int xAdjust = std::clamp(EditValue(kXAdjust, gun), -128, 127);
    const int yAdjust = std::clamp(EditValue(kYAdjust, gun), -128, 127);
    FireValues values;
    values.count = kFireCountRange.Clamp(EditValue(u"count", gun));
    values.x = MoveRange(xAdjust).Clamp(EditValue(kX, gun));
    values.y = MoveRange(yAdjust).Clamp(EditValue(kY, gun));
    values.time = kShootTimeRange.Clamp(EditValue(kTime, gun));
    r.xAdjust = static_cast<int8_t>(xAdjust);
    r.yAdjust = static_cast<int8_t>(yAdjust);
    // The button's background is the source of the colour. Without a button the record keeps the
    // colour it was loaded with.
    if (CControlUI* color = GunControl(kColor, gun)) {
      const uint32_t c = color->GetBkColor();
      r.r = static_cast<int>((c >> 16) & 0xFF);
      r.g = static_cast<int>((c >> 8) & 0xFF);
      r.b = static_cast<int>(c & 0xFF);
    }
    // Each record is patched where its own script holds the operands.
    const FireScriptInfo info = ParseFireScript(r.script);
    m_aOperandPos[g] = info.pos;
    PatchFireScript(r.script, info.pos, values);
    // A record the store refuses is not queued, since the task sends what the store holds.
    if (StoreFireRecord(traits_.model, records[g], r)) WriteRecordLater(records[g]);
  }
}

void TModelFireKeyEdit::WriteRecordLater(int index) {
  // The record goes to the mouse as a device task, off the UI thread; a write of the same record
  // still waiting is replaced by this one, which sends the record as the store holds it then.
  DeviceTask task;
  task.coalesceKey = u"fire record " + uikit::IntToString(index);
  // The model and index are captured by value, without the panel itself, so the task does not
  // depend on the panel still existing when it runs.
  task.work = [model = traits_.model, index] {
    if (DeviceWriteFireRecord(model, index)) return true;
    platform::Trace("rapid-fire panel: record " + std::to_string(index) + " could not be written");
    return false;
  };
  RunDeviceTask(traits_.model, std::move(task));
}

void TModelFireKeyEdit::WriteKeyLater(int table, int key) {
  DeviceTask task;
  // The table is part of the key, as in "key 1.7", so writes of the same key number in different
  // tables stay separate.
  task.coalesceKey = u"key " + uikit::IntToString(table) + u"." + uikit::IntToString(key);
  task.work = [model = traits_.model, table, key] {
    if (DeviceWriteKey(model, table, key)) return true;
    platform::Trace("rapid-fire panel: key " + std::to_string(key) + " could not be written");
    return false;
  };
  RunDeviceTask(traits_.model, std::move(task));
}

void TModelFireKeyEdit::PickGunColor(int gun) {
  const std::vector<int> records = ShownRecords();
  // A gun beyond the slot's records has nothing to colour.
  if (gun < 1 || static_cast<size_t>(gun) > records.size()) return;
  const auto record = LoadFireRecord(traits_.model, records[static_cast<size_t>(gun - 1)]);
  if (!record) return;
  uint32_t colour = RecordColor(*record);
  // The dialog starts from the stored colour. When it is cancelled, neither the button nor the
  // record changes.
  if (!pages::ChooseColor(owner_, &colour)) return;
  // Must come before ApplyFireKey, which takes the colour from the button. The top byte is set
  // again to keep the button opaque.
  if (CControlUI* button = GunControl(kColor, gun)) button->SetBkColor(0xFF000000u | colour);
  ApplyFireKey();
}

void TModelFireKeyEdit::ApplyKeepLeft() {
  const int slot = m_iCurFireKey;
  if (slot < 0) return;
  auto* keepLeft = dynamic_cast<uikit::COptionUI*>(FindByName(std::u16string(u"keep_left_check_") + traits_.suffix));
  const bool on = keepLeft != nullptr && keepLeft->IsSelected();
  const ModelState state = ReadModelState(traits_.model);
  if (state.tables.size() < 2) return;
  for (const KeyRecord& r : state.tables[1]) {
    // The low four bits of Flags hold the slot of a class-11 key, so keys bound to other slots are
    // passed over.
    if (r.Class != 11 || (r.Flags & 0x0F) != slot) continue;
    KeyRecord updated = r;
    // Adding 16 sets bit 4 beside the slot number: slot 5 becomes 21 with the box checked and 5
    // without it. The higher bits are cleared.
    updated.Flags = static_cast<uint8_t>(slot + (on ? 16 : 0));
    if (StoreKeyRecord(traits_.model, 1, r.KeyIndex, updated)) WriteKeyLater(1, r.KeyIndex);
  }
}

// ---- the three panels ----

namespace {

// The gun count must not exceed the three entries of m_aOperandPos. It also decides whether
// control names carry a digit, so it has to agree with the layout file.
constexpr FireKeyEditTraits kFireT402{DeviceModel::T402, u"T402", u"XML\\FireKeyEdit_T402.xml", 3, false};
constexpr FireKeyEditTraits kFireT417{DeviceModel::T417, u"T417", u"XML\\FireKeyEdit_T417.xml", 3, false};
constexpr FireKeyEditTraits kFireT530{DeviceModel::T530, u"T530", u"XML\\FireKeyEdit_T530.xml", 1, true};

}  // namespace

FireKeyEdit_T402* FireKeyEdit_T402::s_pInstance = nullptr;
FireKeyEdit_T417* FireKeyEdit_T417::s_pInstance = nullptr;
FireKeyEdit_T530* FireKeyEdit_T530::s_pInstance = nullptr;

FireKeyEdit_T402::FireKeyEdit_T402(uikit::HWND owner) : TModelFireKeyEdit(kFireT402, owner) { s_pInstance = this; }
FireKeyEdit_T402::~FireKeyEdit_T402() {
  // Cleared only while it still points here: if a newer panel of this type was built before this
  // one is destroyed, the pointer to the newer one survives.
  if (s_pInstance == this) s_pInstance = nullptr;
}
FireKeyEdit_T417::FireKeyEdit_T417(uikit::HWND owner) : TModelFireKeyEdit(kFireT417, owner) { s_pInstance = this; }
FireKeyEdit_T417::~FireKeyEdit_T417() {
  if (s_pInstance == this) s_pInstance = nullptr;
}
FireKeyEdit_T530::FireKeyEdit_T530(uikit::HWND owner) : TModelFireKeyEdit(kFireT530, owner) { s_pInstance = this; }
FireKeyEdit_T530::~FireKeyEdit_T530() {
  if (s_pInstance == this) s_pInstance = nullptr;
}

}  // namespace keyedit
