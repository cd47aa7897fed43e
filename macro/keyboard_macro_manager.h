#pragma once
// MarcoManger: the keyboard's macro manager, a tool window of its own over the main window (not
// modal). It lists the keyboard's macros (KeyboardMacroList) by name, shows the steps of the one
// selected, records steps from the keyboard and the mouse buttons, edits, inserts and deletes
// steps, sets the macro's loop option, creates, renames and deletes macros, and exports and imports
// the whole list as one file. Every change is handed at once to the background writer
// (app/macros/macro_file_writer.h), which replaces the keyboard macro file "MacroKeyBoardData_R8x.hex"
// in the macro data folder atomically; a failed write is shown when the writer reports it. Nothing goes
// to the keyboard from here: the keyboard page's full write sends the macros assigned to keys.
//
// One manager at a time: Open brings the open one forward. The window frees itself when it is
// closed (its OK and close buttons, or the end of the main window); a recording still running then
// ends without being stored.
//
// MarcoEdit is the manager's value dialog (the macro pages' value dialog with the keyboard's
// layout, its unsuffixed control names and its limits): a name, a confirmation, a key, a mouse
// button, a delay, a move or one axis of it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/stores/macro_item.h"
#include "macro/keyboard_steps.h"
#include "macro/macro_recorder.h"
#include "macro/step_list.h"
#include "macro/value_dialog.h"
#include "uikit/window.h"

namespace macro {

// The traits the value dialog reads for the keyboard's macros.
const MacroModelTraits& KeyboardMacroTraits();

class MarcoEdit : public MarcoEditDialog {
 public:
  MarcoEdit(uikit::HWND owner, int mode);
  // The dialog constructed last, while it lives.
  static MarcoEdit* s_pInstance;

 protected:
  ~MarcoEdit() override;
};

class MarcoManger final : public uikit::WindowImplBase, private RecordingTarget {
 public:
  // The keyboard macro file in the macro data folder.
  static constexpr std::u16string_view kMacroFile = u"MacroKeyBoardData_R8x.hex";

  // Opens the manager over `owner` (the main window), or brings the open one forward. Null when
  // its window could not be made.
  static MarcoManger* Open(uikit::HWND owner);
  // The open manager, or null.
  static MarcoManger* s_pInstance;

  uikit::LPCTSTR GetWindowClassName() const override { return u"MarcoManagerPage"; }
  void OnFinalMessage(uikit::HWND hWnd) override;
  void InitWindow() override;
  uikit::CControlUI* CreateControl(const uikit::CDuiString& className) override;
  void Notify(uikit::TNotifyUI& msg) override;
  // Shows the failures the background writer reports for the manager's saves.
  uikit::LRESULT HandleCustomMessage(uikit::UINT uMsg, uikit::WPARAM wParam, uikit::LPARAM lParam,
                                     bool& bHandled) override;

  // ---- state ----
  int RecordState() const { return recorder_.State(); }
  int DelayMode() const { return recorder_.GetDelayMode(); }
  bool RecordButtonHovered() const { return recorder_.IsButtonHovered(); }
  int LoopMode() const { return loopMode_; }
  MacroRecorder& Recorder() { return recorder_; }

  uikit::CControlUI* Find(std::u16string_view name) const;
  uikit::CListUI* NameList() const;
  MarcoListUI* StepList() const;

  // ---- the macro list ----
  void FillMacroNameList();
  void OnNewMacro();
  void OnRenameMacro();
  void OnDeleteMacro();
  void OnExportMacros();
  void OnImportMacros();
  // Writes KeyboardMacroList to the macro data folder's file (`inDataRoot`: handed to the background
  // writer, a failure shown when it reports it) or now to the path `fileName` (an export). A save
  // refused or failed at once is shown. False when it was.
  bool SaveKeyboardMacroFile(std::u16string_view fileName, bool inDataRoot);

