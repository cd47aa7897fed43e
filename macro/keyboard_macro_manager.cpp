#include "macro/keyboard_macro_manager.h"

#include <algorithm>
#include <iterator>
#include <mutex>

#include "app/files/file_dialogs.h"
#include "app/keys/key_codes.h"
#include "app/macros/data_file_manager.h"
#include "app/macros/macro_file.h"
#include "app/macros/macro_file_writer.h"
#include "app/stores/language_text.h"
#include "app/stores/program_paths.h"
#include "app/stores/shared_stores.h"
#include "app/ui/menuwndex.h"
#include "app/ui/message_box.h"
#include "macro/file_page.h"
#include "macro/macro_page.h"
#include "platform/trace.h"
#include "uikit/button.h"
#include "uikit/combo.h"
#include "uikit/edit.h"
#include "uikit/list.h"
#include "uikit/strutil.h"

namespace macro {

namespace {

// The text shown when the macro file could not be written (shared with the mouse pages).
constexpr char16_t kSaveFailedText[] = u"*930";
// A loop option under which the macro's steps no longer fit, and a change after which they would not.
constexpr char16_t kLoopTooLongText[] = u"*620";
constexpr char16_t kChangeTooLongText[] = u"*621";
// A loop option or count, and a step edit, refused for a stored macro whose bytes hold steps the
// window cannot show.
constexpr char16_t kUnreadableStepsText[] = u"*648";
constexpr char16_t kUnreadableStepsEditText[] = u"*627";
// A step command with no macro selected (shared with the mouse pages).
constexpr char16_t kSelectMacroForStepsText[] = u"*646";
// An import that finds no macro in the chosen file.
constexpr char16_t kStartRecordingText[] = u"*042";
constexpr char16_t kStopRecordingText[] = u"*043";
// Start Recording with no macro selected; a typed name that is refused (shared with the mouse pages).
constexpr char16_t kSelectMacroFirstText[] = u"*628";
constexpr char16_t kUnusableMacroNameText[] = u"*633";
constexpr char16_t kRecordingImage[] = u"file='Image\\recbtn_dn.png' corner='36,10,10,10'";
constexpr char16_t kIdleImage[] = u"file='Image\\recbtn_nr.png' corner='36,10,10,10'";

// The delay a click inserts between its press and its release.
constexpr int kClickDelayMs = 50;

// The controls a recording disables. The name list, the options and the insert combo keep the
// recording in the macro selected when it started; the new and delete buttons too, so that the
// macro being recorded cannot be deleted under the recording.
constexpr std::u16string_view kEditingControls[] = {
    u"listex1",       u"macro_insert_combo", u"listex",         u"delaytimelayout", u"circlelayout",
    u"circle_edit",   u"delay_edit",         u"circle_setting", u"circle_stop",     u"circle_continue",
    u"delay_setting", u"delay_record",       u"delay_no",       u"AddMarcoButton",  u"DeleteMarcoButton",
};

// The mouse buttons of the button dialog's list, in its order.
constexpr int kDialogButtonBits[] = {kMouseLeft, kMouseRight, kMouseMiddle, kMouseSide8, kMouseSide16};

MacroModelTraits MakeKeyboardTraits() {
  MacroModelTraits t{};
  t.model = DeviceModel::K27;
  t.suffix = u"";
  t.family = MacroFamily::TModel;
  t.nameBytes = kKeyboardNameBytes;
  t.dataBytes = kKeyboardDataBytes;
  t.sizeLimit = kKeyboardSizeLimit;
  t.maxEncodedBytes = kKeyboardMaxEncodedBytes;
  t.nameChars = static_cast<int>(kKeyboardNameUnits);
  t.maxLoopCount = kKeyboardMaxLoopCount;
  t.maxDelayEntry = kKeyboardMaxDelayMs;
  t.delayUnitMs = 1;
  t.maxDelayMs = kKeyboardMaxDelayMs;
  t.delayEntryAllowsMinus = false;
  t.importTrimMode = 5;
  t.macroListFile = MarcoManger::kMacroFile;
  t.editLayout = u"XML\\MarcoEdit.xml";
  t.editClassName = u"MarcoEdit";
  t.recordingImage = kRecordingImage;
  t.idleImage = kIdleImage;
  t.modifiersCapturedAsKeys = true;
  t.singleAxisMoveModes = true;
  return t;
}

bool Is(std::u16string_view a, std::u16string_view b) { return uikit::EqualsNoCase(a, b); }

// True, with the reason shown over `owner`, when the keyboard's macro file is kept as it is (it
// could not be read whole): none of its macros is changed, since a save would lose the rest.
MacroAppend KeptFileCheck() { return CheckMacroEdit(MacroDataPath(u"\\", MarcoManger::kMacroFile)); }

bool RefusedForKeptFile(uikit::HWND owner) {
  const MacroAppend check = KeptFileCheck();
  if (check == MacroAppend::kAllowed) return false;
  (new WarrningMessage(owner, LanguageText(std::u16string(MacroAppendRefusalText(check)))))->ShowMessage();
  return true;
}

}  // namespace

const MacroModelTraits& KeyboardMacroTraits() {
  static const MacroModelTraits traits = MakeKeyboardTraits();
  return traits;
}

// ---------------------------------------------------------------------------------------------
// MarcoEdit

MarcoEdit* MarcoEdit::s_pInstance = nullptr;

MarcoEdit::MarcoEdit(uikit::HWND owner, int mode) : MarcoEditDialog(KeyboardMacroTraits(), owner, mode) {
  s_pInstance = this;
}

MarcoEdit::~MarcoEdit() {
  if (s_pInstance == this) s_pInstance = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The window

MarcoManger* MarcoManger::s_pInstance = nullptr;

MarcoManger::MarcoManger(uikit::HWND owner)
    : owner_(owner), recorder_(*this), noticeId_(macro_file_writer::NewNoticeId()) {
  s_pInstance = this;
}

MarcoManger::~MarcoManger() {
  // The recorder removes its hooks; a recording still running ends without being stored.
  recorder_.Stop();
  if (s_pInstance == this) s_pInstance = nullptr;
  // The manager goes with the main window at the latest: what it saved is on disk before the
  // program ends.
  macro_file_writer::Flush();
}

MarcoManger* MarcoManger::Open(uikit::HWND owner) {
  if (s_pInstance != nullptr) {
    s_pInstance->ShowWindow(true, true);
    return s_pInstance;
  }
  auto* manager = new MarcoManger(owner);
  // A window that cannot be made is destroyed at once, and its final message frees the object.
  if (manager->Create(owner, u"MarcoManagerPage", uikit::WS_POPUP, uikit::WS_EX_TOOLWINDOW, 0, 0, uikit::CW_USEDEFAULT,
                      uikit::CW_USEDEFAULT) == nullptr) {
    return nullptr;
  }
  manager->ShowWindow(true, true);
  return manager;
}

uikit::LRESULT MarcoManger::HandleCustomMessage(uikit::UINT uMsg, uikit::WPARAM wParam, uikit::LPARAM lParam,
                                                bool& bHandled) {
  if (uMsg != macro_file_writer::kMsgMacroSaveFailed || wParam != noticeId_) {
    return WindowImplBase::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
  }
  bHandled = true;
  ShowSaveFailure();
  return 0;
}

void MarcoManger::OnFinalMessage(uikit::HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

void MarcoManger::InitWindow() {
  CenterWindow();
  recorder_.SetDelayMode(MacroRecorder::kMeasured);
  loopMode_ = 0;
  ShowLoopOption();
  if (auto* option = dynamic_cast<uikit::COptionUI*>(Find(u"delay_record"))) option->Selected(true, false);
  if (uikit::CControlUI* edit = Find(u"delay_edit")) edit->SetEnabled(false);
  FillMacroNameList();
}

uikit::CControlUI* MarcoManger::CreateControl(const uikit::CDuiString& className) {
  if (uikit::EqualsNoCase(className, u"MarcoList")) return new MarcoListUI();
  return nullptr;
}

uikit::CControlUI* MarcoManger::Find(std::u16string_view name) const {
  return const_cast<uikit::CPaintManagerUI&>(m_pm).FindControl(uikit::CDuiString(name));
}

uikit::CListUI* MarcoManger::NameList() const { return dynamic_cast<uikit::CListUI*>(Find(u"listex")); }

MarcoListUI* MarcoManger::StepList() const { return dynamic_cast<MarcoListUI*>(Find(u"listex1")); }

MarcoEditDialog* MarcoManger::NewDialog(int mode) { return new MarcoEdit(GetHWND(), mode); }

void MarcoManger::SetEditContainerEnabled(bool enabled) {
  if (uikit::CControlUI* container = Find(u"marco_edit_container")) container->SetEnabled(enabled);
}

void MarcoManger::ShowSaveFailure() { ShowText(kSaveFailedText); }

void MarcoManger::ShowText(std::u16string_view id) {
  (new WarrningMessage(GetHWND(), LanguageText(std::u16string(id))))->ShowMessage();
}

// ---------------------------------------------------------------------------------------------
// The macro list

MacroItemPtr MarcoManger::MacroAt(int index) {
  if (index < 0) return nullptr;
  auto list = KeyboardMacroList.Lock();
  return static_cast<std::size_t>(index) < list->size() ? (*list)[static_cast<std::size_t>(index)] : nullptr;
}

int MarcoManger::IndexOf(const MacroItemPtr& item) {
  if (!item) return -1;
  auto list = KeyboardMacroList.Lock();
  const auto it = std::find(list->begin(), list->end(), item);
  return it == list->end() ? -1 : static_cast<int>(it - list->begin());
}

int MarcoManger::SelectedMacro() const {
  uikit::CListUI* names = NameList();
  const int row = names != nullptr ? names->GetCurSel() : -1;
  return MacroAt(row) ? row : -1;
}

void MarcoManger::FillMacroNameList() {
  uikit::CListUI* names = NameList();
  if (names == nullptr) return;
  names->RemoveAll();
  std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::K27));
  for (const MacroItemPtr& item : KeyboardMacroList.Copy()) {
    auto* row = new uikit::CListLabelElementUI();
    row->SetResourceText(false);
    row->SetText(item ? MacroShownName(*item) : std::u16string());
    names->Add(row);
  }
}

bool MarcoManger::SaveKeyboardMacroFile(std::u16string_view fileName, bool inDataRoot) {
  std::optional<MacroFileSnapshot> snapshot;
  {
    // The items are shared with the key assignments, which the full write reads on its job thread.
    std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::K27));
    const MacroList list = KeyboardMacroList.Copy();
    snapshot = SnapshotMacroFile(list, fileName, inDataRoot, u"\\", kKeyboardDataBytes, kKeyboardNameBytes);
  }
  bool saved = false;
  if (snapshot && inDataRoot) {
    // The program's own file: written in the background; a failure comes back as a notice.
    macro_file_writer::Save(std::move(*snapshot), macro_file_writer::PostSaveFailure(GetHWND(), noticeId_));
    return true;
  }
  if (snapshot) {
    // An export: the user hears at once whether it worked.
    macro_file_writer::Flush();
    saved = WriteMacroFileSnapshot(*snapshot);
  }
  if (!saved) {
    platform::Trace(u"keyboard macros: \"" + std::u16string(fileName) + u"\" could not be written");
    ShowSaveFailure();
  }
  return saved;
}

