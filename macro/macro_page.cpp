#include "macro/macro_page.h"

#include <algorithm>
#include <mutex>

#include "app/keys/key_codes.h"
#include "app/macros/macro_file.h"
#include "app/macros/recording_cleanup.h"
#include "app/stores/language_text.h"
#include "app/stores/program_paths.h"
#include "app/stores/shared_stores.h"
#include "app/stores/string_constants.h"
#include "app/ui/macro_services.h"
#include "app/ui/menuwndex.h"
#include "app/ui/message_box.h"
#include "macro/value_dialog.h"
#include "platform/trace.h"
#include "uikit/button.h"
#include "uikit/combo.h"
#include "uikit/edit.h"
#include "uikit/strutil.h"
#include "uikit/window.h"

namespace macro {

namespace {

// The text shown when a macro file could not be written.
constexpr char16_t kSaveFailedText[] = u"*930";
// A loop option under which the macro's steps no longer fit.
constexpr char16_t kLoopTooLongText[] = u"*620";
// A change after which the macro's steps would no longer fit.
constexpr char16_t kChangeTooLongText[] = u"*621";
// The record button's texts.
constexpr char16_t kStartRecordingText[] = u"*042";
constexpr char16_t kStopRecordingText[] = u"*043";
// Start Recording with no macro selected.
constexpr char16_t kSelectMacroFirstText[] = u"*628";
// A step command with no macro selected.
constexpr char16_t kSelectMacroForStepsText[] = u"*646";
// A loop option or count refused for a damaged macro, whose stored steps no row shows.
constexpr char16_t kUnreadableStepsText[] = u"*648";
// A typed macro name that is empty or holds control characters.
constexpr char16_t kUnusableMacroNameText[] = u"*633";
constexpr char16_t kMacroNameTakenText[] = u"*634";

// The delay a click inserts between its press and its release: 50 ms; the R8X family keeps delays in
// steps of 8 ms, so its click holds the nearest step below (48 ms), which is what its bytes store.
int ClickDelayMs(const MacroModelTraits& traits) { return HeldDelayMs(traits, 50); }

// True, with the reason shown, when the file that holds `ref`'s macro is kept as it is (it could
// not be read whole): none of its macros is changed, since a save would lose the rest.
MacroAppend KeptFileCheck(const MacroModelTraits& traits, const MacroRef& ref) {
  // A file page's macros live in the model's list file, a folder page's in a file of its folder.
  return CheckMacroEdit(ref.fileKey.empty()
                            ? MacroDataPath(u"\\", traits.macroListFile)
                            : MacroDataPath(u"\\" + std::u16string(traits.macroFolder) + u"\\", ref.fileKey));
}

bool RefusedForKeptFile(MacroPage& page, const std::optional<MacroRef>& ref) {
  if (!ref) return false;
  const MacroAppend check = KeptFileCheck(page.Traits(), *ref);
  if (check == MacroAppend::kAllowed) return false;
  page.ShowText(MacroAppendRefusalText(check));
  return true;
}

}  // namespace

MacroPage::MacroPage(const MacroModelTraits& traits, uikit::HWND owner, bool folderPage)
    : traits_(traits),
      owner_(owner),
      folderPage_(folderPage),
      recorder_(*this),
      noticeId_(macro_file_writer::NewNoticeId()) {
  m_iLoopEndMode = traits.fourLoopOptions ? 0 : 1;
}

MacroPage::~MacroPage() {
  // A recording still running ends without being stored; the recorder removes its hooks.
  if (m_pManager != nullptr) {
    m_pManager->RemoveNotifier(this);
    m_pManager->RemovePreMessageFilter(this);
  }
  // The pages go with the main window: what they saved is on disk before the program ends.
  macro_file_writer::Flush();
}

void MacroPage::JoinWindow() {
  if (m_pManager == nullptr) return;
  m_pManager->AddNotifier(this);
  m_pManager->AddPreMessageFilter(this);
}

bool MacroPage::QueueSave(std::optional<MacroFileSnapshot> snapshot) {
  if (!snapshot) return false;
  const uikit::HWND window = m_pManager != nullptr ? m_pManager->GetPaintWindow() : nullptr;
  macro_file_writer::Save(std::move(*snapshot), macro_file_writer::PostSaveFailure(window, noticeId_));
  return true;
}

uikit::LRESULT MacroPage::MessageHandler(uikit::UINT uMsg, uikit::WPARAM wParam, uikit::LPARAM, bool& bHandled) {
  if (uMsg != macro_file_writer::kMsgMacroSaveFailed || wParam != noticeId_) return 0;
  bHandled = true;
  ShowSaveFailure();
  return 0;
}

uikit::HWND MacroPage::Owner() const {
  if (owner_ != nullptr) return owner_;
  return m_pManager != nullptr ? m_pManager->GetPaintWindow() : nullptr;
}

uikit::CControlUI* MacroPage::CreateControl(const uikit::CDuiString& className) {
  if (uikit::EqualsNoCase(className, u"MarcoList")) return new MarcoListUI();
  return nullptr;
}

uikit::CControlUI* MacroPage::Find(std::u16string_view base) const {
  if (m_pManager == nullptr) return nullptr;
  return m_pManager->FindControl(ControlName(traits_, base));
}

bool MacroPage::IsOwn(const uikit::CControlUI* sender, std::u16string_view base) const {
  return sender != nullptr && uikit::EqualsNoCase(sender->GetName(), ControlName(traits_, base));
}

MarcoListUI* MacroPage::StepList() const { return FindAs<MarcoListUI>(u"Marco_Content_list"); }

MarcoEditDialog* MacroPage::NewDialog(int mode) const { return CreateMarcoEdit(traits_.model, Owner(), mode); }

MarcoEditDialog* MacroPage::NewStepDialog(int mode) const {
  MarcoEditDialog* dialog = NewDialog(mode);
  const MarcoListNode* node = SelectedStepNode();
  if (node == nullptr) return dialog;
  const int value = node->stepValue;
  switch (mode) {
    case kModeNumber:
      return dialog->WithValues(NumberText(value / traits_.delayUnitMs));
    case kModeMoveXY:
      return dialog->WithValues(NumberText(MoveX(value)), NumberText(MoveY(value)));
    case kModeMoveX:
      return dialog->WithValues(NumberText(value));
    case kModeMoveY:
      return dialog->WithValues(u"", NumberText(value));
    case kModeKey:
      return dialog->WithValues(GetKeyName(value));
    default:
      return dialog;
  }
}

void MacroPage::SetEditContainerEnabled(bool enabled) {
  if (uikit::CControlUI* container = Find(u"marco_edit_container")) container->SetEnabled(enabled);
}

void MacroPage::ShowSaveFailure() { ShowText(kSaveFailedText); }

void MacroPage::ShowText(std::u16string_view id) {
  (new WarrningMessage(Owner(), LanguageText(std::u16string(id))))->ShowMessage();
}

void MacroPage::ShowNameTaken() { ShowText(kMacroNameTakenText); }

// ---------------------------------------------------------------------------------------------
// Names

bool MacroPage::IsAcceptableMacroName(std::u16string_view name) {
  if (name.empty()) return false;
  // C0 controls, DEL and the C1 controls.
  return std::none_of(name.begin(), name.end(), [](char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); });
}