  // ---- steps ----
  // The steps of the step list's rows, in order.
  std::vector<MacroStep> Steps() const;
  // The loop option as the window shows it (the count from "circle_edit").
  KeyboardLoop CurrentLoop() const;
  bool HasRoomForStep(int n) const;
  static int GetStepIconIndex(int type) { return KeyboardStepIconIndex(type); }
  // Rebuilds the data of macro `index` of KeyboardMacroList from the rows and the loop option.
  // False, with the data unchanged, a message shown and the stored steps shown again, when they
  // would not fit the data field: no step is ever dropped.
  bool EncodeMacroSteps(int index);
  // Shows the steps and the loop option of macro `index`.
  void DecodeMacroSteps(int index);

  // ---- recording ----
  void StartRecording();
  void StopRecording();
  void DisableMacroEditing();
  void EnableMacroEditing();

  // ---- step commands ----
  void OnEditNumberStep();
  void OnEditKeyStep();
  void OnEditButtonStep();
  void OnDeleteStep();
  void OnInsertStep();
  void InsertDialogStep(int type);
  void InsertClickSteps(int item);

 private:
  explicit MarcoManger(uikit::HWND owner);
  ~MarcoManger() override;

  uikit::CDuiString GetSkinFolder() override { return u"res\\Skin\\"; }
  uikit::CDuiString GetSkinFile() override { return u"XML\\MarcoManagerPage.xml"; }

  // The selected row of "listex" when it names a macro of KeyboardMacroList, else -1.
  int SelectedMacro() const;
  // The macro at `index` of KeyboardMacroList, or null.
  static MacroItemPtr MacroAt(int index);
  // Where `item` is in KeyboardMacroList, or -1.
  static int IndexOf(const MacroItemPtr& item);
  // The selected macro the step commands (edit, insert, delete) act on, or -1 after a message: no
  // macro is selected, or its stored bytes hold steps no row shows, which a step command would lose.
  int MacroForStepCommand();
  // The selected row of "listex1", or -1.
  int SelectedStep() const;
  MarcoListNode* AddStepRow(const MacroStep& step, MoveRole role, int at);
  // The place after the selected step row where new rows go (after a whole move), -1 for the end.
  int InsertionPoint() const;
  MarcoEditDialog* NewDialog(int mode);
  void SetEditContainerEnabled(bool enabled);
  // Encodes macro `index` and writes the file.
  void StoreSteps(int index);
  void ShowSaveFailure();
  // Shows the language text `id` in the window's message box.
  void ShowText(std::u16string_view id);
  void ShowLoopOption();
  // Puts the window's loop settings into the header of macro `index`: its steps stay byte for
  // byte as they are stored. Changes the macro only when the result is kChanged.
  KeyboardLoopChange ApplyLoopHeader(int index);
  // Stores a loop option changed from `before` in the selected macro, or takes it back with a
  // message when the macro's steps would not fit under it.
  void StoreLoopChange(int before);
  // Stores the count field's count in the selected macro's header. One that cannot be stored is
  // refused with a message only when the user leaves the field (`leaving`), and the field shows the
  // macro's count again.
  void StoreTypedCount(uikit::CControlUI* edit, bool leaving);
  void SetRecordButton(bool recording);
  void OpenContextMenu(uikit::TNotifyUI& msg);
  void CorrectDelayField(uikit::CControlUI* edit);
  // Holds the typed count to 1..254: a number above at once; an empty field or 0 (an entry not
  // finished yet) only when `leaving` it. True when the field now holds a count to store: a valid
  // count typed, or one the correction set.
  bool CorrectCountField(uikit::CControlUI* edit, bool leaving);

  // RecordingTarget
  bool HasRoomForRecordedEvent(bool withDelay, const RecordedInput& input) override;
  void AddRecordedDelay(int64_t ms) override;
  void AddRecordedInput(const RecordedInput& input) override;
  int64_t FixedDelayMs() override;

  uikit::HWND owner_;
  int loopMode_ = 0;
  MacroRecorder recorder_;
  // The macro the running recording goes into (the one selected when it started).
  MacroItemPtr recordingMacro_;
  bool correcting_ = false;
  // The count field's text when the selected macro was last shown or given a header: what a
  // refused count goes back to.
  std::u16string shownCount_;
  // The number the writer's failure notices for this window carry.
  const uikit::WPARAM noticeId_;
};

}  // namespace macro