void MarcoManger::OnNewMacro() {
  // A full list, or a file that could not be read, takes no new macro: said before anything is asked.
  const MacroAppend check = CheckMacroAppend(MacroDataPath(u"\\", kMacroFile), KeyboardMacroList.Copy().size(), 1,
                                             kKeyboardDataBytes, kKeyboardNameBytes);
  if (check != MacroAppend::kAllowed) {
    (new WarrningMessage(GetHWND(), LanguageText(std::u16string(MacroAppendRefusalText(check)))))->ShowMessage();
    return;
  }
  std::u16string typed;
  if (!NewDialog(kModeNewName)->ShowTextDialog(typed)) return;
  // An empty name would be skipped when the file is read again: the macro would be lost.
  const std::u16string name = CutKeyboardMacroName(typed);
  if (!MacroPage::IsAcceptableMacroName(name)) {
    ShowText(kUnusableMacroNameText);
    return;
  }
  SetEditContainerEnabled(false);
  KeyboardMacroList.Lock()->push_back(MakeMacroItem(name, {}));
  if (uikit::CListUI* names = NameList()) {
    auto* row = new uikit::CListLabelElementUI();
    row->SetResourceText(false);
    row->SetText(name);
    names->Add(row);
  }
  SetEditContainerEnabled(true);
  SaveKeyboardMacroFile(kMacroFile, true);
}