std::optional<std::u16string> MacroPage::TakeMacroName(const std::u16string& typed) {
  std::u16string name = typed.substr(0, static_cast<size_t>(traits_.nameChars));
  // A character cut in half by the name length goes whole.
  if (name.size() < typed.size() && !name.empty() && name.back() >= 0xD800 && name.back() <= 0xDBFF) name.pop_back();
  if (IsAcceptableMacroName(name)) return name;
  ShowText(kUnusableMacroNameText);
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Steps and encodings

std::vector<MacroStep> MacroPage::Steps() const {
  std::vector<MacroStep> steps;
  MarcoListUI* list = StepList();
  if (list == nullptr) return steps;
  for (const MarcoListNode* node : list->GetRoot()->children) steps.push_back({node->stepType, node->stepValue});
  return steps;
}

LoopSettings MacroPage::CurrentLoop() const {
  LoopSettings loop;
  loop.loopMode = m_iLoopMode;
  loop.loopEndMode = m_iLoopEndMode;
  const uikit::CControlUI* count = Find(u"circle_edit");
  loop.count = count != nullptr ? ParseNumber(count->GetText()) : 1;
  return loop;
}

MarcoListNode* MacroPage::AddStepRow(const MacroStep& step, int at) {
  MarcoListUI* list = StepList();
  if (list == nullptr) return nullptr;
  const std::u16string text = StepRowText(traits_.family, step, LanguageModifierNames());
  MarcoListNode* node = at < 0 ? list->AddNode(text) : list->AddNodeAt(text, at);
  if (node != nullptr) {
    node->stepType = step.type;
    node->stepValue = step.value;
  }
  return node;
}

void MacroPage::RedrawStepRows() {
  MarcoListUI* list = StepList();
  if (list == nullptr) return;
  for (MarcoListNode* node : list->GetRoot()->children) {
    const MacroStep step{node->stepType, node->stepValue};
    MarcoListUI::SetNodeText(node, StepRowText(traits_.family, step, LanguageModifierNames()), step.value);
  }
}

void MacroPage::ShowSteps(const std::vector<MacroStep>& steps) {
  MarcoListUI* list = StepList();
  if (list == nullptr) return;
  list->RemoveAll();
  for (const MacroStep& step : steps) AddStepRow(step, -1);
}

bool MacroPage::EncodeMacroSteps(const MacroRef& ref) {
  if (!ref.item || StepList() == nullptr) return true;
  std::lock_guard<std::recursive_mutex> lock(StoreMutex(traits_.model));
  std::optional<std::vector<uint8_t>> bytes =
      macro::EncodeMacroSteps(traits_, Steps(), CurrentLoop(), EditLimit(traits_, ref.item->data.size()));
  if (!bytes) return false;
  ref.item->data = std::move(*bytes);
  return true;
}

bool MacroPage::IsDamaged(const MacroRef& ref) const {
  std::lock_guard<std::recursive_mutex> lock(StoreMutex(traits_.model));
  return ref.item && ref.item->IsDamaged();
}

bool MacroPage::FitsWithLoop(const MacroRef& ref, const LoopSettings& loop) const {
  std::size_t current = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(StoreMutex(traits_.model));
    current = ref.item ? ref.item->data.size() : 0;
  }
  return EncodedMacroSize(traits_, Steps(), loop) <= EditLimit(traits_, current);
}

