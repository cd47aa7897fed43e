/*
 * Shows the rapid-fire records of one weapon slot in the stage controls and carries edits back to
 * the mouse. ShowFireKey copies the slot's records out of the shared store into the controls and
 * remembers the slot in m_iCurFireKey. Notify turns a control's message into a stage and a kind,
 * holds edited numbers to their range and calls ApplyFireKey. That method reads every stage of the
 * slot from the controls, patches copies of the records, stores them and queues a device task,
 * which sends them from a job thread. ShowFireKey must come first: with a negative slot
 * ApplyFireKey does nothing.
 */
#include "keyedit/r8x_fire_key_edit.h"

#include <optional>
#include <string>

#include "app/binding/dll_function_manager.h"
#include "app/stores/language_text.h"
#include "app/stores/shared_stores.h"
#include "app/ui/device_tasks.h"
#include "keyedit/tmodel.h"
#include "pages/common/dialog_services.h"
#include "platform/trace.h"
#include "uikit/button.h"
#include "uikit/dialogbuilder.h"
#include "uikit/paintmanager.h"
#include "uikit/strutil.h"

namespace keyedit {

using uikit::CControlUI;

namespace {

// Stage controls: the kind and the number of the stage make the name ("result_fire_count" + "2").
constexpr std::u16string_view kStop = u"fire_stop_check_";
constexpr std::u16string_view kCount = u"result_fire_count";
// This name is the beginning of kOffset. The two stay apart because StageOf compares whole names,
// with the stage digit directly after the kind.
constexpr std::u16string_view kMove = u"result_fire_Y-Axis";
constexpr std::u16string_view kOffset = u"result_fire_Y-Axis_offset";
constexpr std::u16string_view kDelay = u"result_fire_delay_times";
constexpr std::u16string_view kColor = u"result_fire_color";
// The column that holds a stage's controls with its heading.
constexpr std::u16string_view kStageColumn = u"fire_stage_";

// Packs the colour as opaque ARGB: R 255, G 128, B 0 gives 0xFFFF8000. The masks keep a channel
// value wider than a byte from spilling into its neighbour.
uint32_t RecordColor(const FireRecord_R8X& r) {
  return 0xFF000000u | ((static_cast<uint32_t>(r.R) & 0xFF) << 16) | ((static_cast<uint32_t>(r.G) & 0xFF) << 8) |
         (static_cast<uint32_t>(r.B) & 0xFF);
}

// The slot's records from the store; nullopt when one of them is missing (no read yet).
std::optional<std::vector<FireRecord_R8X>> LoadRecords(const std::vector<int>& indexes) {
  // One lock spans the loop, so the stages of a slot come from the same state of the store. The
  // caller gets copies and must put changes back with StoreRecord.
  auto s = DeviceSettings_R8X.Lock();
  std::vector<FireRecord_R8X> records;
  for (int index : indexes) {
    if (index < 0 || static_cast<size_t>(index) >= s->FireRecords.size()) return std::nullopt;
    records.push_back(s->FireRecords[static_cast<size_t>(index)]);
  }
  return records;
}

// The index is checked again because the store is unlocked between LoadRecords and this call, and
// its list may have changed. False means nothing was stored.
bool StoreRecord(int index, const FireRecord_R8X& record) {
  auto s = DeviceSettings_R8X.Lock();
  if (index < 0 || static_cast<size_t>(index) >= s->FireRecords.size()) return false;
  s->FireRecords[static_cast<size_t>(index)] = record;
  return true;
}

// Sends the records and commits the rapid-fire data; runs on a job thread.
bool WriteFireRecords(const std::vector<int>& indexes) {
  DLLFunctionManager& m = *DLLFunctionManager::GetInstance();
  // Held over the record writes and the commit, so no other holder of this mutex can get in
  // between them.
  std::lock_guard<std::recursive_mutex> library(m.LibraryMutex(DeviceModel::R8X));
  bool ok = true;
  // The call stands before "&& ok", so one failed record does not keep the later ones from being
  // sent. The commit below also runs after a failure, and success means that every step worked.
  for (int index : indexes) ok = m.WriteFireMacro_R8X(index) && ok;
  ok = (m.WriteFireData_R8X() == 0) && ok;
  return ok;
}

}  // namespace

FireKeyEdit_R8X* FireKeyEdit_R8X::s_pInstance = nullptr;

FireKeyEdit_R8X::FireKeyEdit_R8X(uikit::HWND owner) : FirePanel(u"XML\\FireKeyEdit_R8X.xml", u"R8X", owner) {
  s_pInstance = this;
}

FireKeyEdit_R8X::~FireKeyEdit_R8X() {
  // Only the panel that is still registered clears the pointer; a panel constructed later stays
  // registered.
  if (s_pInstance == this) s_pInstance = nullptr;
}

// Builds the control's name: kCount and stage 2 give "result_fire_count2_R8X". The stage becomes a
// single character, so it must be a one-digit number.
CControlUI* FireKeyEdit_R8X::StageControl(std::u16string_view kind, int stage) const {
  std::u16string name(kind);
  name += static_cast<char16_t>(u'0' + stage);
  name += u"_R8X";
  return FindByName(name);
}

int FireKeyEdit_R8X::EditNumber(std::u16string_view kind, int stage) const {
  CControlUI* edit = StageControl(kind, stage);
  return edit != nullptr ? static_cast<int>(ParseLeadingNumber(edit->GetText())) : 0;
}

// The reverse of StageControl: it builds the candidate names and compares each with the given one.
// `kind` is written only on a match, so callers must test the stage before they use it.
int FireKeyEdit_R8X::StageOf(const std::u16string& name, std::u16string_view* kind) const {
  for (int stage = 1; stage <= 3; ++stage) {
    for (std::u16string_view k : {kStop, kCount, kMove, kOffset, kDelay, kColor}) {
      std::u16string candidate(k);
      candidate += static_cast<char16_t>(u'0' + stage);
      candidate += u"_R8X";
      if (EqualsIgnoringCase(name, candidate)) {
        *kind = k;
        return stage;
      }
    }
  }
  return 0;
}

void FireKeyEdit_R8X::ShowFireKey(int slot) {
  m_iCurFireKey = slot;
  SelectPreset(slot);
  const int stages = static_cast<int>(SlotRecords(slot).size());
  // Stage 1 is left out because each of the seven slots has at least one record. Slot 5 has two,
  // so stage 2 shows and stage 3 hides; slot 6 shows both.
  for (int stage = 2; stage <= 3; ++stage) {
    const bool shown = stage <= stages;
    if (CControlUI* column = StageControl(kStageColumn, stage)) column->SetVisible(shown);
    for (std::u16string_view kind : {kStop, kCount, kMove, kOffset, kDelay, kColor}) {
      if (CControlUI* c = StageControl(kind, stage)) c->SetVisible(shown);
    }
  }

  const auto records = LoadRecords(SlotRecords(slot));
  if (!records) return;
  for (size_t i = 0; i < records->size(); ++i) {
    const int stage = static_cast<int>(i) + 1;
    const FireRecord_R8X& r = (*records)[i];
    // Shown without notification: showing a slot writes nothing.
    if (auto* stop = dynamic_cast<uikit::COptionUI*>(StageControl(kStop, stage)))
      stop->Selected(r.Script[0] == 1, false);
    if (CControlUI* offset = StageControl(kOffset, stage)) {
      // The low byte is read as a signed number, so a stored 254 shows as -2, just as a stored -2
      // does.
      offset->SetText(uikit::IntToString(static_cast<int8_t>(r.YAxis & 0xFF)));
    }
    if (CControlUI* color = StageControl(kColor, stage)) color->SetBkColor(RecordColor(r));
    const R8xFireOperands operands = ParseFireScript_R8X(r.Script);
    // A step the script lacks shows an empty, disabled edit: there is nothing to change.
    auto show = [&](std::u16string_view kind, int pos, int value) {
      CControlUI* edit = StageControl(kind, stage);
      if (edit == nullptr) return;
      edit->SetEnabled(pos >= 0);
      edit->SetText(pos >= 0 ? uikit::IntToString(value) : std::u16string());
    };
    show(kCount, operands.countPos, operands.count);
    show(kMove, operands.movePos, operands.move);
    show(kDelay, operands.delayPos, operands.delay);
  }
  Invalidate();
}

// Move and compensation limit each other, so the range of one is worked out from the number now in
// the other's edit. The last branch takes any remaining kind as the compensation; Notify lets no
// stop or colour control get here.
void FireKeyEdit_R8X::HoldEdit(std::u16string_view kind, int stage) {
  CControlUI* edit = StageControl(kind, stage);
  if (edit == nullptr) return;
  const int value = EditNumber(kind, stage);
  IntRange range{0, 0};
  if (kind == kCount) {
    range = kR8xFireCountRange;
  } else if (kind == kDelay) {
    range = kR8xFireDelayRange;
  } else if (kind == kMove) {
    range = MoveRange(EditNumber(kOffset, stage));
  } else {
    range = AdjustmentRange(EditNumber(kMove, stage));
  }
  const int held = range.Clamp(value);
  // Numbers are compared, not texts, so an edit within its range keeps the text as typed. A delay
  // of 5000 is replaced by 2040, a count of 0 by 1.
  if (held != value) edit->SetText(uikit::IntToString(held));
}

void FireKeyEdit_R8X::ApplyFireKey() {
  if (m_iCurFireKey < 0) return;
  const std::vector<int> indexes = SlotRecords(m_iCurFireKey);
  std::vector<int> written;
  // Works on copies of the stored records, so script bytes that no control edits keep their
  // values.
  if (auto records = LoadRecords(indexes)) {
    for (size_t i = 0; i < records->size(); ++i) {
      const int stage = static_cast<int>(i) + 1;
      FireRecord_R8X& r = (*records)[i];
      // Comes before the move because it decides the move's range. The limits are those of a
      // signed byte, the form in which ShowFireKey reads the value back.
      const int offset = std::clamp(EditNumber(kOffset, stage), -128, 127);
      R8xFireStage values;
      auto* stop = dynamic_cast<uikit::COptionUI*>(StageControl(kStop, stage));
      values.stop = stop != nullptr && stop->IsSelected();
      // Count and delay go on as typed, since PatchFireScript_R8X holds them to fixed ranges. The
      // move is held here because its range depends on the compensation, which that function does
      // not get.
      values.count = EditNumber(kCount, stage);
      values.move = MoveRange(offset).Clamp(EditNumber(kMove, stage));
      values.delay = EditNumber(kDelay, stage);
      r.YAxis = offset;
      if (CControlUI* color = StageControl(kColor, stage)) {
        // The button's background is where the panel keeps a stage's colour; the alpha byte is
        // dropped. Without the control the record keeps its own colour.
        const uint32_t c = color->GetBkColor();
        r.R = static_cast<int>((c >> 16) & 0xFF);
        r.G = static_cast<int>((c >> 8) & 0xFF);
        r.B = static_cast<int>(c & 0xFF);
      }
      // The record's own script says where its operands are; a step it lacks is left alone.
      PatchFireScript_R8X(r.Script, ParseFireScript_R8X(r.Script), values);
      if (StoreRecord(indexes[i], r)) written.push_back(indexes[i]);
    }
  }
  DeviceTask task;
  // The indexes are captured by value because the task runs later, when the panel may show another
  // slot or be gone.
  task.work = [written] { return WriteFireRecords(written); };
  task.done = [slot = m_iCurFireKey](bool ok) {
    if (!ok) platform::Trace("R8X rapid fire: writing slot " + std::to_string(slot) + " to the mouse failed");
  };
  // The slot is part of the key, so an edit in one slot does not replace a task waiting for
  // another.
  task.coalesceKey = u"R8X rapid-fire slot " + uikit::IntToString(m_iCurFireKey);
  RunDeviceTask(DeviceModel::R8X, std::move(task));
}

// The chosen colour travels through the button: it is set as the background there, and
// ApplyFireKey reads it back. The picker starts with the stored colour, and cancelling it changes
// nothing.
void FireKeyEdit_R8X::PickStageColor(int stage) {
  const std::vector<int> indexes = SlotRecords(m_iCurFireKey);
  if (stage < 1 || static_cast<size_t>(stage) > indexes.size()) return;
  const auto records = LoadRecords({indexes[static_cast<size_t>(stage - 1)]});
  if (!records) return;
  uint32_t colour = RecordColor(records->front());
  if (!pages::ChooseColor(owner_, &colour)) return;
  if (CControlUI* button = StageControl(kColor, stage)) button->SetBkColor(0xFF000000u | colour);
  ApplyFireKey();
}

void FireKeyEdit_R8X::Notify(uikit::TNotifyUI& msg) {
  if (msg.pSender == nullptr) return;
  const std::u16string& sender = msg.pSender->GetName();
  std::u16string_view kind;
  const int stage = StageOf(sender, &kind);
  if (EqualsIgnoringCase(msg.sType, u"click")) {
    for (int slot = 0; slot < kSlots; ++slot) {
      if (EqualsIgnoringCase(sender, PresetName(slot))) {
        ShowFireKey(slot);
        return;
      }
    }
    if (stage != 0 && kind == kColor) PickStageColor(stage);
  } else if (EqualsIgnoringCase(msg.sType, u"selectchanged") || EqualsIgnoringCase(msg.sType, u"itemselect")) {
    if (stage != 0 && kind == kStop) ApplyFireKey();
  } else if (EqualsIgnoringCase(msg.sType, u"textchanged")) {
    // Stop flags and colours have their own messages above; only the four number edits go on from
    // here.
    if (stage == 0 || kind == kStop || kind == kColor) return;
    // While the edit holds no number yet (emptied, or a lone minus) there is nothing to send.
    const std::u16string text = msg.pSender->GetText();
    if (text.empty() || text == u"-") return;
    // Must run before ApplyFireKey, which reads the edits again and holds the compensation only to
    // a signed byte, not to the narrower limits the move may set.
    HoldEdit(kind, stage);
    ApplyFireKey();
  }
}

}  // namespace keyedit