void MarcoManger::OnRenameMacro() {
  if (RefusedForKeptFile(GetHWND())) return;
  std::u16string typed;
  if (!NewDialog(kModeRename)->ShowTextDialog(typed)) return;
  const std::u16string name = CutKeyboardMacroName(typed);
  if (!MacroPage::IsAcceptableMacroName(name)) {
    ShowText(kUnusableMacroNameText);
    return;
  }
  SetEditContainerEnabled(false);
  const int index = SelectedMacro();
  if (const MacroItemPtr item = MacroAt(index)) {
    {
      std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::K27));
      item->name = name;
    }
    if (uikit::CControlUI* row = NameList()->GetItemAt(index)) row->SetText(MacroShownName(*item));
  }
  SetEditContainerEnabled(true);
  SaveKeyboardMacroFile(kMacroFile, true);
}

void MarcoManger::OnDeleteMacro() {
  if (RefusedForKeptFile(GetHWND())) return;
  std::u16string ignored;
  if (!NewDialog(kModeConfirm)->ShowTextDialog(ignored)) return;
  SetEditContainerEnabled(false);
  const int index = SelectedMacro();
  if (index >= 0) {
    // The item itself lives on while a key assignment holds it.
    {
      auto list = KeyboardMacroList.Lock();
      list->erase(list->begin() + index);
    }
    if (uikit::CListUI* names = NameList()) {
      names->RemoveAt(index);
      names->SelectItem(-1, false);
    }
  }
  if (MarcoListUI* steps = StepList()) steps->RemoveAll();
  SetEditContainerEnabled(true);
  SaveKeyboardMacroFile(kMacroFile, true);
}

void MarcoManger::OnExportMacros() {
  const std::u16string path = ShowSaveFileDialog(kHexFileFilter);
  if (path.empty()) return;
  SaveKeyboardMacroFile(path, false);
}

void MarcoManger::OnImportMacros() {
  if (RefusedForKeptFile(GetHWND())) return;
  const std::u16string path = ShowOpenFileDialog(kHexFileFilter);
  if (path.empty()) return;
  // The file's macros replace the list: a file without any (a wrong choice) would empty it, and
  // of one longer than the readers take only the first records would come.
  // A file refused leaves the list as it was, and the user hears why.
  if (const std::u16string_view refusal = CheckChosenMacroFile(path, DeviceModel::K27).Refusal(); !refusal.empty()) {
    ShowText(refusal);
    return;
  }
  // The earlier items live on while key assignments hold them. The file may have gone, or lost its
  // read rights, since it was looked at: the list stays then.
  if (!DataFileManager::GetInstance()->LoadKeyboardMacroFile(path)) {
    ShowText(kMacroFileUnreadableText);
    return;
  }
  FillMacroNameList();
  // The imported macros are kept like every other change.
  SaveKeyboardMacroFile(kMacroFile, true);
}