void MacroPage::TerminateMacroData(const MacroRef& ref) {
  if (!ref.item || IsR8XFamily(traits_.family)) return;
  std::lock_guard<std::recursive_mutex> lock(StoreMutex(traits_.model));
  if (ref.item->data.empty() || ref.item->data.back() != 0x00) ref.item->data.push_back(0x00);
}

bool MacroPage::StoreSteps(const MacroRef& ref) {
  if (RefusedForKeptFile(*this, ref)) {
    DecodeMacroSteps(ref);
    return false;
  }
  const bool wasDamaged = ref.item && ref.item->IsDamaged();
  if (!EncodeMacroSteps(ref)) {
    // Nothing is cut to make the macro fit: the stored macro stays as it was, and the page shows it.
    platform::Trace(u"macro page " + std::u16string(traits_.suffix) + u": the change would make the macro too long");
    DecodeMacroSteps(ref);
    ShowText(kChangeTooLongText);
    return false;
  }
  TerminateMacroData(ref);
  // A damaged macro given new steps is whole again: its mark goes.
  if (wasDamaged) ShowMacroNames();
  if (SaveMacroFileOf(ref)) return true;
  ShowSaveFailure();
  return false;
}

void MacroPage::ApplyDecodedLoop(const DecodedMacro& decoded) {
  auto select = [&](std::u16string_view base) {
    if (auto* option = FindAs<uikit::COptionUI>(base)) option->Selected(true, false);
  };
  if (decoded.loopEndMode && IsR8XFamily(traits_.family)) {
    m_iLoopEndMode = *decoded.loopEndMode;
    select(m_iLoopEndMode == 0 ? u"circle_stop" : u"circle_continue");
  }
  if (!decoded.loopMode) return;
  m_iLoopMode = *decoded.loopMode;
  ShowOptionState();
  if (m_iLoopMode == 0 && decoded.count) {
    if (uikit::CControlUI* count = Find(u"circle_edit")) count->SetText(NumberText(*decoded.count));
  }
}

void MacroPage::DecodeMacroSteps(const MacroRef& ref) {
  MarcoListUI* list = StepList();
  if (!ref.item || list == nullptr) return;
  std::vector<uint8_t> data;
  {
    std::lock_guard<std::recursive_mutex> lock(StoreMutex(traits_.model));
    data = ref.item->data;
  }
  const DecodedMacro decoded = macro::DecodeMacroSteps(traits_, data);
  ShowSteps(decoded.steps);
  ApplyDecodedLoop(decoded);
  // Bytes without a count leave the field as it was: that is the count shown for this macro.
  if (const uikit::CControlUI* count = Find(u"circle_edit")) shownCount_ = count->GetText();
}

bool MacroPage::HasRoomForStep(int extra) const {
  const std::vector<MacroStep> steps = Steps();
  const LoopSettings loop = CurrentLoop();
  return macro::HasRoomForStep(traits_, RoomBase(traits_, folderPage_, loop), steps, loop, extra);
}

// ---------------------------------------------------------------------------------------------
// Options

void MacroPage::ShowOptionState() {
  auto select = [&](std::u16string_view base) {
    if (auto* option = FindAs<uikit::COptionUI>(base)) option->Selected(true, false);
  };
  static constexpr std::u16string_view kDelayOptions[] = {u"delay_record", u"delay_setting", u"delay_no"};
  const int delayMode = DelayMode();
  if (delayMode >= 0 && delayMode < 3) select(kDelayOptions[delayMode]);
  if (uikit::CControlUI* edit = Find(u"delay_edit")) edit->SetEnabled(delayMode == MacroRecorder::kFixed);

  if (traits_.fourLoopOptions) {
    static constexpr std::u16string_view kLoopOptions[] = {u"circle_setting", u"circle_stop_any_key", u"circle_stop",
                                                           u"circle_continue"};
    if (m_iLoopMode >= 0 && m_iLoopMode < 4) select(kLoopOptions[m_iLoopMode]);
  } else {
    select(m_iLoopMode == 1 ? u"circle_all" : u"circle_setting");
    if (IsR8XFamily(traits_.family)) select(m_iLoopEndMode == 0 ? u"circle_stop" : u"circle_continue");
  }
  if (uikit::CControlUI* count = Find(u"circle_edit")) count->SetEnabled(m_iLoopMode == 0);
}