// ---------------------------------------------------------------------------------------------
// Steps

std::vector<MacroStep> MarcoManger::Steps() const {
  std::vector<MacroStep> steps;
  if (MarcoListUI* list = StepList()) {
    for (const MarcoListNode* node : list->GetRoot()->children) steps.push_back({node->stepType, node->stepValue});
  }
  return steps;
}

KeyboardLoop MarcoManger::CurrentLoop() const {
  const uikit::CControlUI* count = Find(u"circle_edit");
  return KeyboardLoop{loopMode_, count != nullptr ? ParseNumber(count->GetText()) : 1};
}

bool MarcoManger::HasRoomForStep(int n) const { return KeyboardHasRoomForStep(Steps(), loopMode_, n); }

MarcoListNode* MarcoManger::AddStepRow(const MacroStep& step, MoveRole role, int at) {
  MarcoListUI* list = StepList();
  if (list == nullptr) return nullptr;
  const std::u16string text = KeyboardStepRowText(step, role);
  MarcoListNode* node = at < 0 || at >= list->GetCount() ? list->AddNode(text) : list->AddNodeAt(text, at);
  if (node != nullptr) {
    node->stepType = step.type;
    node->stepValue = step.value;
  }
  return node;
}

bool MarcoManger::EncodeMacroSteps(int index) {
  const MacroItemPtr item = MacroAt(index);
  if (!item || StepList() == nullptr) return true;
  const std::vector<MacroStep> steps = Steps();
  const KeyboardLoop loop = CurrentLoop();
  if (KeyboardEncodedSize(steps, loop.loopMode) > kKeyboardMaxEncodedBytes) {
    // Nothing is cut to make the macro fit: it stays as stored, and the window shows it so.
    platform::Trace(u"keyboard macros: the change would make the macro too long");
    DecodeMacroSteps(index);
    (new WarrningMessage(GetHWND(), LanguageText(kChangeTooLongText)))->ShowMessage();
    return false;
  }
  std::vector<uint8_t> bytes = EncodeKeyboardMacro(steps, loop);
  std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::K27));
  item->data = std::move(bytes);
  return true;
}

void MarcoManger::DecodeMacroSteps(int index) {
  const MacroItemPtr item = MacroAt(index);
  MarcoListUI* list = StepList();
  if (!item || list == nullptr) return;
  std::vector<uint8_t> data;
  {
    std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::K27));
    data = item->data;
  }
  const DecodedKeyboardMacro decoded = DecodeKeyboardMacro(data);
  list->RemoveAll();
  const std::vector<MoveRole> roles = KeyboardMoveRoles(decoded.steps);
  for (std::size_t i = 0; i < decoded.steps.size(); ++i) AddStepRow(decoded.steps[i], roles[i], -1);
  if (decoded.loopMode) {
    loopMode_ = *decoded.loopMode;
    ShowLoopOption();
    if (loopMode_ == 0 && decoded.count) {
      if (uikit::CControlUI* count = Find(u"circle_edit")) count->SetText(NumberText(*decoded.count));
    }
  }
  // Bytes without a header leave the field as it was: that is the count shown for this macro.
  if (const uikit::CControlUI* count = Find(u"circle_edit")) shownCount_ = count->GetText();
}

void MarcoManger::StoreSteps(int index) {
  if (RefusedForKeptFile(GetHWND())) {
    DecodeMacroSteps(index);
    return;
  }
  if (EncodeMacroSteps(index)) SaveKeyboardMacroFile(kMacroFile, true);
}

KeyboardLoopChange MarcoManger::ApplyLoopHeader(int index) {
  const MacroItemPtr item = MacroAt(index);
  std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::K27));
  KeyboardLoopChange change = ChangeKeyboardLoop(item->data, CurrentLoop());
  if (change.result == KeyboardLoopChange::kChanged) item->data = change.bytes;
  return change;
}

void MarcoManger::StoreLoopChange(int before) {
  // The window shows the selected macro's loop option: a change is that macro's change, saved at
  // once. Only the macro's header changes: its steps stay byte for byte as they are stored.
  const int index = SelectedMacro();
  if (index < 0 || RecordState() != 0) return;
  if (RefusedForKeptFile(GetHWND())) {
    // The window shows what the macro holds again: its option and its count.
    loopMode_ = before;
    DecodeMacroSteps(index);
    ShowLoopOption();
    return;
  }
  const KeyboardLoopChange change = ApplyLoopHeader(index);
  if (change.result == KeyboardLoopChange::kChanged) {
    if (const uikit::CControlUI* count = Find(u"circle_edit")) shownCount_ = count->GetText();
    SaveKeyboardMacroFile(kMacroFile, true);
    return;
  }
  // The header would not fit beside the steps, or the stored bytes hold what this window cannot
  // show: the option goes back to what the macro holds rather than a step being dropped.
  loopMode_ = before;
  DecodeMacroSteps(index);
  ShowLoopOption();
  ShowText(change.result == KeyboardLoopChange::kTooLong ? kLoopTooLongText : kUnreadableStepsText);
}

void MarcoManger::StoreTypedCount(uikit::CControlUI* edit, bool leaving) {
  // The count typed is the selected macro's count, saved at once; not while a recording starts,
  // which has emptied the step list already (leaving the field is part of its start).
  const int index = SelectedMacro();
  if (index < 0 || loopMode_ != 0 || RecordState() != 0 || recordingMacro_) return;
  // The keyboard's macro file kept as it is (it could not be read whole) takes no change: the digits
  // being typed are no count yet, so nothing is said while the user types; the count the user
  // leaves the field with is refused once, and the window shows what the macro holds again.
  if (const MacroAppend kept = KeptFileCheck(); kept != MacroAppend::kAllowed) {
    if (!leaving) return;
    const bool otherCount = ParseNumber(edit->GetText()) != ParseNumber(shownCount_);
    edit->SetText(shownCount_);
    DecodeMacroSteps(index);
    if (otherCount) ShowText(MacroAppendRefusalText(kept));
    return;
  }
  const KeyboardLoopChange change = ApplyLoopHeader(index);
  if (change.result == KeyboardLoopChange::kChanged) {
    shownCount_ = edit->GetText();
    SaveKeyboardMacroFile(kMacroFile, true);
    return;
  }
  // A count that cannot be stored (no header can be put without losing bytes the window does not
  // show, or none fits beside the steps): the digits being typed are no count yet, so nothing is
  // said while the user types; the count the user leaves the field with is refused once, and the
  // field shows the macro's count again.
  if (!leaving) return;
  edit->SetText(shownCount_);
  ShowText(change.result == KeyboardLoopChange::kTooLong ? kLoopTooLongText : kUnreadableStepsText);
}

void MarcoManger::ShowLoopOption() {
  static constexpr std::u16string_view kLoopOptions[] = {u"circle_setting", u"circle_stop", u"circle_continue"};
  if (loopMode_ >= 0 && loopMode_ < 3) {
    if (auto* option = dynamic_cast<uikit::COptionUI*>(Find(kLoopOptions[loopMode_]))) option->Selected(true, false);
  }
  if (uikit::CControlUI* count = Find(u"circle_edit")) count->SetEnabled(loopMode_ == 0);
}

// ---------------------------------------------------------------------------------------------
// Recording

void MarcoManger::SetRecordButton(bool recording) {
  uikit::CControlUI* button = Find(u"recordButton");
  if (button == nullptr) return;
  const std::u16string image = recording ? kRecordingImage : kIdleImage;
  button->SetAttribute(u"normalimage", image);
  button->SetAttribute(u"hotimage", image);
  button->SetAttribute(u"pushedimage", image);
  button->SetText(recording ? kStopRecordingText : kStartRecordingText);
  button->Invalidate();
}

void MarcoManger::DisableMacroEditing() {
  for (std::u16string_view name : kEditingControls) {
    if (uikit::CControlUI* control = Find(name)) control->SetEnabled(false);
  }
}

void MarcoManger::EnableMacroEditing() {
  for (std::u16string_view name : kEditingControls) {
    if (uikit::CControlUI* control = Find(name)) control->SetEnabled(true);
  }
  // The edits follow their options again.
  if (uikit::CControlUI* edit = Find(u"delay_edit")) edit->SetEnabled(DelayMode() == MacroRecorder::kFixed);
  if (uikit::CControlUI* count = Find(u"circle_edit")) count->SetEnabled(loopMode_ == 0);
}

void MarcoManger::StartRecording() {
  const int index = SelectedMacro();
  if (index < 0) {
    // Nothing to record into: the user hears why, and what to do.
    ShowText(kSelectMacroFirstText);
    return;
  }
  if (RefusedForKeptFile(GetHWND())) return;
  recordingMacro_ = MacroAt(index);
  SetRecordButton(true);
  if (MarcoListUI* list = StepList()) list->RemoveAll();
  DisableMacroEditing();
  // The keys being recorded must not reach the record button (Space or Enter would press it).
  m_pm.SetFocus(nullptr);
  // The click that started the recording is over the record button.
  recorder_.SetButtonHovered(true);
  recorder_.Start();
}

void MarcoManger::StopRecording() {
  if (recorder_.State() == 0) return;
  recorder_.Stop();
  SetRecordButton(false);
  EnableMacroEditing();
  const MacroItemPtr item = std::move(recordingMacro_);
  recordingMacro_ = nullptr;
  const int index = IndexOf(item);
  // Presses without a release stay in the macro as recorded.
  if (index >= 0) StoreSteps(index);
}

bool MarcoManger::HasRoomForRecordedEvent(bool, const RecordedInput&) { return HasRoomForStep(kKeyboardStepAllowance); }

void MarcoManger::AddRecordedDelay(int64_t ms) {
  const MacroStep step{kKbDelay, HeldKeyboardDelayMs(ms)};
  AddStepRow(step, MoveRole::kNone, -1);
}