void MacroPage::OnLoopOptionClick(const uikit::CControlUI* sender) {
  const LoopSettings before = CurrentLoop();
  auto setMode = [&](int mode) {
    m_iLoopMode = mode;
    if (uikit::CControlUI* count = Find(u"circle_edit")) count->SetEnabled(mode == 0);
  };
  if (IsOwn(sender, u"circle_setting")) {
    setMode(0);
  } else if (traits_.fourLoopOptions) {
    if (IsOwn(sender, u"circle_stop_any_key")) setMode(1);
    if (IsOwn(sender, u"circle_stop")) setMode(2);
    if (IsOwn(sender, u"circle_continue")) setMode(3);
  } else {
    if (IsOwn(sender, u"circle_all")) setMode(1);
    if (IsR8XFamily(traits_.family)) {
      if (IsOwn(sender, u"circle_stop")) m_iLoopEndMode = 0;
      if (IsOwn(sender, u"circle_continue")) m_iLoopEndMode = 1;
    }
  }
  if (m_iLoopMode != before.loopMode || m_iLoopEndMode != before.loopEndMode) StoreLoopChange(before);
}

bool MacroPage::IsLoopOption(const uikit::CControlUI* control) const {
  static constexpr std::u16string_view kLoopOptions[] = {u"circle_setting", u"circle_all", u"circle_stop_any_key",
                                                         u"circle_stop", u"circle_continue"};
  return std::ranges::any_of(kLoopOptions, [&](std::u16string_view base) { return IsOwn(control, base); });
}

void MacroPage::StoreLoopChange(const LoopSettings& before) {
  // The page shows the selected macro's loop options: a change is that macro's change, saved at once.
  std::optional<MacroRef> ref = SelectedMacro();
  if (!ref || RecordState() != 0) return;
  if (RefusedForKeptFile(*this, ref)) {
    m_iLoopMode = before.loopMode;
    m_iLoopEndMode = before.loopEndMode;
    ShowOptionState();
    return;
  }
  // A damaged macro keeps its stored bytes until it is given new steps: an option alone would
  // replace them with an empty macro. A loop step that would not fit beside the steps (a T530 macro
  // filled under "continue") is not stored either. The option goes back rather than a step being
  // dropped.
  const bool damaged = IsDamaged(*ref);
  if (damaged || !FitsWithLoop(*ref, CurrentLoop())) {
    m_iLoopMode = before.loopMode;
    m_iLoopEndMode = before.loopEndMode;
    ShowOptionState();
    ShowText(damaged ? kUnreadableStepsText : kLoopTooLongText);
    return;
  }
  StoreSteps(*ref);
}

void MacroPage::OnDelayOptionClick(const uikit::CControlUI* sender) {
  int mode = -1;
  if (IsOwn(sender, u"delay_record")) mode = MacroRecorder::kMeasured;
  if (IsOwn(sender, u"delay_setting")) mode = MacroRecorder::kFixed;
  if (IsOwn(sender, u"delay_no")) mode = MacroRecorder::kNoDelay;
  if (mode < 0) return;
  recorder_.SetDelayMode(mode);
  if (uikit::CControlUI* edit = Find(u"delay_edit")) edit->SetEnabled(mode == MacroRecorder::kFixed);
}

void MacroPage::CorrectDelayField(uikit::CControlUI* edit, bool leaving) {
  const int value = ParseNumber(edit->GetText());
  if (value > traits_.maxDelayEntry) {
    // No delay the field takes starts with these digits: it is held at once.
    edit->SetText(NumberText(traits_.maxDelayEntry));
  } else if (IsR8XFamily(traits_.family) && value < 1) {
    // An empty field or a 0 may be an entry not finished yet (Backspace, then the new digits):
    // the field becomes "1" only when the user leaves it.
    if (leaving) edit->SetText(u"1");
  } else if (value < 0) {
    // A negative delay is no delay: the field takes none.
    edit->SetText(u"0");
  }
}

bool MacroPage::CorrectCountField(uikit::CControlUI* edit, bool leaving) {
  const int value = ParseNumber(edit->GetText());
  if (value > traits_.maxLoopCount) {
    // No count the field takes starts with these digits: it is held at once, and that is the count.
    edit->SetText(NumberText(traits_.maxLoopCount));
    return true;
  }
  if (value >= 1) return !leaving;
  // Empty or 0: the user may still be typing the count. Nothing is stored until the field holds
  // one; a field left without one becomes "1", and that is the count.
  if (!leaving) return false;
  edit->SetText(u"1");
  return true;
}