void MarcoManger::AddRecordedInput(const RecordedInput& input) {
  MacroStep step;
  if (input.kind == RecordedInput::kButton) {
    step = {input.press ? kKbButtonPress : kKbButtonRelease, ButtonBitOfStepCode(input.value)};
  } else {
    // Modifier keys are keys like any other: their own key codes.
    step = {input.press ? kKbKeyPress : kKbKeyRelease, VirtualKeyToKeyCode(static_cast<int>(input.virtualKey))};
  }
  AddStepRow(step, MoveRole::kNone, -1);
}

int64_t MarcoManger::FixedDelayMs() {
  const uikit::CControlUI* edit = Find(u"delay_edit");
  return HeldKeyboardDelayMs(edit != nullptr ? ParseNumber(edit->GetText()) : 0);
}

// ---------------------------------------------------------------------------------------------
// Step commands

int MarcoManger::MacroForStepCommand() {
  const int index = SelectedMacro();
  if (index < 0) {
    // The rows shown may be an earlier macro's (an import empties the name list's selection): a
    // command with no macro to go into says so before it asks the user anything.
    ShowText(kSelectMacroForStepsText);
    return -1;
  }
  bool whole = false;
  {
    std::lock_guard<std::recursive_mutex> lock(StoreMutex(DeviceModel::K27));
    whole = KeyboardStepsDecodeWhole(MacroAt(index)->data);
  }
  if (!whole) {
    // A step command writes the macro anew from its rows: the bytes no row shows would be lost.
    ShowText(kUnreadableStepsEditText);
    return -1;
  }
  return index;
}

int MarcoManger::SelectedStep() const {
  MarcoListUI* list = StepList();
  const int row = list != nullptr ? list->GetCurSel() : -1;
  return row >= 0 && list->NodeAt(row) != nullptr ? row : -1;
}

int MarcoManger::InsertionPoint() const {
  const int row = SelectedStep();
  if (row < 0) return -1;
  // New rows never go between the two rows of a move.
  const std::vector<MoveRole> roles = KeyboardMoveRoles(Steps());
  const std::size_t next = static_cast<std::size_t>(row) + 1;
  if (roles[static_cast<std::size_t>(row)] == MoveRole::kX && next < roles.size() && roles[next] == MoveRole::kY) {
    return row + 2;
  }
  return row + 1;
}

void MarcoManger::OnEditNumberStep() {
  if (RefusedForKeptFile(GetHWND())) return;
  const int row = SelectedStep();
  const int type = row >= 0 ? StepList()->NodeAt(row)->stepType & 0xFF : kKbDelay;
  const MoveRole role = type == kKbMove ? KeyboardMoveRoles(Steps())[static_cast<std::size_t>(row)] : MoveRole::kNone;
  // A move row is edited in the move range, one axis at a time; a delay in milliseconds.
  const int mode = type != kKbMove ? kModeNumber : (role == MoveRole::kY ? kModeMoveY : kModeMoveX);
  std::u16string text, second;
  int value = 0;
  MarcoEditDialog* dialog = NewDialog(mode);
  if (row >= 0) {
    // The dialog opens holding the step's value, the field focused and selected.
    const std::u16string current = NumberText(StepList()->NodeAt(row)->stepValue);
    dialog->WithValues(mode == kModeMoveY ? u"" : current, mode == kModeMoveY ? current : u"");
  }
  if (!dialog->ShowValueDialog(text, value, second)) return;
  SetEditContainerEnabled(false);
  const int index = SelectedMacro();
  MarcoListNode* node = row >= 0 ? StepList()->NodeAt(row) : nullptr;
  if (node != nullptr && index >= 0) {
    const int entered = type == kKbMove ? std::clamp(value, -128, 127) : HeldKeyboardDelayMs(ParseNumber(text));
    MarcoListUI::SetNodeText(node, KeyboardStepRowText({type, entered}, role), entered);
    EncodeMacroSteps(index);
  }
  SetEditContainerEnabled(true);
  SaveKeyboardMacroFile(kMacroFile, true);
}

void MarcoManger::OnEditKeyStep() {
  if (RefusedForKeptFile(GetHWND())) return;
  std::u16string text, second;
  int code = 0;
  MarcoEditDialog* dialog = NewDialog(kModeKey);
  if (const int row = SelectedStep(); row >= 0) dialog->WithValues(GetKeyName(StepList()->NodeAt(row)->stepValue));
  if (!dialog->ShowValueDialog(text, code, second)) return;
  SetEditContainerEnabled(false);
  const int index = SelectedMacro();
  const int row = SelectedStep();
  MarcoListNode* node = row >= 0 ? StepList()->NodeAt(row) : nullptr;
  // OK before any key was released names no key: the row keeps its key.
  if (node != nullptr && index >= 0 && code != 0) {
    MarcoListUI::SetNodeText(node, KeyboardStepRowText({node->stepType, code}, MoveRole::kNone), code);
    EncodeMacroSteps(index);
  }
  SetEditContainerEnabled(true);
  SaveKeyboardMacroFile(kMacroFile, true);
}