void MacroPage::OnCountFieldEdit(uikit::CControlUI* edit, bool leaving) {
  const bool holdsCount = CorrectCountField(edit, leaving);
  // The count typed is the selected macro's count, saved at once; not while a recording starts,
  // which has emptied the step list already (leaving the field is part of its start).
  std::optional<MacroRef> ref = SelectedMacro();
  if (!ref || m_iLoopMode != 0 || RecordState() != 0 || recordingMacro_) return;
  // A macro of a file kept as it is (it could not be read whole) takes no change; a damaged macro
  // keeps its stored bytes until it is given new steps: a count alone would replace them with an
  // empty macro.
  const MacroAppend kept = KeptFileCheck(traits_, *ref);
  if (kept == MacroAppend::kAllowed && !IsDamaged(*ref)) {
    if (holdsCount) StoreSteps(*ref);
    return;
  }
  // The digits being typed are no count yet; the one the user leaves the field with is refused
  // once, and the field shows the macro's count again.
  if (!leaving || edit->GetText() == shownCount_) return;
  const bool otherCount = ParseNumber(edit->GetText()) != ParseNumber(shownCount_);
  edit->SetText(shownCount_);
  if (!otherCount) return;
  ShowText(kept != MacroAppend::kAllowed ? MacroAppendRefusalText(kept) : std::u16string_view(kUnreadableStepsText));
}

// ---------------------------------------------------------------------------------------------
// Recording

void MacroPage::SetRecordButton(bool recording) {
  uikit::CControlUI* button = Find(u"recordButton");
  if (button == nullptr) return;
  const std::u16string image = recording ? traits_.recordingImage : traits_.idleImage;
  button->SetAttribute(u"normalimage", image);
  button->SetAttribute(u"hotimage", image);
  button->SetAttribute(u"pushedimage", image);
  button->SetText(recording ? kStopRecordingText : kStartRecordingText);
  button->Invalidate();
}

void MacroPage::DisableMacroEditing() {
  for (std::u16string_view base : {u"macro_edit_layout", u"AddMarcoButton", u"DeleteMarcoButton", u"Marco_Info_list"}) {
    if (uikit::CControlUI* control = Find(base)) control->SetEnabled(false);
  }
}

void MacroPage::EnableMacroEditing() {
  for (std::u16string_view base : {u"macro_edit_layout", u"AddMarcoButton", u"DeleteMarcoButton", u"Marco_Info_list"}) {
    if (uikit::CControlUI* control = Find(base)) control->SetEnabled(true);
  }
}

void MacroPage::StartRecording() {
  std::optional<MacroRef> ref = SelectedMacro();
  if (RefusedForKeptFile(*this, ref)) return;
  if (!ref) {
    // Nothing to record into: the user hears why, and what to do.
    ShowText(kSelectMacroFirstText);
    return;
  }
  recordingMacro_ = ref;
  SetRecordButton(true);
  if (MarcoListUI* list = StepList()) list->RemoveAll();
  DisableMacroEditing();
  if (MarcoListUI* list = StepList(); list != nullptr && m_pManager != nullptr) m_pManager->SetFocus(list);
  recorder_.SetButtonHovered(true);
  recorder_.Start();
}

void MacroPage::StopRecording() {
  if (recorder_.State() == 0) return;
  recorder_.Stop();
  SetRecordButton(false);
  std::optional<MacroRef> ref = std::move(recordingMacro_);
  recordingMacro_.reset();
  MarcoListUI* list = StepList();
  if (ref && StillStored(*ref) && list != nullptr) {
    const bool complete = RemoveUnreleasedPresses(list->GetRoot());
    StoreSteps(*ref);
    // Rows taken out by the clean-up are still shown: show exactly what was stored.
    if (!complete) DecodeMacroSteps(*ref);
  }
  EnableMacroEditing();
}

bool MacroPage::HasRoomForRecordedEvent(bool withDelay, const RecordedInput& input) {
  int type = input.value;
  if (input.kind == RecordedInput::kKey) type = input.press ? kKeyPress : kKeyRelease;
  if (input.kind == RecordedInput::kModifier) type = input.press ? kModifierPress : kModifierRelease;
  const int extra = (withDelay ? StepBytes(traits_.family, kDelay) : 0) + StepBytes(traits_.family, type);
  return HasRoomForStep(extra);
}

void MacroPage::AddRecordedDelay(int64_t ms) { AddStepRow({kDelay, HeldDelayMs(traits_, ms)}, -1); }

void MacroPage::AddRecordedInput(const RecordedInput& input) {
  MacroStep step{input.value, input.value};
  if (input.kind == RecordedInput::kKey) step.type = input.press ? kKeyPress : kKeyRelease;
  if (input.kind == RecordedInput::kModifier) step.type = input.press ? kModifierPress : kModifierRelease;
  AddStepRow(step, -1);
}

int64_t MacroPage::FixedDelayMs() {
  const uikit::CControlUI* edit = Find(u"delay_edit");
  const int64_t entry = edit != nullptr ? ParseNumber(edit->GetText()) : 0;
  return entry * traits_.delayUnitMs;
}

// ---------------------------------------------------------------------------------------------
// Editing a step

std::optional<MacroRef> MacroPage::MacroForStepCommand() {
  std::optional<MacroRef> ref = SelectedMacro();
  // The rows shown may be an earlier macro's (a file selected in a library's tree): a command
  // with no macro to go into says so before it asks the user anything.
  if (!ref) ShowText(kSelectMacroForStepsText);
  return ref;
}

MarcoListNode* MacroPage::SelectedStepNode(int* row) const {
  MarcoListUI* list = StepList();
  if (list == nullptr) return nullptr;
  const int sel = list->GetCurSel();
  if (row != nullptr) *row = sel;
  return sel >= 0 ? list->NodeAt(sel) : nullptr;
}

void MacroPage::OnEditButtonStep() {
  if (RefusedForKeptFile(*this, SelectedMacro())) return;
  int index = -1;
  if (!NewDialog(kModeButton)->ShowMouseButtonDialog(index)) return;
  SetEditContainerEnabled(false);
  MarcoListNode* node = SelectedStepNode();
  std::optional<MacroRef> ref = SelectedMacro();
  if (node != nullptr && ref && index >= 0 && index <= 2) {
    static constexpr int kBits[] = {1, 2, 4};
    const bool press = IsButtonPress(node->stepType);
    const int type = (press ? 0xA0 : 0x20) + kBits[index];
    node->stepType = type;
    MarcoListUI::SetNodeText(node, RowText(press ? 2 : 1, GetMouseStepName(type)), 0);
    StoreSteps(*ref);
  }
  SetEditContainerEnabled(true);
}

void MacroPage::OnEditDelayStep() {
  if (RefusedForKeptFile(*this, SelectedMacro())) return;
  std::u16string text, second;
  int value = 0;
  if (!NewStepDialog(kModeNumber)->ShowValueDialog(text, value, second)) return;
  SetEditContainerEnabled(false);
  MarcoListNode* node = SelectedStepNode();
  std::optional<MacroRef> ref = SelectedMacro();
  if (node != nullptr && ref) {
    const int64_t entered = static_cast<int64_t>(ParseNumber(text)) * traits_.delayUnitMs;
    const int ms = HeldDelayMs(traits_, entered);
    MarcoListUI::SetNodeText(node, RowText(0, NumberText(ms) + u" ms"), ms);
    StoreSteps(*ref);
  }
  SetEditContainerEnabled(true);
}

void MacroPage::OnEditMoveStep(int type) {
  if (RefusedForKeptFile(*this, SelectedMacro())) return;
  const bool r8x = IsR8XFamily(traits_.family);
  const int mode = !r8x ? kModeMoveXY : (type == kMoveX ? kModeMoveX : kModeMoveY);
  std::u16string text, second;
  int value = 0;
  if (!NewStepDialog(mode)->ShowValueDialog(text, value, second)) return;
  SetEditContainerEnabled(false);
  MarcoListNode* node = SelectedStepNode();
  std::optional<MacroRef> ref = SelectedMacro();
  if (node != nullptr && ref) {
    auto axis = [](int v) { return std::clamp(v, -128, 127); };
    if (!r8x) {
      const int x = axis(ParseNumber(text));
      const int y = axis(ParseNumber(second));
      MarcoListUI::SetNodeText(node, StepRowText(traits_.family, {kMoveXY, MoveValue(x, y)}), MoveValue(x, y));
    } else {
      const int amount = axis(value);
      MarcoListUI::SetNodeText(node, StepRowText(traits_.family, {node->stepType, amount}), amount);
    }
    StoreSteps(*ref);
  }
  SetEditContainerEnabled(true);
}