void MarcoManger::OnEditButtonStep() {
  if (RefusedForKeptFile(GetHWND())) return;
  int choice = -1;
  if (!NewDialog(kModeButton)->ShowMouseButtonDialog(choice)) return;
  SetEditContainerEnabled(false);
  const int index = SelectedMacro();
  const int row = SelectedStep();
  MarcoListNode* node = row >= 0 ? StepList()->NodeAt(row) : nullptr;
  if (node != nullptr && index >= 0 && choice >= 0 && choice < static_cast<int>(std::size(kDialogButtonBits))) {
    const int bit = kDialogButtonBits[choice];
    MarcoListUI::SetNodeText(node, KeyboardStepRowText({node->stepType, bit}, MoveRole::kNone), bit);
    EncodeMacroSteps(index);
  }
  SetEditContainerEnabled(true);
  SaveKeyboardMacroFile(kMacroFile, true);
}

void MarcoManger::OnDeleteStep() {
  if (RefusedForKeptFile(GetHWND())) return;
  std::u16string ignored;
  if (!NewDialog(kModeConfirm)->ShowTextDialog(ignored)) return;
  SetEditContainerEnabled(false);
  const int index = SelectedMacro();
  const int row = SelectedStep();
  MarcoListUI* list = StepList();
  if (index >= 0 && row >= 0) {
    list->RemoveAt(row);
    EncodeMacroSteps(index);
  }
  SaveKeyboardMacroFile(kMacroFile, true);
  SetEditContainerEnabled(true);
}

void MarcoManger::OnInsertStep() {
  auto* combo = dynamic_cast<uikit::CComboUI*>(Find(u"macro_insert_combo"));
  if (combo == nullptr || NameList() == nullptr) return;
  const int index = MacroForStepCommand();
  if (index < 0 || RefusedForKeptFile(GetHWND())) {
    combo->SelectItem(-1, false);
    return;
  }
  const MacroItemPtr item = MacroAt(index);
  if (HasRoomForStep(kKeyboardStepAllowance)) {
    switch (combo->GetCurSel()) {
      case 0:
        InsertDialogStep(kKbKeyPress);
        break;
      case 1:
        InsertDialogStep(kKbKeyRelease);
        break;
      case 2:
        InsertDialogStep(kKbDelay);
        break;
      case 3:
      case 4:
      case 5:
        InsertClickSteps(combo->GetCurSel());
        break;
      case 6:
        InsertDialogStep(kKbMove);
        break;
      default:
        break;
    }
  }
  combo->SelectItem(-1, false);
  // The macro is found again: the dialog ran in between.
  const int now = IndexOf(item);
  if (now >= 0) StoreSteps(now);
}

void MarcoManger::InsertDialogStep(int type) {
  int mode = -1;
  if (type == kKbKeyPress || type == kKbKeyRelease) mode = kModeKey;
  if (type == kKbDelay) mode = kModeNumber;
  if (type == kKbMove) mode = kModeMoveXY;
  if (mode < 0) return;
  std::u16string text, second;
  int value = 0;
  if (!NewDialog(mode)->ShowValueDialogOver(Find(u"marco_edit_container"), text, value, second)) return;

  const int at = InsertionPoint();
  auto place = [&](int i) { return at < 0 ? -1 : at + i; };
  if (mode == kModeKey) {
    // OK before any key was released names no key: nothing is inserted.
    if (value != 0) AddStepRow({type, value}, MoveRole::kNone, place(0));
  } else if (mode == kModeNumber) {
    AddStepRow({kKbDelay, HeldKeyboardDelayMs(ParseNumber(text))}, MoveRole::kNone, place(0));
  } else {
    AddStepRow({kKbMove, std::clamp(ParseNumber(text), -128, 127)}, MoveRole::kX, place(0));
    AddStepRow({kKbMove, std::clamp(ParseNumber(second), -128, 127)}, MoveRole::kY, place(1));
  }
}

void MarcoManger::InsertClickSteps(int item) {
  static constexpr int kBits[] = {kMouseLeft, kMouseRight, kMouseMiddle};
  if (item < 3 || item > 5) return;
  const int bit = kBits[item - 3];
  const int at = InsertionPoint();
  const MacroStep rows[] = {{kKbButtonPress, bit}, {kKbDelay, kClickDelayMs}, {kKbButtonRelease, bit}};
  for (int i = 0; i < 3; ++i) AddStepRow(rows[i], MoveRole::kNone, at < 0 ? -1 : at + i);
}

// ---------------------------------------------------------------------------------------------
// Notifications

void MarcoManger::OpenContextMenu(uikit::TNotifyUI& msg) {
  uikit::UiPoint point = msg.ptMouse;
  uikit::ClientToScreen(GetHWND(), &point);
  (new CMenuWndEx())->Init(msg.pSender, point.x, point.y);
}

void MarcoManger::CorrectDelayField(uikit::CControlUI* edit) {
  if (ParseNumber(edit->GetText()) > kKeyboardMaxDelayMs) edit->SetText(NumberText(kKeyboardMaxDelayMs));
}

bool MarcoManger::CorrectCountField(uikit::CControlUI* edit, bool leaving) {
  const int value = ParseNumber(edit->GetText());
  if (value > kKeyboardMaxLoopCount) {
    // No count the field takes starts with these digits: it is held at once, and that is the count.
    edit->SetText(NumberText(kKeyboardMaxLoopCount));
    return true;
  }
  if (value >= 1) return !leaving;
  // Empty or 0 may be an entry not finished yet (Backspace, then the new digits): nothing is
  // stored until the field holds a count; a field left without one becomes "1", and that is the count.
  if (!leaving) return false;
  edit->SetText(u"1");
  return true;
}