void MacroPage::OnEditKeyStep() {
  if (RefusedForKeptFile(*this, SelectedMacro())) return;
  std::u16string text, second;
  int value = 0;
  if (!NewStepDialog(kModeKey)->ShowValueDialog(text, value, second)) return;
  SetEditContainerEnabled(false);
  MarcoListNode* node = SelectedStepNode();
  std::optional<MacroRef> ref = SelectedMacro();
  // OK before any key was pressed names no key: the row keeps its key.
  if (node != nullptr && ref && value != 0) {
    const bool press = (node->stepType & 0x80) != 0;
    if (!second.empty()) {
      // A modifier key: the row becomes a modifier row of the same kind.
      node->stepType = press ? kModifierPress : kModifierRelease;
      MarcoListUI::SetNodeText(node, RowText(press ? 2 : 1, ModifierName(value)), value);
    } else {
      MarcoListUI::SetNodeText(node, RowText(press ? 2 : 1, GetKeyName(value)), value);
    }
    StoreSteps(*ref);
  }
  SetEditContainerEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// Inserting and deleting steps

int MacroPage::InsertItemBytes(int item) const {
  const MacroFamily f = traits_.family;
  switch (item) {
    case 0:
    case 1:
      return StepBytes(f, kKeyPress);
    case 2:
      return StepBytes(f, kDelay);
    case 3:
    case 4:
    case 5:
      return 2 * StepBytes(f, kLeftPress) + StepBytes(f, kDelay);
    case 6:
      return IsR8XFamily(f) ? StepBytes(f, kMoveX) + StepBytes(f, kMoveY) : StepBytes(f, kMoveXY);
    default:
      return 0;
  }
}

void MacroPage::OnInsertStep() {
  auto* combo = FindAs<uikit::CComboUI>(u"macro_insert_combo");
  if (combo == nullptr || Find(u"Marco_Info_list") == nullptr) return;
  std::optional<MacroRef> ref = MacroForStepCommand();
  if (!ref || RefusedForKeptFile(*this, ref)) {
    combo->SelectItem(-1, false);
    return;
  }
  const int item = combo->GetCurSel();
  if (!HasRoomForStep(InsertItemBytes(item))) return;
  switch (item) {
    case 0:
      InsertDialogStep(kKeyPress);
      break;
    case 1:
      InsertDialogStep(kKeyRelease);
      break;
    case 2:
      InsertDialogStep(kDelay);
      break;
    case 3:
    case 4:
    case 5:
      InsertClickSteps(item);
      break;
    case 6:
      InsertDialogStep(IsR8XFamily(traits_.family) ? kMoveX : kMoveXY);
      break;
    default:
      break;
  }
  combo->SelectItem(-1, false);
  if (StillStored(*ref)) StoreSteps(*ref);
}

void MacroPage::InsertDialogStep(int type) {
  const bool r8x = IsR8XFamily(traits_.family);
  int mode = -1;
  if (type == kKeyPress || type == kKeyRelease) mode = kModeKey;
  if (type == kDelay) mode = kModeNumber;
  if ((!r8x && type == kMoveXY) || (r8x && type == kMoveX)) mode = kModeMoveXY;
  if (mode < 0) return;
  std::u16string text, second;
  int value = 0;
  if (!NewDialog(mode)->ShowValueDialogOver(Find(u"marco_edit_container"), text, value, second)) return;

  std::vector<MacroStep> rows;
  if (type == kKeyPress || type == kKeyRelease) {
    if (second.empty()) {
      rows.push_back({type, value});
    } else {
      rows.push_back({type == kKeyPress ? kModifierPress : kModifierRelease, value});
    }
  } else if (type == kDelay) {
    rows.push_back({kDelay, HeldDelayMs(traits_, static_cast<int64_t>(ParseNumber(text)) * traits_.delayUnitMs)});
  } else {
    const int x = std::clamp(ParseNumber(text), -128, 127);
    const int y = std::clamp(ParseNumber(second), -128, 127);
    if (r8x) {
      rows.push_back({kMoveX, x});
      rows.push_back({kMoveY, y});
    } else {
      rows.push_back({kMoveXY, MoveValue(x, y)});
    }
  }
  MarcoListUI* list = StepList();
  if (list == nullptr) return;
  const int sel = list->GetCurSel();
  for (size_t i = 0; i < rows.size(); ++i) {
    MarcoListNode* node = AddStepRow(rows[i], sel < 0 ? -1 : sel + 1 + static_cast<int>(i));
    // A modifier row shows the name the dialog showed.
    if (node != nullptr && (rows[i].type == kModifierPress || rows[i].type == kModifierRelease)) {
      MarcoListUI::SetNodeText(node, RowText(RowIconIndex(traits_.family, rows[i].type), text), rows[i].value);
    }
  }
}

void MacroPage::InsertClickSteps(int item) {
  static constexpr int kBits[] = {1, 2, 4};
  if (item < 3 || item > 5) return;
  const int bit = kBits[item - 3];
  const MacroStep rows[] = {{0xA0 + bit, bit}, {kDelay, ClickDelayMs(traits_)}, {0x20 + bit, bit}};
  MarcoListUI* list = StepList();
  if (list == nullptr) return;
  const int sel = list->GetCurSel();
  for (int i = 0; i < 3; ++i) AddStepRow(rows[i], sel < 0 ? -1 : sel + 1 + i);
}

void MacroPage::OnDeleteStep() {
  if (RefusedForKeptFile(*this, SelectedMacro())) return;
  std::u16string ignored;
  if (!NewDialog(kModeConfirm)->ShowTextDialog(ignored)) return;
  SetEditContainerEnabled(false);
  MarcoListUI* list = StepList();
  std::optional<MacroRef> ref = SelectedMacro();
  const int removed = list != nullptr ? list->GetCurSel() : -1;
  if (ref && removed >= 0) {
    list->RemoveAt(removed);
    StoreSteps(*ref);
  }
  SetEditContainerEnabled(true);
  // The row that took the removed row's place is selected, or the new last row.
  if (ref && removed >= 0 && list->GetCount() > 0) list->SelectItem(std::min(removed, list->GetCount() - 1), false);
}

// ---------------------------------------------------------------------------------------------
// Notifications

void MacroPage::OpenContextMenu(uikit::TNotifyUI& msg) {
  uikit::HWND window = m_pManager != nullptr ? m_pManager->GetPaintWindow() : nullptr;
  uikit::UiPoint point = msg.ptMouse;
  uikit::ClientToScreen(window, &point);
  // A page that keeps its macros in one file has no files to make: its name list's menu goes
  // without "New File".
  std::vector<std::u16string_view> leftOut;
  if (!folderPage_ && IsOwn(msg.pSender, u"Marco_Info_list")) leftOut.push_back(u"menu_Name_New_File");
  (new CMenuWndEx())->Init(msg.pSender, point.x, point.y, std::move(leftOut));
}

void MacroPage::Notify(uikit::TNotifyUI& msg) {
  if (NotifyPage(msg)) return;
  if (uikit::EqualsNoCase(msg.sType, DeviceNotifyNames::ChangeLanguageProfile)) {
    // Rows and names drawn from language texts are drawn again in the new language.
    RedrawStepRows();
    ShowMacroNames();
    return;
  }
  uikit::CControlUI* sender = msg.pSender;
  if (sender == nullptr) return;
  const std::u16string& type = msg.sType;
  auto typeIs = [&](std::u16string_view t) { return uikit::EqualsNoCase(type, t); };
  const bool fromList = IsOwn(sender, u"Marco_Info_list") || IsOwn(sender, u"Marco_Content_list");

  if (typeIs(u"click")) {
    if (IsOwn(sender, u"recordButton")) {
      if (RecordState() != 0) {
        StopRecording();
      } else {
        StartRecording();
      }
    } else if (IsOwn(sender, u"AddMarcoButton")) {
      OnNameNew();
    } else if (IsOwn(sender, u"DeleteMarcoButton")) {
      OnNameDelete();
    } else {
      OnDelayOptionClick(sender);
      OnLoopOptionClick(sender);
    }
  } else if (typeIs(u"selectchanged")) {
    // A click selects its option only after the click was answered: a loop option refused there is
    // put back to the macro's here.
    if (msg.wParam != 0 && IsLoopOption(sender)) ShowOptionState();
  } else if (typeIs(u"menu")) {
    if (fromList && RecordState() == 0) OpenContextMenu(msg);
  } else if (fromList && typeIs(u"menu_Name_New")) {
    OnNameNew();
  } else if (fromList && typeIs(u"menu_Name_New_File")) {
    OnNameNewFile();
  } else if (fromList && typeIs(u"menu_Name_ChangeName")) {
    OnNameChangeName();
  } else if (fromList && typeIs(u"menu_Name_Delete")) {
    OnNameDelete();
  } else if (fromList && typeIs(u"menu_Name_Export")) {
    OnNameExport();
  } else if (fromList && typeIs(u"menu_Name_Import")) {
    OnNameImport();
  } else if (fromList && typeIs(u"menu_Name_Export_Single")) {
    OnNameExportSingle();
  } else if (fromList && typeIs(u"menu_Name_Import_Single")) {
    OnNameImportSingle();
  } else if (fromList && typeIs(u"menu_Content_Edit")) {
    if (!MacroForStepCommand()) return;
    MarcoListNode* node = SelectedStepNode();
    if (node == nullptr) return;
    const int step = node->stepType & 0xFF;
    switch (step) {
      case kDelay:
        OnEditDelayStep();
        break;
      case kKeyPress:
      case kKeyRelease:
        OnEditKeyStep();
        break;
      case kLeftPress:
      case kLeftRelease:
      case kRightPress:
      case kRightRelease:
      case kMiddlePress:
      case kMiddleRelease:
        OnEditButtonStep();
        break;
      default:
        if (IsR8XFamily(traits_.family) ? (step == kMoveX || step == kMoveY) : step == kMoveXY) OnEditMoveStep(step);
        break;
    }
  } else if (fromList && typeIs(u"menu_Content_Delete")) {
    if (MacroForStepCommand()) OnDeleteStep();
  } else if (typeIs(u"itemselect")) {
    if (IsOwn(sender, u"Marco_Info_list")) {
      OnNameListSelect(msg);
    } else if (IsOwn(sender, u"macro_insert_combo") && m_pManager != nullptr) {
      m_pManager->SendNotify(sender, u"inset_content_data", 0, 0, true);
    }
  } else if (typeIs(u"inset_content_data")) {
    // Answered only when the page's own insert combo sent it: every macro page of the window
    // receives it.
    if (IsOwn(sender, u"macro_insert_combo")) OnInsertStep();
  } else if (typeIs(u"mouseenter")) {
    if (IsOwn(sender, u"recordButton")) recorder_.SetButtonHovered(true);
  } else if (typeIs(u"mouseleave")) {
    if (IsOwn(sender, u"recordButton")) recorder_.SetButtonHovered(false);
  } else if (typeIs(u"textchanged") || typeIs(u"killfocus")) {
    // Typing is checked key by key; what only a finished entry can tell is put right when the user
    // leaves the field.
    const bool leaving = typeIs(u"killfocus");
    if (IsOwn(sender, u"delay_edit")) CorrectDelayField(sender, leaving);
    if (IsOwn(sender, u"circle_edit")) OnCountFieldEdit(sender, leaving);
  }
}

}  // namespace macro