void MarcoManger::Notify(uikit::TNotifyUI& msg) {
  const std::u16string sender = msg.pSender != nullptr ? msg.pSender->GetName() : std::u16string();
  const std::u16string& type = msg.sType;

  if (Is(type, u"click")) {
    if (Is(sender, u"okbtn") || Is(sender, u"cancelbtn") || Is(sender, u"closebtn")) {
      Close(1);
    } else if (Is(sender, u"recordButton")) {
      if (RecordState() != 0) {
        StopRecording();
      } else {
        StartRecording();
      }
    } else if (Is(sender, u"delay_record") || Is(sender, u"delay_setting") || Is(sender, u"delay_no")) {
      const int mode = Is(sender, u"delay_record") ? 0 : (Is(sender, u"delay_setting") ? 1 : 2);
      recorder_.SetDelayMode(mode);
      if (uikit::CControlUI* edit = Find(u"delay_edit")) edit->SetEnabled(mode == MacroRecorder::kFixed);
    } else if (Is(sender, u"circle_setting") || Is(sender, u"circle_stop") || Is(sender, u"circle_continue")) {
      const int before = loopMode_;
      loopMode_ = Is(sender, u"circle_setting") ? 0 : (Is(sender, u"circle_stop") ? 1 : 2);
      if (uikit::CControlUI* count = Find(u"circle_edit")) count->SetEnabled(loopMode_ == 0);
      if (loopMode_ != before) StoreLoopChange(before);
    } else if (Is(sender, u"AddMarcoButton")) {
      OnNewMacro();
    } else if (Is(sender, u"DeleteMarcoButton")) {
      OnDeleteMacro();
    }
  } else if (Is(type, u"selectchanged")) {
    // A click selects its option only after the click was answered: an option refused there (its
    // change would not fit, or would lose bytes) is put back to the macro's here.
    if (msg.wParam != 0 &&
        (Is(sender, u"circle_setting") || Is(sender, u"circle_stop") || Is(sender, u"circle_continue"))) {
      ShowLoopOption();
    }
  } else if (Is(type, u"menu")) {
    if (RecordState() == 0 && (Is(sender, u"listex") || Is(sender, u"listex1"))) OpenContextMenu(msg);
  } else if (Is(type, u"menu_Name_New")) {
    OnNewMacro();
  } else if (Is(type, u"menu_Name_ChangeName")) {
    OnRenameMacro();
  } else if (Is(type, u"menu_Name_Delete")) {
    OnDeleteMacro();
  } else if (Is(type, u"menu_Name_Export")) {
    OnExportMacros();
  } else if (Is(type, u"menu_Name_Import")) {
    OnImportMacros();
  } else if (Is(type, u"menu_Content_Edit")) {
    if (MacroForStepCommand() < 0) return;
    const int row = SelectedStep();
    if (row < 0) return;
    switch (StepList()->NodeAt(row)->stepType & 0xFF) {
      case kKbDelay:
      case kKbMove:
        OnEditNumberStep();
        break;
      case kKbButtonPress:
      case kKbButtonRelease:
        OnEditButtonStep();
        break;
      default:
        OnEditKeyStep();
        break;
    }
  } else if (Is(type, u"menu_Content_Delete")) {
    if (MacroForStepCommand() >= 0) OnDeleteStep();
  } else if (Is(type, u"itemselect")) {
    if (Is(sender, u"listex")) {
      const int index = SelectedMacro();
      if (index >= 0 && RecordState() == 0) DecodeMacroSteps(index);
    } else if (Is(sender, u"macro_insert_combo")) {
      // Queued: it arrives after the combo has closed.
      m_pm.SendNotify(msg.pSender, u"inset_content_data", 0, 0, true);
    }
  } else if (Is(type, u"inset_content_data")) {
    OnInsertStep();
  } else if (Is(type, u"mouseenter")) {
    if (Is(sender, u"recordButton")) recorder_.SetButtonHovered(true);
  } else if (Is(type, u"mouseleave")) {
    if (Is(sender, u"recordButton")) recorder_.SetButtonHovered(false);
  } else if ((Is(type, u"textchanged") || Is(type, u"killfocus")) && msg.pSender != nullptr && !correcting_) {
    // Typing is checked key by key; what only a finished entry can tell is put right when the user
    // leaves the field.
    const bool leaving = Is(type, u"killfocus");
    correcting_ = true;
    if (Is(sender, u"delay_edit")) CorrectDelayField(msg.pSender);
    if (Is(sender, u"circle_edit")) {
      const bool holdsCount = CorrectCountField(msg.pSender, leaving);
      // A count typed but not stored is stored, or refused, when the user leaves the field.
      const bool notStored = leaving && ParseNumber(msg.pSender->GetText()) != ParseNumber(shownCount_);
      if (holdsCount || notStored) StoreTypedCount(msg.pSender, leaving);
    }
    correcting_ = false;
  }
}

}  // namespace macro
